#include "os.h"
#include "common/process_internal.h"
#include "process.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace os {

namespace {

const wchar_t* wide(const Text& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

} // namespace

Text runPlatformCommand(const Text& commandLine, const Text& workingDir)
{
    Text result;
    SECURITY_ATTRIBUTES security {};
    security.nLength = sizeof(security);
    security.lpSecurityDescriptor = nullptr;
    security.bInheritHandle = TRUE;
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &security, 0))
        return result;

    STARTUPINFOW startup;
    std::memset(&startup, 0, sizeof(startup));
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;

    // CreateProcessW may write into the command text, so it gets a buffer of its own.
    Text command = u"cmd.exe /C " + commandLine;
    std::vector<wchar_t> commandBuffer(command.begin(), command.end());
    commandBuffer.push_back(L'\0');

    PROCESS_INFORMATION process {};
    BOOL created = CreateProcessW(nullptr, commandBuffer.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  wide(workingDir), &startup, &process);
    // Without our copy of the write end the loop below ends when the child side closes.
    CloseHandle(writeEnd);
    if (created) {
        try {
            char buffer[256];
            DWORD bytesRead = 0;
            BOOL ok;
            do {
                bytesRead = 0;
                ok = ReadFile(readEnd, buffer, 255, &bytesRead, nullptr);
                if (bytesRead > 0) {
                    buffer[bytesRead] = '\0';
                    result += fromAnsi(std::string_view(buffer, std::strlen(buffer)));
                }
            } while (ok && bytesRead > 0);
        } catch (...) {
            WaitForSingleObject(process.hProcess, INFINITE);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
            CloseHandle(readEnd);
            throw;
        }
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(readEnd);
    return result;
}

Text quoteForCommandInterpreter(const Text& text)
{
    // Between double quotes cmd.exe takes blanks, &, |, <, >, ^, ; and parentheses literally. A
    // double quote cannot occur in a Windows path; it is dropped so that it cannot end the quoted
    // part. %NAME% of a defined variable is still expanded: cmd.exe has no escape for it inside
    // quotes, and a target split into several quoted parts is not read as one by every cmd.exe.
    Text out = u"\"";
    for (char16_t c : text)
        if (c != u'"')
            out.push_back(c);
    out.push_back(u'"');
    return out;
}

} // namespace os
