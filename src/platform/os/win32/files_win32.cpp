#include "os.h"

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
    WIN32_FIND_DATAW found {};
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
    while (from.size() > 3 && from.back() == u'\\')
        from.pop_back();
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

bool readFileDenyingWriters(const Text& path, std::string& bytes, Text& error)
{
    bytes.clear();
    HANDLE file = CreateFileW(w(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    bool ok = file != INVALID_HANDLE_VALUE;
    char buffer[65536];
    DWORD n = 0;
    while (ok && (ok = ReadFile(file, buffer, sizeof buffer, &n, nullptr)) && n > 0)
        bytes.append(buffer, n);
    const DWORD cause = GetLastError();
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    if (ok)
        return true;
    bytes.clear();
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   cause, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    error = text ? Text(reinterpret_cast<const char16_t*>(text)) : u"error " + systemErrorNumber(cause);
    LocalFree(text);
    while (!error.empty() && (error.back() == u'\n' || error.back() == u'\r' || error.back() == u' '))
        error.pop_back();
    return false;
}

bool runningAsRoot() { return false; }

} // namespace os
