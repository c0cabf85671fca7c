#include "dev_server.h"

#include "certificate.h"
#include "multipart.h"
#include "pages.h"
#include "service_token.h"
#include "thumbnail.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <fstream>
#include <stdexcept>

namespace {

// The upload handler reads the raw multipart body itself (to see every part header as sent), so
// the library must not parse it: the content type is moved aside before routing.
constexpr const char* kUploadContentTypeHeader = "X-Devserver-Upload-Content-Type";

// A slow answer comes well within the launcher's limits; a big one is twice its cap.
constexpr std::chrono::seconds kSlowAnswerDelay{2};
constexpr size_t kBigAnswerBytes = 2 * 1024 * 1024;

std::string htmlEscape(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string percentEncode(std::string_view text)
{
    std::string out;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            char buffer[4];
            std::snprintf(buffer, sizeof buffer, "%%%02X", byte);
            out += buffer;
        }
    }
    return out;
}

std::string percentDecode(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1]))
            && std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A query parameter read from the raw target: "+" stays "+", as a base64 token needs.
std::string rawQueryParameter(const std::string& target, std::string_view key)
{
    const size_t question = target.find('?');
    if (question == std::string::npos)
        return {};
    std::string_view query = std::string_view(target).substr(question + 1);
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        const size_t equals = pair.find('=');
        if (pair.substr(0, equals) == key)
            return equals == std::string_view::npos ? std::string() : percentDecode(pair.substr(equals + 1));
        if (amp == std::string_view::npos)
            break;
        query.remove_prefix(amp + 1);
    }
    return {};
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to)
{
    for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
    return text;
}

std::string lowercaseExtension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return {};
    std::string extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return extension;
}

bool isImageName(const std::string& name)
{
    static const std::vector<std::string> images = {"jpg", "jpeg", "png", "gif", "bmp", "webp"};
    return std::find(images.begin(), images.end(), lowercaseExtension(name)) != images.end();
}

std::string contentTypeForName(const std::string& name)
{
    static const std::map<std::string, std::string> types = {
        {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"png", "image/png"},       {"gif", "image/gif"},
        {"bmp", "image/bmp"},  {"webp", "image/webp"}, {"pdf", "application/pdf"}, {"txt", "text/plain; charset=utf-8"},
    };
    const auto found = types.find(lowercaseExtension(name));
    return found == types.end() ? "application/octet-stream" : found->second;
}

// The uploaded name reduced to something that can only name a file inside its own folder.
std::string storedNameFor(const std::string& rawFilename)
{
    std::string name = isValidUtf8(rawFilename) ? rawFilename : ansiToUtf8(rawFilename);
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    name.erase(std::remove_if(name.begin(), name.end(),
                              [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }),
               name.end());
    if (name.empty() || name == "." || name == "..")
        name = "arquivo";
    return name;
}

std::string describeOptional(const std::optional<std::string>& value)
{
    return value ? "\"" + escapeForLog(*value, true) + "\"" : std::string("none");
}

int portOf(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

// Shuts down the open connections whose local port is `localPort` and, unless -1, whose peer
// port is `peerPort`. The library gives handlers no socket, so connections are found by their
// address pair among the process's descriptors.
void shutdownConnections(int localPort, int peerPort)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        int fd;
        try {
            fd = std::stoi(entry.path().filename().string());
        } catch (const std::exception&) {
            continue;
        }
        sockaddr_storage local{}, peer{};
        socklen_t localLength = sizeof local, peerLength = sizeof peer;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0
            || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
            continue;
        if (portOf(local) == localPort && (peerPort == -1 || portOf(peer) == peerPort))
            ::shutdown(fd, SHUT_RDWR);
    }
}

// Closes the connection that carries `request` without answering.
void dropConnection(const httplib::Request& request) { shutdownConnections(request.local_port, request.remote_port); }

template <typename Mode>
std::optional<Mode> modeNamed(const std::map<std::string, Mode>& modes, const std::string& text)
{
    const auto found = modes.find(text);
    return found == modes.end() ? std::nullopt : std::optional<Mode>(found->second);
}

std::optional<UploadMode> parseMode(const std::string& text)
{
    static const std::map<std::string, UploadMode> modes = {
        {"ok", UploadMode::Ok},       {"500", UploadMode::Error500},        {"drop", UploadMode::Drop},
        {"stall", UploadMode::Stall}, {"nomarkers", UploadMode::NoMarkers}, {"slow", UploadMode::Slow},
        {"big", UploadMode::Big},
    };
    return modeNamed(modes, text);
}

