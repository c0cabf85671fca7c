// The libcurl functions the uploads call, each loading the system's libcurl on first use and
// forwarding to it. A libcurl that cannot be loaded makes each call fail the way libcurl reports
// a failure of its own (an error code, or no object).

// Built on Linux only; other systems link libcurl itself.
#if defined(__linux__)

// The type-checking macros would stand in for the definitions below.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <dlfcn.h>

#include <cstdarg>
#include <mutex>

namespace {

struct TCurl {
    decltype(&curl_global_init) GlobalInit = nullptr;
    decltype(&curl_easy_init) EasyInit = nullptr;
    decltype(&curl_easy_cleanup) EasyCleanup = nullptr;
    decltype(&curl_easy_perform) EasyPerform = nullptr;
    decltype(&curl_easy_setopt) EasySetopt = nullptr;
    decltype(&curl_easy_getinfo) EasyGetinfo = nullptr;
    decltype(&curl_easy_strerror) EasyStrerror = nullptr;
    decltype(&curl_mime_init) MimeInit = nullptr;
    decltype(&curl_mime_free) MimeFree = nullptr;
    decltype(&curl_mime_addpart) MimeAddpart = nullptr;
    decltype(&curl_mime_name) MimeName = nullptr;
    decltype(&curl_mime_filename) MimeFilename = nullptr;
    decltype(&curl_mime_type) MimeType = nullptr;
    decltype(&curl_mime_data_cb) MimeDataCb = nullptr;
    decltype(&curl_slist_append) SlistAppend = nullptr;
    decltype(&curl_slist_free_all) SlistFreeAll = nullptr;
};

template <typename TFunction> void Resolve(void* ALibrary, const char* AName, TFunction& AFunction)
{
    AFunction = reinterpret_cast<TFunction>(dlsym(ALibrary, AName));
}

// All or nothing: a libcurl without one of the functions counts as missing.
TCurl LoadCurl()
{
    // Found as the dynamic linker finds a linked library; never unloaded.
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return {};
    TCurl curl;
    Resolve(library, "curl_global_init", curl.GlobalInit);
    Resolve(library, "curl_easy_init", curl.EasyInit);
    Resolve(library, "curl_easy_cleanup", curl.EasyCleanup);
    Resolve(library, "curl_easy_perform", curl.EasyPerform);
    Resolve(library, "curl_easy_setopt", curl.EasySetopt);
    Resolve(library, "curl_easy_getinfo", curl.EasyGetinfo);
    Resolve(library, "curl_easy_strerror", curl.EasyStrerror);
    Resolve(library, "curl_mime_init", curl.MimeInit);
    Resolve(library, "curl_mime_free", curl.MimeFree);
    Resolve(library, "curl_mime_addpart", curl.MimeAddpart);
    Resolve(library, "curl_mime_name", curl.MimeName);
    Resolve(library, "curl_mime_filename", curl.MimeFilename);
    Resolve(library, "curl_mime_type", curl.MimeType);
    Resolve(library, "curl_mime_data_cb", curl.MimeDataCb);
    Resolve(library, "curl_slist_append", curl.SlistAppend);
    Resolve(library, "curl_slist_free_all", curl.SlistFreeAll);
    const bool complete = curl.GlobalInit && curl.EasyInit && curl.EasyCleanup && curl.EasyPerform && curl.EasySetopt
        && curl.EasyGetinfo && curl.EasyStrerror && curl.MimeInit && curl.MimeFree && curl.MimeAddpart && curl.MimeName
        && curl.MimeFilename && curl.MimeType && curl.MimeDataCb && curl.SlistAppend && curl.SlistFreeAll;
    return complete ? curl : TCurl{};
}

// Loaded once, by whichever thread calls first.
const TCurl& Curl()
{
    static std::once_flag once;
    static TCurl curl;
    std::call_once(once, [] { curl = LoadCurl(); });
    return curl;
}

} // namespace

// libcurl declares its variadic functions with an enumeration before the "...", which clang
// flags for va_start; the enumeration's values are ints, as libcurl itself reads them.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif

