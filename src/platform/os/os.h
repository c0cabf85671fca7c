#pragma once

// What the launcher needs from the operating system and Qt does not give with the Windows
// meaning. Plain functions over standard types so that this layer builds without Qt, also for
// Windows with mingw-w64. Text and paths are UTF-16, like the callers' strings.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace os {

using Text = std::u16string;

// Folder of the running executable, ending with the native separator.
Text executableDir();
char16_t nativeSeparator();

// The system's ANSI code page; characters it cannot hold become '?'.
unsigned ansiCodePage();
std::string toAnsi(std::u16string_view text);
Text fromAnsi(std::string_view bytes);

// Existence tests follow links; a folder never counts as a file and vice versa.
bool fileExists(const Text& path);
bool directoryExists(const Text& path);
// Size in bytes, -1 when it cannot be read.
std::int64_t fileSize(const Text& path);
// Creates one folder; true when it exists afterwards.
bool createDirectory(const Text& path);
// Deletes a folder tree, read-only files included, without any message; errors are ignored.
// A symbolic link or junction, the tree itself or inside it, goes as the link: what it points to
// is never touched.
void deleteTreeSilently(const Text& path);
// Reads a whole file while denying other writers: on Windows a file another process has open
// for writing cannot be opened (POSIX has no such sharing mode: the file is read as it is).
// false, with the system's message in error, when it cannot be opened or read.
bool readFileDenyingWriters(const Text& path, std::string& bytes, Text& error);

// The same opening, for a file read piece by piece (an upload that streams it): other writers
// stay denied for as long as the object lives. Every failure leaves the system's message in
// error().
class FileDenyingWriters {
public:
    explicit FileDenyingWriters(const Text& path);
    ~FileDenyingWriters();
    FileDenyingWriters(const FileDenyingWriters&) = delete;
    FileDenyingWriters& operator=(const FileDenyingWriters&) = delete;

    bool isOpen() const;
    // Size in bytes now; -1 when it cannot be read.
    std::int64_t size();
    // Reads up to `count` bytes at the current position: how many were read, 0 at the end, -1
    // on failure.
    std::int64_t read(char* buffer, std::size_t count);
    // Moves to a position counted from the start.
    bool seek(std::int64_t position);
    const Text& error() const { return error_; }

private:
    std::intptr_t handle_; // the system's handle or descriptor
    Text error_;
};

// Whether anything stands at the path, following links.
bool pathExists(const Text& path);

// A folder's entries, "." and ".." left out, in no set order; empty when it cannot be read. On
// POSIX a name is bytes: one that is not valid UTF-8 keeps each byte outside a valid sequence as
// the lone surrogate U+DC00 plus the byte, and every path function here turns it back into that
// byte, so the file opens though no text can spell its name. Windows names are UTF-16 already.
struct DirectoryEntry {
    Text name;
    bool isDirectory = false; // following a link
    bool isFile = false; // a regular file, following a link
    std::int64_t size = -1; // of a file
    std::int64_t modifiedMs = 0; // since 1970-01-01 UTC
};
std::vector<DirectoryEntry> listDirectory(const Text& path);
// Whether the system's file names are bytes that need not be text (POSIX), so that listings may
// hold kept bytes.
bool fileNamesAreBytes();
// Whether a name or path holds such kept bytes (never on Windows).
bool hasKeptBytes(const Text& text);
// The name as a person reads it: each kept byte as its letter in the ANSI code page, U+FFFD
// where the code page has none. Anything else, and every Windows name, stays as it is.
Text readableName(const Text& text);

// Whether the path itself is a symbolic link (on Windows any reparse point, a junction too); a
// missing path is none.
bool isSymbolicLink(const Text& path);
// The system's message for a path refused because it is a link.
Text symbolicLinkRefusal();
// Creates one folder that only its owner may use (0700 on POSIX; on Windows it inherits its
// parent's access list, as createDirectory). true when a folder that is not a link stands at the
// path afterwards, also one that was there before.
bool createPrivateDirectory(const Text& path);

// A file written never through a link: the path's last component is opened without following a
// symbolic link (a link there fails the opening with symbolicLinkRefusal()), and a file it
// creates is readable and writable by its owner only (0600 on POSIX; the inherited access list
// on Windows). Every failure leaves the system's message in error().
class PrivateFileWriter {
public:
    enum class Mode {
        Truncate, // an existing file is emptied, a missing one created
        Append, // writes go to the end, a missing file is created
        CreateNew // fails when anything stands at the path
    };
    PrivateFileWriter(const Text& path, Mode mode);
    ~PrivateFileWriter();
    PrivateFileWriter(const PrivateFileWriter&) = delete;
    PrivateFileWriter& operator=(const PrivateFileWriter&) = delete;

    bool isOpen() const;
    // Writes all of it: a short write is written again, so that a full disk fails with its reason.
    bool write(const char* data, std::size_t count);
    // Cuts the file to `size` bytes; later writes go to the new end.
    bool resize(std::int64_t size);
    // Closes the file; false when the system reports a failure of the writes.
    bool close();
    const Text& error() const { return error_; }

private:
    std::intptr_t handle_; // the system's handle or descriptor
    Text error_;
};

