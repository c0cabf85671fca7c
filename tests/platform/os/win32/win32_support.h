#pragma once

#include "os.h"

#include <windows.h>

#include <string>

namespace test_support {

// A program of the tests' folder started with this command line as given (the arguments after
// the program's quoted path), ended with the object.
class ChildProcess {
public:
    ChildProcess(const std::wstring& program, const std::wstring& arguments)
    {
        std::u16string dir = os::executableDir();
        std::wstring path(dir.begin(), dir.end());
        path += program;
        FCommandLine = L"\"" + path + L"\" " + arguments;
        STARTUPINFOW si{};
        si.cb = sizeof si;
        std::wstring mutableLine = FCommandLine;
        if (!CreateProcessW(path.c_str(), mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                            &FInfo))
            FInfo = PROCESS_INFORMATION{};
    }
    ~ChildProcess()
    {
        if (!FInfo.hProcess)
            return;
        if (WaitForSingleObject(FInfo.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(FInfo.hProcess, 1);
            WaitForSingleObject(FInfo.hProcess, 10000);
        }
        CloseHandle(FInfo.hThread);
        CloseHandle(FInfo.hProcess);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return FInfo.hProcess != nullptr; }
    const std::wstring& commandLine() const { return FCommandLine; }
    // The exit code, or -1 when it did not end in time.
    long wait(DWORD ms = 30000)
    {
        DWORD code = 0;
        if (WaitForSingleObject(FInfo.hProcess, ms) != WAIT_OBJECT_0 || !GetExitCodeProcess(FInfo.hProcess, &code))
            return -1;
        return long(code);
    }

private:
    std::wstring FCommandLine;
    PROCESS_INFORMATION FInfo{};
};

} // namespace test_support