std::optional<LoginMode> parseLoginMode(const std::string& text)
{
    static const std::map<std::string, LoginMode> modes = {
        {"ok", LoginMode::Ok}, {"500", LoginMode::Error500}, {"drop", LoginMode::Drop}, {"stall", LoginMode::Stall}};
    return modeNamed(modes, text);
}

void sendPage(httplib::Response& response, std::string_view body, const char* type = "text/html; charset=utf-8")
{
    response.set_header("Cache-Control", "no-store");
    response.set_content(std::string(body), type);
}

} // namespace

DevServer::DevServer(DevServerOptions options)
    : options_(std::move(options))
{
    if (options_.https) {
        const auto certificate = SelfSignedCertificate::generate(options_.certificate);
        if (options_.certificateOut.empty())
            options_.certificateOut = options_.storage / "devserver-cert.pem";
        std::ofstream out(options_.certificateOut, std::ios::binary | std::ios::trunc);
        out << certificate.pem();
        if (!out.flush())
            throw std::runtime_error("cannot write the certificate to " + options_.certificateOut.string());
        server_ = std::make_unique<httplib::SSLServer>(certificate.certificate.get(), certificate.key.get());
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    if (!server_->is_valid())
        throw std::runtime_error("the server could not be set up");
    // Stalled requests and the live streams hold a thread each; keep plenty for the pages and the
    // event log.
    server_->new_task_queue = [] { return new httplib::ThreadPool(64); };
    server_->set_keep_alive_timeout(1);
    server_->set_payload_max_length(64 * 1024 * 1024);
    installRoutes();
}

DevServer::~DevServer() = default;

int DevServer::bind()
{
    port_ = options_.port == 0 ? server_->bind_to_any_port(options_.host)
                               : (server_->bind_to_port(options_.host, options_.port) ? options_.port : -1);
    return port_;
}

void DevServer::run() { server_->listen_after_bind(); }

void DevServer::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    modeChanged_.notify_all();
    hub_.stop();
    server_->stop();
    // Idle keep-alive connections would otherwise hold the end back until they time out.
    shutdownConnections(port_, -1);
}

std::string DevServer::baseAddress() const
{
    const std::string host = options_.host.find(':') != std::string::npos ? "[" + options_.host + "]" : options_.host;
    return std::string(options_.https ? "https" : "http") + "://" + host + ":" + std::to_string(port_);
}

// Only a Host checked by isOwnHost reaches the handlers, so it names this service.
std::string DevServer::requestBase(const httplib::Request& request) const
{
    return std::string(options_.https ? "https" : "http") + "://" + request.get_header_value("Host");
}

bool DevServer::isOwnHost(const std::string& host) const
{
    std::string wanted = host;
    std::transform(wanted.begin(), wanted.end(), wanted.begin(), [](unsigned char c) { return std::tolower(c); });
    std::vector<std::string> names = options_.names;
    names.push_back(options_.host.find(':') != std::string::npos ? "[" + options_.host + "]" : options_.host);
    names.push_back("localhost");
    const bool defaultPort = port_ == (options_.https ? 443 : 80);
    for (std::string name : names) {
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (wanted == name + ":" + std::to_string(port_) || (defaultPort && wanted == name))
            return true;
    }
    return false;
}

bool DevServer::isFromOwnPage(const httplib::Request& request) const
{
    // A browser names the page that sends; a page of another site is refused even when a
    // rebound name makes it reach this address. Tools send no Origin.
    if (request.has_header("Origin")) {
        const std::string origin = request.get_header_value("Origin");
        const std::string scheme = options_.https ? "https://" : "http://";
        if (origin.size() <= scheme.size() || origin.compare(0, scheme.size(), scheme) != 0)
            return false;
        return isOwnHost(origin.substr(scheme.size()));
    }
    // A plain cross-site GET (an image, a link) carries no Origin, only this.
    const std::string site = request.get_header_value("Sec-Fetch-Site");
    return site != "cross-site" && site != "same-site";
}

