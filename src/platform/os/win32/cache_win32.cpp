#include "os.h"

#include <windows.h>
#include <wininet.h>

#include <vector>

namespace os {

namespace {

// Entries are variable-sized: each call first asks for the size it needs, then gets a buffer of
// that size (the size field of the entry set to it).
class CacheEntry {
public:
    INTERNET_CACHE_ENTRY_INFOW* info(DWORD size)
    {
        FBuffer.assign(size > sizeof(INTERNET_CACHE_ENTRY_INFOW) ? size : sizeof(INTERNET_CACHE_ENTRY_INFOW), 0);
        auto* entry = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW*>(FBuffer.data());
        entry->dwStructSize = size;
        return entry;
    }
    Text source() const
    {
        auto* entry = reinterpret_cast<const INTERNET_CACHE_ENTRY_INFOW*>(FBuffer.data());
        return entry->lpszSourceUrlName ? Text(reinterpret_cast<const char16_t*>(entry->lpszSourceUrlName)) : Text();
    }

private:
    std::vector<unsigned char> FBuffer;
};

} // namespace

void forEachInternetCacheEntry(const std::function<void(const Text&)>& visit)
{
    CacheEntry entry;
    DWORD size = 0;
    FindFirstUrlCacheEntryW(nullptr, nullptr, &size);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return; // empty cache, or none at all
    HANDLE find = FindFirstUrlCacheEntryW(nullptr, entry.info(size), &size);
    if (!find)
        return;
    for (;;) {
        visit(entry.source());
        size = 0;
        FindNextUrlCacheEntryW(find, nullptr, &size);
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            break; // ERROR_NO_MORE_ITEMS
        if (!FindNextUrlCacheEntryW(find, entry.info(size), &size))
            break;
    }
    FindCloseUrlCache(find);
}

bool deleteInternetCacheEntry(const Text& sourceAddress)
{
    return DeleteUrlCacheEntryW(reinterpret_cast<const wchar_t*>(sourceAddress.c_str()));
}

} // namespace os