extern "C" {

CURLcode curl_global_init(long flags)
{
    const TCurl& c = Curl();
    return c.GlobalInit ? c.GlobalInit(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init()
{
    const TCurl& c = Curl();
    return c.EasyInit ? c.EasyInit() : nullptr;
}

void curl_easy_cleanup(CURL* curl)
{
    if (const TCurl& c = Curl(); c.EasyCleanup)
        c.EasyCleanup(curl);
}

CURLcode curl_easy_perform(CURL* curl)
{
    const TCurl& c = Curl();
    return c.EasyPerform ? c.EasyPerform(curl) : CURLE_FAILED_INIT;
}

// The option's number says the type of its one argument, as libcurl itself reads it.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...)
{
    const TCurl& c = Curl();
    if (!c.EasySetopt)
        return CURLE_FAILED_INIT;
    va_list arguments;
    va_start(arguments, option);
    const auto forward = [&](auto AType) {
        return c.EasySetopt(curl, option, va_arg(arguments, decltype(AType)));
    };
    CURLcode result = CURLE_OK;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = forward(long{});
    else if (option < CURLOPTTYPE_FUNCTIONPOINT || option >= CURLOPTTYPE_BLOB)
        result = forward(static_cast<void*>(nullptr));
    else if (option < CURLOPTTYPE_OFF_T)
        result = forward(static_cast<void (*)()>(nullptr));
    else
        result = forward(curl_off_t{});
    va_end(arguments);
    return result;
}

// Every piece of information is written through a pointer.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...)
{
    const TCurl& c = Curl();
    if (!c.EasyGetinfo)
        return CURLE_FAILED_INIT;
    va_list arguments;
    va_start(arguments, info);
    const CURLcode result = c.EasyGetinfo(curl, info, va_arg(arguments, void*));
    va_end(arguments);
    return result;
}

const char* curl_easy_strerror(CURLcode code)
{
    const TCurl& c = Curl();
    return c.EasyStrerror ? c.EasyStrerror(code) : "A biblioteca HTTP (libcurl) não pôde ser carregada.";
}

curl_mime* curl_mime_init(CURL* easy)
{
    const TCurl& c = Curl();
    return c.MimeInit ? c.MimeInit(easy) : nullptr;
}

void curl_mime_free(curl_mime* mime)
{
    if (const TCurl& c = Curl(); c.MimeFree)
        c.MimeFree(mime);
}

curl_mimepart* curl_mime_addpart(curl_mime* mime)
{
    const TCurl& c = Curl();
    return c.MimeAddpart ? c.MimeAddpart(mime) : nullptr;
}

CURLcode curl_mime_name(curl_mimepart* part, const char* name)
{
    const TCurl& c = Curl();
    return c.MimeName ? c.MimeName(part, name) : CURLE_FAILED_INIT;
}

CURLcode curl_mime_filename(curl_mimepart* part, const char* filename)
{
    const TCurl& c = Curl();
    return c.MimeFilename ? c.MimeFilename(part, filename) : CURLE_FAILED_INIT;
}

CURLcode curl_mime_type(curl_mimepart* part, const char* mimetype)
{
    const TCurl& c = Curl();
    return c.MimeType ? c.MimeType(part, mimetype) : CURLE_FAILED_INIT;
}

CURLcode curl_mime_data_cb(curl_mimepart* part, curl_off_t datasize, curl_read_callback readfunc,
                           curl_seek_callback seekfunc, curl_free_callback freefunc, void* arg)
{
    const TCurl& c = Curl();
    return c.MimeDataCb ? c.MimeDataCb(part, datasize, readfunc, seekfunc, freefunc, arg) : CURLE_FAILED_INIT;
}

curl_slist* curl_slist_append(curl_slist* list, const char* data)
{
    const TCurl& c = Curl();
    return c.SlistAppend ? c.SlistAppend(list, data) : nullptr;
}

void curl_slist_free_all(curl_slist* list)
{
    if (const TCurl& c = Curl(); c.SlistFreeAll)
        c.SlistFreeAll(list);
}

} // extern "C"

#if defined(__clang__)
#pragma clang diagnostic pop
#endif

#endif // __linux__