void DevServer::installRoutes()
{
    httplib::Server& s = *server_;

    s.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        // The log's own traffic is left out: reading it, and the page's records (logged as themselves).
        const bool logTraffic = (request.method == "GET" && request.path == "/_events")
            || (request.method == "POST" && request.path == "/_page-log");
        if (!logTraffic)
            log_.add("request", request.method + " " + escapeForLog(request.target));
        // A name that is not the service's is a page of another site reaching it by a rebound name.
        if (!isOwnHost(request.get_header_value("Host"))) {
            log_.add("refused", "host " + escapeForLog(request.get_header_value("Host")));
            response.status = 403;
            response.set_content("este serviço só responde pelo seu próprio endereço\n", "text/plain; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        }
        const bool changesState =
            request.path.rfind("/_attendant/", 0) == 0 || request.path == "/_page-log" || request.path == "/_control";
        if (changesState && !isFromOwnPage(request)) {
            log_.add("refused",
                     "origin " + escapeForLog(request.get_header_value("Origin")) + " " + escapeForLog(request.path));
            response.status = 403;
            response.set_content("só as páginas deste serviço mudam o seu estado\n", "text/plain; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (request.path == "/arquivo/upload" && request.has_header("Content-Type")) {
            auto& headers = const_cast<httplib::Headers&>(request.headers);
            const std::string type = request.get_header_value("Content-Type");
            headers.erase("Content-Type");
            headers.emplace(kUploadContentTypeHeader, type);
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    s.Get("/", [](const httplib::Request&, httplib::Response& response) { sendPage(response, pages::indexHtml); });
    s.Get(R"(/ChatWidget/Login(/.*)?)",
          [this](const httplib::Request& request, httplib::Response& response) { handleLogin(request, response); });
    s.Get("/_static/chat.js", [](const httplib::Request&, httplib::Response& response) {
        sendPage(response, pages::chatJs, "text/javascript; charset=utf-8");
    });
    s.Get("/_static/chat.css", [](const httplib::Request&, httplib::Response& response) {
        sendPage(response, pages::chatCss, "text/css; charset=utf-8");
    });
    s.Get("/_static/file-icon.svg", [](const httplib::Request&, httplib::Response& response) {
        sendPage(response, pages::fileIconSvg, "image/svg+xml");
    });
    s.Get(R"(/api/servicos/(novo|listar))", [this](const httplib::Request& request, httplib::Response& response) {
        handleServicePage(request, response);
    });
    s.Post("/arquivo/upload",
           [this](const httplib::Request& request, httplib::Response& response) { handleUpload(request, response); });
    s.Get(R"(/files/(\d+)/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
        handleStoredFile(request, response);
    });
    s.Get(R"(/thumbnails/(\d+)\.jpg)",
          [this](const httplib::Request& request, httplib::Response& response) { handleThumbnail(request, response); });
    s.Get("/_events", [this](const httplib::Request&, httplib::Response& response) {
        sendPage(response, log_.text(), "text/plain; charset=utf-8");
    });
    s.Get("/_control",
          [this](const httplib::Request& request, httplib::Response& response) { handleControl(request, response); });
    s.Post("/_page-log",
           [this](const httplib::Request& request, httplib::Response& response) { handlePageLog(request, response); });
    live_.install(s);
}

void DevServer::handleControl(const httplib::Request& request, httplib::Response& response)
{
    std::string answer;
    // Sets one mode from the query; false, with the answer 400, for a mode it does not know.
    auto applySwitch = [&](const std::string& name, auto parse, auto& target, const char* modes) {
        if (!request.has_param(name.c_str()))
            return true;
        const std::string text = request.get_param_value(name.c_str());
        const auto mode = parse(text);
        if (!mode) {
            response.status = 400;
            response.set_content(name + " must be " + modes + "\n", "text/plain");
            return false;
        }
        {
            std::lock_guard lock(mutex_);
            target = *mode;
        }
        modeChanged_.notify_all();
        log_.add("control", name + "=" + text);
        answer += name + "=" + text + "\n";
        return true;
    };
    if (!applySwitch("upload", parseMode, mode_, "ok, 500, drop, stall, nomarkers, slow or big")
        || !applySwitch("login", parseLoginMode, loginMode_, "ok, 500, drop or stall"))
        return;
    if (request.has_param("events")) {
        if (request.get_param_value("events") != "clear") {
            response.status = 400;
            response.set_content("events must be clear\n", "text/plain");
            return;
        }
        log_.clear();
        answer += "events=clear\n";
    }
    if (answer.empty()) {
        response.status = 400;
        response.set_content("nothing to switch: use upload=ok|500|drop|stall|nomarkers|slow|big, "
                             "login=ok|500|drop|stall or events=clear\n",
                             "text/plain");
        return;
    }
    response.set_content(answer, "text/plain");
}

void DevServer::handleLogin(const httplib::Request& request, httplib::Response& response)
{
    std::unique_lock lock(mutex_);
    if (loginMode_ == LoginMode::Stall) {
        log_.add("login-answer", "stall");
        modeChanged_.wait(lock, [this] { return loginMode_ != LoginMode::Stall || stopping_; });
    }
    const LoginMode mode = stopping_ ? LoginMode::Drop : loginMode_;
    lock.unlock();

    switch (mode) {
    case LoginMode::Ok: {
        // A cookie of the service's own, so that a client can be seen keeping it from one run to
        // the next: the log says what the request carried.
        const std::string cookie = request.get_header_value("Cookie");
        log_.add("login-cookie", cookie.empty() ? std::string("-") : escapeForLog(cookie));
        response.set_header("Set-Cookie", "parvilon_dev_visita=1; Max-Age=31536000; Path=/; HttpOnly; SameSite=Lax");
        sendPage(response, pages::chatHtml);
        break;
    }
    case LoginMode::Error500:
        log_.add("login-answer", "500");
        response.status = 500;
        sendPage(response,
                 "<!DOCTYPE html><meta charset=\"utf-8\"><title>Erro</title><p>Falha simulada do serviço.</p>\n");
        break;
    case LoginMode::Drop:
    case LoginMode::Stall:
        log_.add("login-answer", "drop");
        dropConnection(request);
        break;
    }
}

void DevServer::handlePageLog(const httplib::Request& request, httplib::Response& response)
{
    static const std::vector<std::string> kinds = {"page-load", "page-call", "page-event", "notify",
                                                   "notify-unavailable"};
    const std::string& body = request.body;
    const size_t space = body.find(' ');
    const std::string kind = body.substr(0, space);
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
        response.status = 400;
        response.set_content("unknown event kind\n", "text/plain");
        return;
    }
    log_.add(kind, space == std::string::npos ? std::string() : escapeForLog(body.substr(space + 1)));
    if (request.has_param("chat"))
        live_.pageRecord(request.get_param_value("chat"), body);
    response.status = 204;
}

void DevServer::handleUpload(const httplib::Request& request, httplib::Response& response)
{
    const auto boundary = multipartBoundary(request.get_header_value(kUploadContentTypeHeader));
    const auto parts = boundary ? parseMultipart(request.body, *boundary) : std::nullopt;
    if (!parts) {
        log_.add("upload-answer", "400 not a multipart/form-data body");
        response.status = 400;
        response.set_content("expected a multipart/form-data body\n", "text/plain");
        return;
    }
    const MultipartPart* file = nullptr;
    for (const auto& part : *parts) {
        log_.add("upload",
                 escapeForLog(part.name) + " filename=" + describeOptional(part.filename) + " size="
                     + std::to_string(part.content.size()) + " content-type=" + describeOptional(part.contentType)
                     + " transfer-encoding=" + describeOptional(part.transferEncoding));
        if (part.name == "File1" && !file)
            file = &part;
    }
    if (!file) {
        log_.add("upload-answer", "400 no File1 part");
        response.status = 400;
        response.set_content("the part File1 is missing\n", "text/plain");
        return;
    }

    std::unique_lock lock(mutex_);
    if (mode_ == UploadMode::Stall) {
        log_.add("upload-answer", "stall");
        modeChanged_.wait(lock, [this] { return mode_ != UploadMode::Stall || stopping_; });
    }
    const UploadMode mode = stopping_ ? UploadMode::Drop : mode_;
    lock.unlock();

    switch (mode) {
    case UploadMode::Ok: answerUploadOk(request, response, *file); break;
    case UploadMode::Slow:
        log_.add("upload-answer", "slow");
        {
            std::unique_lock slowLock(mutex_);
            modeChanged_.wait_for(slowLock, kSlowAnswerDelay, [this] { return stopping_; });
        }
        answerUploadOk(request, response, *file);
        break;
    case UploadMode::NoMarkers:
        log_.add("upload-answer", "nomarkers");
        response.set_content("<!DOCTYPE html><html><body><h1>Serviço em manutenção</h1></body></html>\n",
                             "text/html; charset=utf-8");
        break;
    case UploadMode::Big:
        log_.add("upload-answer", "big");
        response.set_content(std::string(kBigAnswerBytes, 'x'), "text/plain");
        break;
    case UploadMode::Error500:
        log_.add("upload-answer", "500");
        response.status = 500;
        response.set_content("falha simulada do serviço\n", "text/plain; charset=utf-8");
        break;
    case UploadMode::Drop:
    case UploadMode::Stall:
        log_.add("upload-answer", "drop");
        dropConnection(request);
        break;
    }
}

void DevServer::answerUploadOk(const httplib::Request& request, httplib::Response& response, const MultipartPart& part)
{
    const std::string name = storedNameFor(part.filename.value_or("arquivo"));
    int id;
    {
        std::lock_guard lock(mutex_);
        id = nextFileId_++;
    }
    const auto folder = options_.storage / std::to_string(id);
    const auto path = folder / std::filesystem::u8path(name);
    std::filesystem::create_directories(folder);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(part.content.data(), static_cast<std::streamsize>(part.content.size()));
    if (!out.flush()) {
        log_.add("upload-answer", "500 cannot store the file");
        response.status = 500;
        response.set_content("cannot store the file\n", "text/plain");
        return;
    }
    // A small picture of its own, as a real service gives: a page that shows a thumbnail for
    // each screenshot then never holds the full-screen pictures.
    const std::optional<std::string> small = isImageName(name) ? makeThumbnail(part.content) : std::nullopt;
    {
        std::lock_guard lock(mutex_);
        files_[id] = StoredFile{name, path, small.value_or(std::string())};
    }
    const std::string base = requestBase(request);
    const std::string url = base + "/files/" + std::to_string(id) + "/" + percentEncode(name);
    const std::string thumbnail =
        small ? base + "/thumbnails/" + std::to_string(id) + ".jpg" : base + "/_static/file-icon.svg";
    log_.add("upload-answer", "ok " + escapeForLog(name) + " " + url);
    response.set_content("{\"files\":[{\"name\":\"" + jsonEscape(name)
                             + "\",\"size\":" + std::to_string(part.content.size()) + ",\"url\":\"" + url
                             + "\",\"thumbnailUrl\":\"" + thumbnail + "\",\"deleteType\":\"DELETE\"}]}",
                         "application/json");
}

void DevServer::handleStoredFile(const httplib::Request& request, httplib::Response& response)
{
    StoredFile file;
    {
        std::lock_guard lock(mutex_);
        // An id past any stored one (even past int's range) names no file.
        int id = 0;
        const std::string idText = request.matches[1].str();
        const auto [end, error] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
        const auto found =
            error == std::errc() && end == idText.data() + idText.size() ? files_.find(id) : files_.end();
        if (found == files_.end() || found->second.name != request.matches[2].str()) {
            response.status = 404;
            return;
        }
        file = found->second;
    }
    std::ifstream in(file.path, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        response.status = 500;
        return;
    }
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_content(std::move(content), contentTypeForName(file.name));
}

void DevServer::handleThumbnail(const httplib::Request& request, httplib::Response& response)
{
    std::string thumbnail;
    {
        std::lock_guard lock(mutex_);
        int id = 0;
        const std::string idText = request.matches[1].str();
        const auto [end, error] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
        const auto found =
            error == std::errc() && end == idText.data() + idText.size() ? files_.find(id) : files_.end();
        if (found != files_.end())
            thumbnail = found->second.thumbnail;
    }
    if (thumbnail.empty()) {
        response.status = 404;
        return;
    }
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_content(std::move(thumbnail), "image/jpeg");
}

void DevServer::handleServicePage(const httplib::Request& request, httplib::Response& response)
{
    const bool novo = request.matches[1].str() == "novo";
    const std::string token = rawQueryParameter(request.target, "token");
    std::string content;
    if (token.empty()) {
        content = "<p class=\"problem\">Nenhum token recebido no endereço.</p>";
    } else if (const auto decoded = decodeServiceToken(token)) {
        const auto& names = serviceTokenFieldNames();
        content = "<table id=\"token-fields\">";
        for (size_t i = 0; i < decoded->fields.size(); ++i) {
            const std::string label = i < names.size() ? names[i] : "Campo " + std::to_string(i + 1);
            content += "<tr><th>" + htmlEscape(label) + "</th><td data-field=\"" + std::to_string(i + 1) + "\">"
                + htmlEscape(decoded->fields[i]) + "</td></tr>";
        }
        content += "</table>";
        if (decoded->fields.size() != names.size())
            content += "<p class=\"problem\">O token tem " + std::to_string(decoded->fields.size())
                + " campos; o launcher gera " + std::to_string(names.size()) + ".</p>";
    } else {
        content =
            "<p class=\"problem\">O token não é um texto em base64 (talvez seja um token pronto do sistema host).</p>";
    }
    content += "<p>Token recebido: <code id=\"token\">" + htmlEscape(token) + "</code></p>";
    std::string page(pages::serviceHtml);
    page = replaceAll(page, "{{TITLE}}", novo ? "Solicitação de Serviços" : "Consultar Serviços");
    page = replaceAll(page, "{{KIND}}", novo ? "novo" : "listar");
    page = replaceAll(page, "{{CONTENT}}", content);
    sendPage(response, page);
}
