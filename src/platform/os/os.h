#pragma once

// What the launcher needs from the operating system and Qt does not give with the Windows
// meaning. Plain functions over standard types so that this layer builds without Qt, also for
// Windows with mingw-w64. Text and paths are UTF-16, like the callers' strings.

#include <cstdint>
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
void deleteTreeSilently(const Text& path);

// The whole command-line text. Windows reads GetCommandLineW() and ignores the arguments;
// elsewhere the text is rebuilt from argv, each argument in double quotes.
Text commandLineText(int argc, char** argv);

bool runningAsRoot();

} // namespace os
