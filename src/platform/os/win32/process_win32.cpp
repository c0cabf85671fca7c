#include "os.h"
#include "common/process_internal.h"
#include "process.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

namespace os {

namespace {

const wchar_t* wide(const Text& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

Text systemFolder()
{
    wchar_t folder[MAX_PATH + 1] = {};
    const UINT n = GetSystemDirectoryW(folder, MAX_PATH + 1);
    if (n == 0 || n > MAX_PATH)
        return Text();
    return Text(reinterpret_cast<const char16_t*>(folder), n);
}

// A job holding the command and whatever it starts; closing it ends nothing.
class Job {
public:
    Job()
        : FHandle(CreateJobObjectW(nullptr, nullptr))
    {
    }
    ~Job()
    {
        if (FHandle)
            CloseHandle(FHandle);
    }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // Where the job cannot be had (a system refusing nested jobs), only the process is ended.
    void take(HANDLE process)
    {
        FProcess = process;
        if (FHandle && !AssignProcessToJobObject(FHandle, process)) {
            CloseHandle(FHandle);
            FHandle = nullptr;
        }
    }
    void end()
    {
        if (FHandle)
            TerminateJobObject(FHandle, 1);
        else if (FProcess)
            TerminateProcess(FProcess, 1);
    }

private:
    HANDLE FHandle;
    HANDLE FProcess = nullptr;
};

// The attribute list that names the only handles a child inherits.
class StandardStreamsOnly {
public:
    explicit StandardStreamsOnly(std::vector<HANDLE> handles)
    {
        for (HANDLE h : handles)
            if (h && h != INVALID_HANDLE_VALUE && std::find(FHandles.begin(), FHandles.end(), h) == FHandles.end())
                FHandles.push_back(h);
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        FBuffer.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(FBuffer.data());
        if (size == 0 || !InitializeProcThreadAttributeList(list, 1, 0, &size))
            return;
        if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, FHandles.data(),
                                       FHandles.size() * sizeof(HANDLE), nullptr, nullptr)) {
            DeleteProcThreadAttributeList(list);
            return;
        }
        FList = list;
    }
    ~StandardStreamsOnly()
    {
        if (FList)
            DeleteProcThreadAttributeList(FList);
    }
    StandardStreamsOnly(const StandardStreamsOnly&) = delete;
    StandardStreamsOnly& operator=(const StandardStreamsOnly&) = delete;

    // Null when the system refused to make it.
    LPPROC_THREAD_ATTRIBUTE_LIST attributes() const { return FList; }

private:
    std::vector<HANDLE> FHandles;
    std::vector<unsigned char> FBuffer;
    LPPROC_THREAD_ATTRIBUTE_LIST FList = nullptr;
};

// Ends the job when the limit passes. The pipe has no time-out of its own: once every process
// holding its write end has ended, the blocked read returns. CreateThread, not std::thread: the
// runtime's thread header includes the system's process.h, which this folder's one shadows.
class TimeLimit {
public:
    TimeLimit(Job& job, HANDLE process, std::int64_t limitMs)
        : FJob(job)
        , FProcess(process)
        , FDeadline(GetTickCount64() + std::uint64_t(limitMs > 0 ? limitMs : 0))
        , FStop(CreateEventW(nullptr, TRUE, FALSE, nullptr))
        , FWatcher(CreateThread(nullptr, 0, &TimeLimit::run, this, 0, nullptr))
    {
        if (!FWatcher) // no watcher: the command runs without a limit, as it would have
            CloseHandle(FStop);
    }
    ~TimeLimit() { endNow(); }
    TimeLimit(const TimeLimit&) = delete;
    TimeLimit& operator=(const TimeLimit&) = delete;

