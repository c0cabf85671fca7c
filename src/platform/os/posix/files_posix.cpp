#include "os.h"

#include "utf8_posix.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace os {

namespace {
fs::path toPath(const Text& path) { return fs::path(path); }
} // namespace

Text executableDir()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return Text();
    Text dir = exe.parent_path().u16string();
    if (dir.empty() || dir.back() != u'/')
        dir.push_back(u'/');
    return dir;
}

char16_t nativeSeparator() { return u'/'; }

bool fileExists(const Text& path)
{
    std::error_code ec;
    return fs::is_regular_file(toPath(path), ec);
}

bool directoryExists(const Text& path)
{
    std::error_code ec;
    return fs::is_directory(toPath(path), ec);
}

std::int64_t fileSize(const Text& path)
{
    struct stat st {};
    if (stat(toPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<std::int64_t>(st.st_size);
}

bool createDirectory(const Text& path)
{
    std::error_code ec;
    fs::create_directory(toPath(path), ec);
    return directoryExists(path);
}

void deleteTreeSilently(const Text& path)
{
    // Without the trailing separators a link to a folder is the link itself, which remove_all
    // unlinks; with one it would stand for the folder it points to and empty that. Inside the tree
    // remove_all never follows links. Read-only files go too: the folder's write bit is what counts.
    Text own = path;
    while (own.size() > 1 && own.back() == u'/')
        own.pop_back();
    std::error_code ec;
    fs::remove_all(toPath(own), ec);
}

bool readFileDenyingWriters(const Text& path, std::string& bytes, Text& error)
{
    bytes.clear();
    const int fd = open(toPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    // One allocation for the whole file: growing by chunks costs a copy and fresh pages each time.
    struct stat info;
    if (fd >= 0 && fstat(fd, &info) == 0 && info.st_size > 0)
        bytes.reserve(std::size_t(info.st_size));
    char buffer[65536];
    ssize_t n = fd < 0 ? -1 : 0;
    while (fd >= 0 && ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)))
        if (n > 0)
            bytes.append(buffer, std::size_t(n));
    const int cause = errno;
    if (fd >= 0)
        close(fd);
    if (n < 0) {
        error = detail::fromUtf8(std::strerror(cause));
        bytes.clear();
        return false;
    }
    return true;
}

bool runningAsRoot() { return geteuid() == 0; }

} // namespace os
