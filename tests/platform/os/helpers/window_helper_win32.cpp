// A top-level window of another process for the window tests:
//   os_window_helper.exe TITLE [--minimized | --activate]
// Without an option it shows the window without taking the foreground, so that tests running at
// the same time keep theirs. It runs until it is terminated.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>

static LRESULT CALLBACK proc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcW(w, msg, wp, lp);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 2)
        return 2;
    const wchar_t* option = argc > 2 ? argv[2] : L"";
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.lpszClassName = L"ParvilonTestWindow";
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, wc.lpszClassName, argv[1], WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr, nullptr,
                             instance, nullptr);
    if (!w)
        return 3;
    ShowWindow(w,
               std::wcscmp(option, L"--minimized") == 0      ? SW_SHOWMINNOACTIVE
                   : std::wcscmp(option, L"--activate") == 0 ? SW_SHOWNORMAL
                                                             : SW_SHOWNOACTIVATE);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