    bool expired() const { return FExpired; }
    // Stops watching; true when the limit had passed.
    bool endNow()
    {
        if (FWatcher) {
            SetEvent(FStop);
            WaitForSingleObject(FWatcher, INFINITE);
            CloseHandle(FWatcher);
            CloseHandle(FStop);
            FWatcher = nullptr;
        }
        return FExpired;
    }

private:
    static DWORD WINAPI run(void* self)
    {
        static_cast<TimeLimit*>(self)->watch();
        return 0;
    }
    void watch()
    {
        // Once the command itself has ended, what it left holding the pipe still gets the rest.
        HANDLE first[] = {FStop, FProcess};
        DWORD waited = WaitForMultipleObjects(2, first, FALSE, remaining());
        if (waited == WAIT_OBJECT_0 + 1)
            waited = WaitForSingleObject(FStop, remaining());
        if (waited == WAIT_TIMEOUT) {
            FExpired = true;
            FJob.end();
        }
    }
    DWORD remaining() const
    {
        const std::uint64_t now = GetTickCount64();
        return now >= FDeadline ? 0 : DWORD(std::min<std::uint64_t>(FDeadline - now, INFINITE - 1));
    }

    Job& FJob;
    HANDLE FProcess;
    std::uint64_t FDeadline;
    HANDLE FStop;
    std::atomic<bool> FExpired{false};
    HANDLE FWatcher;
};

} // namespace

bool usableAsCommandFolder(const Text&) { return true; }

Text runPlatformCommand(const Text& commandLine, const Text& workingDir, std::int64_t limitMs, bool& timedOut)
{
    // The interpreter from the system folder: by its bare name CreateProcessW would look in the
    // launcher's folder and the current folder first, where anyone may have put a cmd.exe.
    Text interpreter = systemFolder();
    if (interpreter.empty())
        return Text();
    interpreter += u"\\cmd.exe";

    Text result;
    SECURITY_ATTRIBUTES security{};
    security.nLength = sizeof(security);
    security.lpSecurityDescriptor = nullptr;
    security.bInheritHandle = TRUE;
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &security, 0))
        return result;

    // Only the write end goes to the child, and only as its standard streams.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE input = nullptr;
    const HANDLE ownInput = GetStdHandle(STD_INPUT_HANDLE);
    if (ownInput && ownInput != INVALID_HANDLE_VALUE)
        DuplicateHandle(GetCurrentProcess(), ownInput, GetCurrentProcess(), &input, 0, TRUE, DUPLICATE_SAME_ACCESS);
    StandardStreamsOnly streams({writeEnd, input});

    STARTUPINFOEXW startupEx;
    std::memset(&startupEx, 0, sizeof(startupEx));
    STARTUPINFOW& startup = startupEx.StartupInfo;
    startup.cb = sizeof(startupEx);
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = input;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startupEx.lpAttributeList = streams.attributes();

    // /S and a pair of quotes around the line: cmd.exe takes off just that pair. Without them a
    // line that begins with a quote loses its first and last quote, and a quoted argument at its
    // end is no longer quoted. CreateProcessW may write into the text: a buffer of its own.
    Text command = u"cmd.exe /S /C \"" + commandLine + u"\"";
    std::vector<wchar_t> commandBuffer(command.begin(), command.end());
    commandBuffer.push_back(L'\0');

    // Started suspended into a job, so that the time limit ends the helpers cmd.exe started too.
    Job job;
    PROCESS_INFORMATION process{};
    // Without the list every inheritable handle of the launcher would go to the child; without
    // it nothing may be inherited at all, since other threads may make inheritable handles.
    const DWORD flags = CREATE_SUSPENDED | (startupEx.lpAttributeList ? EXTENDED_STARTUPINFO_PRESENT : 0);
    BOOL created = startupEx.lpAttributeList
        ? CreateProcessW(wide(interpreter), commandBuffer.data(), nullptr, nullptr, TRUE, flags, nullptr,
                         wide(workingDir), &startup, &process)
        : FALSE;
    // Without our copy of the write end the loop below ends when the child side closes.
    CloseHandle(writeEnd);
    if (input)
        CloseHandle(input);
    if (created) {
        job.take(process.hProcess);
        ResumeThread(process.hThread);
        TimeLimit watch(job, process.hProcess, limitMs);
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
            } while (ok && bytesRead > 0 && !watch.expired());
        } catch (...) {
            watch.endNow();
            WaitForSingleObject(process.hProcess, INFINITE);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
            CloseHandle(readEnd);
            throw;
        }
        timedOut = watch.endNow();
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

// The servers run as services whose sessions cannot be seen from here.
bool canSeeProcesses() { return false; }

bool processRunningWith(const Text&) { return false; }

} // namespace os
