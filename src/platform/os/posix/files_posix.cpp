#include "os.h"
#include "common/files_internal.h"

#include "utf8_posix.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace os {

namespace {
// The system's words for an error number, as the Windows half has them for its codes.
Text systemMessage(int code) { return detail::fromUtf8(std::strerror(code)); }
// The system's bytes: a name's kept bytes go back as they were read.
fs::path toPath(const Text& path) { return fs::path(detail::encodeFileName(path)); }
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
    struct stat st { };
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
    std::error_code ec;
    fs::remove_all(toPath(withoutTrailingSeparators(path)), ec);
}

FileDenyingWriters::FileDenyingWriters(const Text& path)
    : handle_(open(toPath(path).c_str(), O_RDONLY | O_CLOEXEC))
{
    if (handle_ < 0)
        error_ = systemMessage(errno);
}

FileDenyingWriters::~FileDenyingWriters()
{
    if (handle_ >= 0)
        close(int(handle_));
}

bool FileDenyingWriters::isOpen() const { return handle_ >= 0; }

std::int64_t FileDenyingWriters::size()
{
    struct stat info;
    if (handle_ >= 0 && fstat(int(handle_), &info) == 0)
        return std::int64_t(info.st_size);
    error_ = systemMessage(handle_ >= 0 ? errno : EBADF);
    return -1;
}

std::int64_t FileDenyingWriters::read(char* buffer, std::size_t count)
{
    if (handle_ < 0) {
        error_ = systemMessage(EBADF);
        return -1;
    }
    ssize_t n;
    while ((n = ::read(int(handle_), buffer, count)) < 0 && errno == EINTR) { }
    if (n < 0)
        error_ = systemMessage(errno);
    return std::int64_t(n);
}

bool FileDenyingWriters::seek(std::int64_t position)
{
    if (handle_ >= 0 && lseek(int(handle_), off_t(position), SEEK_SET) == off_t(position))
        return true;
    error_ = systemMessage(handle_ >= 0 ? errno : EBADF);
    return false;
}

bool pathExists(const Text& path)
{
    struct stat st { };
    return stat(toPath(path).c_str(), &st) == 0;
}

std::vector<DirectoryEntry> listDirectory(const Text& path)
{
    std::vector<DirectoryEntry> entries;
    DIR* dir = opendir(toPath(path).c_str());
    if (!dir)
        return entries;
    const int dirFd = dirfd(dir);
    while (const dirent* found = readdir(dir)) {
        const std::string_view name(found->d_name);
        if (name == "." || name == "..")
            continue;
        DirectoryEntry entry;
        entry.name = detail::decodeFileName(name);
        struct stat st { };
        if (fstatat(dirFd, found->d_name, &st, 0) == 0) {
            entry.isDirectory = S_ISDIR(st.st_mode);
            entry.isFile = S_ISREG(st.st_mode);
            entry.size = entry.isFile ? std::int64_t(st.st_size) : -1;
            entry.modifiedMs = std::int64_t(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
        }
        entries.push_back(std::move(entry));
    }
    closedir(dir);
    return entries;
}

bool isSymbolicLink(const Text& path)
{
    struct stat st { };
    return lstat(toPath(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

Text symbolicLinkRefusal() { return systemMessage(ELOOP); }

bool createPrivateDirectory(const Text& path)
{
    const Text own = withoutTrailingSeparators(path);
    mkdir(toPath(own).c_str(), 0700);
    struct stat st { };
    return lstat(toPath(own).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

PrivateFileWriter::PrivateFileWriter(const Text& path, Mode mode)
{
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    if (mode == Mode::Truncate)
        flags |= O_TRUNC;
    else if (mode == Mode::Append)
        flags |= O_APPEND;
    else
        flags |= O_EXCL;
    int fd;
    while ((fd = open(toPath(path).c_str(), flags, 0600)) < 0 && errno == EINTR) { }
    handle_ = fd;
    if (fd < 0)
        error_ = systemMessage(errno);
}

PrivateFileWriter::~PrivateFileWriter()
{
    if (handle_ >= 0)
        ::close(int(handle_));
}

bool PrivateFileWriter::isOpen() const { return handle_ >= 0; }

bool PrivateFileWriter::write(const char* data, std::size_t count)
{
    if (handle_ < 0) {
        error_ = systemMessage(EBADF);
        return false;
    }
    while (count > 0) {
        const ssize_t n = ::write(int(handle_), data, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error_ = systemMessage(n < 0 ? errno : ENOSPC);
            return false;
        }
        data += n;
        count -= std::size_t(n);
    }
    return true;
}

bool PrivateFileWriter::resize(std::int64_t size)
{
    if (handle_ >= 0 && ftruncate(int(handle_), off_t(size)) == 0 && lseek(int(handle_), 0, SEEK_END) >= 0)
        return true;
    error_ = systemMessage(handle_ >= 0 ? errno : EBADF);
    return false;
}

bool PrivateFileWriter::close()
{
    if (handle_ < 0)
        return false;
    const int fd = int(handle_);
    handle_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        error_ = systemMessage(errno);
        return false;
    }
    return true;
}

bool replaceFile(const Text& source, const Text& target, Text& error)
{
    if (rename(toPath(source).c_str(), toPath(target).c_str()) == 0)
        return true;
    error = systemMessage(errno);
    return false;
}

bool runningAsRoot() { return geteuid() == 0; }

} // namespace os
