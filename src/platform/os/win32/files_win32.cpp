#include "os.h"
#include "common/files_internal.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace os {

namespace {
const wchar_t* w(const Text& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

DWORD attributes(const Text& path) { return GetFileAttributesW(w(path)); }

Text systemErrorNumber(DWORD code)
{
    const std::string digits = std::to_string(code);
    return Text(digits.begin(), digits.end());
}
} // namespace

Text executableDir()
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (n == 0)
            return Text();
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    buffer.erase(buffer.find_last_of(L"\\/") + 1);
    return Text(buffer.begin(), buffer.end());
}

char16_t nativeSeparator() { return u'\\'; }

bool fileExists(const Text& path)
{
    DWORD a = attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool directoryExists(const Text& path)
{
    DWORD a = attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::int64_t fileSize(const Text& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(w(path), GetFileExInfoStandard, &data)
        || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return -1;
    return (std::int64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool createDirectory(const Text& path)
{
    CreateDirectoryW(w(path), nullptr);
    return directoryExists(path);
}

namespace {

bool isLink(DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A junction or symbolic link goes as the link itself: RemoveDirectoryW and DeleteFileW never
// touch what it points to. false when it is still there.
bool removeLink(const Text& path, DWORD attributes)
{
    if (attributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesW(w(path), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return RemoveDirectoryW(w(path));
    return DeleteFileW(w(path));
}

// The shell's deletion walks into junctions inside the tree: the links go first. false when one
// of them could not be removed.
bool removeLinksInside(const Text& folder)
{
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(w(folder + u"\\*"), &found);
    if (search == INVALID_HANDLE_VALUE)
        return true;
    bool allGone = true;
    do {
        const Text name(reinterpret_cast<const char16_t*>(found.cFileName));
        if (name == u"." || name == u"..")
            continue;
        const Text child = folder + u'\\' + name;
        if (isLink(found.dwFileAttributes))
            allGone = removeLink(child, found.dwFileAttributes) && allGone;
        else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            allGone = removeLinksInside(child) && allGone;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return allGone;
}

} // namespace

void deleteTreeSilently(const Text& path)
{
    Text from = path;
    for (char16_t& c : from)
        if (c == u'/')
            c = u'\\';
    from = withoutTrailingSeparators(from);
    // The shell reads wildcards in pFrom; no folder has them in its name, so such a text names
    // nothing to delete.
    if (from.empty() || from.find_first_of(u"*?") != Text::npos)
        return;
    const DWORD a = attributes(from);
    if (isLink(a)) {
        removeLink(from, a);
        return;
    }
    if (a == INVALID_FILE_ATTRIBUTES)
        return;
    // A link left inside (in use, or one Wine cannot remove) leaves the tree in place, as
    // anything else that cannot be deleted is.
    if ((a & FILE_ATTRIBUTE_DIRECTORY) && !removeLinksInside(from))
        return;
    from.push_back(u'\0'); // the list ends with a second null
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = w(from);
    op.fFlags = FOF_NO_UI;
    SHFileOperationW(&op);
}

namespace {
Text systemMessage(DWORD cause)
{
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   cause, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    Text message = text ? Text(reinterpret_cast<const char16_t*>(text)) : u"error " + systemErrorNumber(cause);
    LocalFree(text);
    while (!message.empty() && (message.back() == u'\n' || message.back() == u'\r' || message.back() == u' '))
        message.pop_back();
    return message;
}

HANDLE h(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
} // namespace

// Shared for reading only: no other process may open the file for writing while it is open,
// and a file already open for writing elsewhere cannot be opened.
FileDenyingWriters::FileDenyingWriters(const Text& path)
    : handle_(reinterpret_cast<std::intptr_t>(
        CreateFileW(w(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)))
{
    if (!isOpen())
        error_ = systemMessage(GetLastError());
}

FileDenyingWriters::~FileDenyingWriters()
{
    if (isOpen())
        CloseHandle(h(handle_));
}

bool FileDenyingWriters::isOpen() const { return h(handle_) != INVALID_HANDLE_VALUE; }

std::int64_t FileDenyingWriters::size()
{
    LARGE_INTEGER size{};
    if (isOpen() && GetFileSizeEx(h(handle_), &size))
        return std::int64_t(size.QuadPart);
    error_ = systemMessage(isOpen() ? GetLastError() : ERROR_INVALID_HANDLE);
    return -1;
}

std::int64_t FileDenyingWriters::read(char* buffer, std::size_t count)
{
    const DWORD asked = count > 0x40000000 ? 0x40000000 : DWORD(count);
    DWORD n = 0;
    if (isOpen() && ReadFile(h(handle_), buffer, asked, &n, nullptr))
        return std::int64_t(n);
    error_ = systemMessage(isOpen() ? GetLastError() : ERROR_INVALID_HANDLE);
    return -1;
}

bool FileDenyingWriters::seek(std::int64_t position)
{
    LARGE_INTEGER to{};
    to.QuadPart = position;
    if (isOpen() && SetFilePointerEx(h(handle_), to, nullptr, FILE_BEGIN))
        return true;
    error_ = systemMessage(isOpen() ? GetLastError() : ERROR_INVALID_HANDLE);
    return false;
}

bool pathExists(const Text& path) { return attributes(path) != INVALID_FILE_ATTRIBUTES; }

std::vector<DirectoryEntry> listDirectory(const Text& path)
{
    std::vector<DirectoryEntry> entries;
    Text pattern = path;
    if (!pattern.empty() && pattern.back() != u'\\' && pattern.back() != u'/')
        pattern.push_back(u'\\');
    pattern.push_back(u'*');
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileExW(w(pattern), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return entries;
    // FILETIME counts 100 ns steps from 1601-01-01.
    constexpr std::int64_t kFrom1601To1970 = 116444736000000000LL;
    do {
        const Text name(reinterpret_cast<const char16_t*>(found.cFileName));
        if (name == u"." || name == u"..")
            continue;
        DirectoryEntry entry;
        entry.name = name;
        entry.isDirectory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entry.isFile = !entry.isDirectory && !(found.dwFileAttributes & FILE_ATTRIBUTE_DEVICE);
        entry.size = entry.isFile ? (std::int64_t(found.nFileSizeHigh) << 32) | found.nFileSizeLow : -1;
        const std::int64_t written =
            (std::int64_t(found.ftLastWriteTime.dwHighDateTime) << 32) | found.ftLastWriteTime.dwLowDateTime;
        entry.modifiedMs = (written - kFrom1601To1970) / 10000;
        entries.push_back(std::move(entry));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return entries;
}

bool isSymbolicLink(const Text& path) { return isLink(attributes(path)); }

Text symbolicLinkRefusal() { return systemMessage(ERROR_CANT_ACCESS_FILE); }

bool createPrivateDirectory(const Text& path)
{
    const Text own = withoutTrailingSeparators(path);
    CreateDirectoryW(w(own), nullptr);
    const DWORD found = attributes(own);
    return found != INVALID_FILE_ATTRIBUTES && (found & FILE_ATTRIBUTE_DIRECTORY) && !isLink(found);
}

// The link itself is opened, never what it points to, and then refused.
PrivateFileWriter::PrivateFileWriter(const Text& path, Mode mode)
    : handle_(reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE))
{
    HANDLE file = CreateFileW(w(path), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              mode == Mode::CreateNew ? CREATE_NEW : OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error_ = systemMessage(GetLastError());
        return;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        CloseHandle(file);
        error_ = symbolicLinkRefusal();
        return;
    }
    LARGE_INTEGER zero{};
    if ((mode == Mode::Truncate && !SetEndOfFile(file)) || !SetFilePointerEx(file, zero, nullptr, FILE_END)) {
        error_ = systemMessage(GetLastError());
        CloseHandle(file);
        return;
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
}

PrivateFileWriter::~PrivateFileWriter()
{
    if (isOpen())
        CloseHandle(h(handle_));
}

bool PrivateFileWriter::isOpen() const { return h(handle_) != INVALID_HANDLE_VALUE; }

bool PrivateFileWriter::write(const char* data, std::size_t count)
{
    if (!isOpen()) {
        error_ = systemMessage(ERROR_INVALID_HANDLE);
        return false;
    }
    while (count > 0) {
        DWORD written = 0;
        const DWORD chunk = count > 0x40000000 ? 0x40000000 : DWORD(count);
        if (!WriteFile(h(handle_), data, chunk, &written, nullptr) || written == 0) {
            error_ = systemMessage(written == 0 && GetLastError() == ERROR_SUCCESS ? ERROR_DISK_FULL : GetLastError());
            return false;
        }
        data += written;
        count -= written;
    }
    return true;
}

bool PrivateFileWriter::resize(std::int64_t size)
{
    LARGE_INTEGER position{};
    position.QuadPart = size;
    LARGE_INTEGER zero{};
    if (isOpen() && SetFilePointerEx(h(handle_), position, nullptr, FILE_BEGIN) && SetEndOfFile(h(handle_))
        && SetFilePointerEx(h(handle_), zero, nullptr, FILE_END))
        return true;
    error_ = systemMessage(isOpen() ? GetLastError() : ERROR_INVALID_HANDLE);
    return false;
}

bool PrivateFileWriter::close()
{
    if (!isOpen())
        return false;
    HANDLE file = h(handle_);
    handle_ = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);
    if (!CloseHandle(file)) {
        error_ = systemMessage(GetLastError());
        return false;
    }
    return true;
}

bool replaceFile(const Text& source, const Text& target, Text& error)
{
    if (MoveFileExW(w(source), w(target), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    error = systemMessage(GetLastError());
    return false;
}

bool runningAsRoot() { return false; }

} // namespace os