// Puts the file `source` in the place of `target` (same folder) in one step; a link at target is
// replaced as the link, what it points to is never written. false with the system's message.
bool replaceFile(const Text& source, const Text& target, Text& error);

// The whole command-line text. Windows reads GetCommandLineW() and ignores the arguments;
// elsewhere the text is rebuilt from argv, each argument in double quotes and without the double
// quotes it held, read as UTF-8 or, when it is not valid UTF-8 (truncated or overlong sequences
// included), in the ANSI code page.
Text commandLineText(int argc, char** argv);

bool runningAsRoot();

// From this call on, SIGTERM, SIGINT and SIGHUP no longer end the process at once: each is noted
// and makes the returned descriptor readable, so that the caller's event loop can end the
// program in order. -1 where the system has no such signals (Windows ends a windowed program
// through its windows). Later calls return the same descriptor.
int watchTerminationRequests();
// Empties the descriptor of watchTerminationRequests once it was readable.
void drainTerminationRequests();
// The signal of the first termination request, 0 while none came.
int terminationRequest();

// Top-level windows of any process. The lookup compares titles ignoring letter case, as
// FindWindowW does; 0 stands for no window.
using WindowId = std::uint64_t;
WindowId findWindowByTitle(const Text& title);
// Restores a minimised window and brings it to the front.
void restoreAndBringToFront(WindowId window);
// Asks for the user's attention once (FlashWindow; the urgency hint on X11).
void flashWindow(WindowId window);
// Ends that request once the user has come to the window (the urgency hint stays on X11 until
// it is cleared; Windows ends the flash itself).
void endFlash(WindowId window);

// Grabs a rectangle of the desktop (desktop pixels) and hands its pixels to `use` for the length
// of that call: 32 bits a pixel, in memory blue, green, red and an unused byte, rows top down,
// `bytesPerLine` bytes apart. Only where the system has a faster grab than the toolkit's (X11's
// shared memory, whose segment is kept for the next grab); false otherwise, or when the grab
// failed, and the caller grabs through the toolkit. One grab at a time across threads.
using PixelsUser = std::function<void(const std::uint8_t* pixels, std::size_t bytesPerLine)>;
bool grabScreenRect(int x, int y, int width, int height, const PixelsUser& use);

// Hands an address to the desktop's default handler ("open"), without waiting.
void openWithDesktop(const Text& address);
// Starts a program without waiting for it, minimised where the system can; false when it
// could not be started.
bool startProgramMinimized(const Text& programPath);

// Runs a command line hidden through the system's command interpreter (the system folder's
// cmd.exe /C; /bin/sh -c with the working folder first on PATH), waits for its end and returns its
// standard output and standard error as one text, decoded from the ANSI code page in 255-byte
// chunks. Never throws; empty when the command could not be started or the folder is not
// usableAsCommandFolder. A command still running after commandTimeLimitMs() is ended with the
// processes it started, and the text is what it had written by then; timedOut tells.
Text runCommandCapturingOutput(const Text& commandLine, const Text& workingDir, bool* timedOut = nullptr);

// Whether the system lets processRunningWith tell (it does on Linux, through /proc).
bool canSeeProcesses();
// Whether a process of this user runs whose command line, its arguments joined by blanks,
// contains `fragment`. false where canSeeProcesses() is false.
bool processRunningWith(const Text& fragment);

// Whether runCommandCapturingOutput can run commands in this folder. On POSIX it goes first on
// PATH, where ":" would cut it in two and a relative folder would be looked up from wherever the
// command is: such a folder is refused.
bool usableAsCommandFolder(const Text& dir);

// How long one command may run, in milliseconds: 60 s. Tests shorten it.
std::int64_t commandTimeLimitMs();
void setCommandTimeLimitMsForTests(std::int64_t limitMs);

// The operating system's product name ("Windows 7", ...; elsewhere the system's own name, which
// never contains "xp" or "vista").
Text productName();

// Windows version numbers as the system reports them, and the product name they stand for.
struct WindowsVersion {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned build = 0;
    bool workstation = true; // false for servers and domain controllers
    bool x64 = false; // a 64-bit processor architecture
};
Text productNameFromVersion(const WindowsVersion& version);

// A string value under HKEY_LOCAL_MACHINE; empty when the key or value is missing (always
// empty where there is no registry).
Text readMachineRegistryString(const Text& key, const Text& valueName);

// The system's internet cache (WinINet). Enumeration hands each entry's source address to visit;
// the visitor may delete that entry. Nothing to visit where there is no such cache.
void forEachInternetCacheEntry(const std::function<void(const Text& sourceAddress)>& visit);
// false when the entry could not be deleted (missing, in use, or no cache at all).
bool deleteInternetCacheEntry(const Text& sourceAddress);

} // namespace os
