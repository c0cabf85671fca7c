#include "os.h"
#include "common/files_internal.h"

namespace os {

Text withoutTrailingSeparators(const Text& path)
{
    const char16_t separator = nativeSeparator();
    const std::size_t root = separator == u'/' ? 1 : 3;
    Text own = path;
    while (own.size() > root && (own.back() == separator || own.back() == u'/'))
        own.pop_back();
    return own;
}

bool readFileDenyingWriters(const Text& path, std::string& bytes, Text& error)
{
    bytes.clear();
    FileDenyingWriters file(path);
    // One allocation for the whole file: growing by chunks costs a copy and fresh pages each time.
    const std::int64_t size = file.isOpen() ? file.size() : -1;
    if (size > 0)
        bytes.reserve(std::size_t(size));
    char buffer[65536];
    std::int64_t n = file.isOpen() ? 0 : -1;
    while (file.isOpen() && (n = file.read(buffer, sizeof buffer)) > 0)
        bytes.append(buffer, std::size_t(n));
    if (n < 0) {
        error = file.error();
        bytes.clear();
        return false;
    }
    return true;
}

} // namespace os
