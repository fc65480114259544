// The floor for the Windows figures: the least a Win32 program under the
// same system does for the same job, measured in the same run.
//
//     yudetama-floor.exe idle    a minimised window waiting for input
//     yudetama-floor.exe count   a window drawing the time of day in large
//                                digits at each whole second
//
// Into the file YT_BENCH_TRACE, when set, it writes as the timer's benchmark
// build does "shown <monotonic> <clock> floor <unix time>" at its first paint.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cwchar>

namespace {

HFONT g_font = nullptr;
std::FILE* g_trace = nullptr;
bool g_shown = false;

double UnixTime() {
    FILETIME ft;
    GetSystemTimePreciseAsFileTime(&ft);
    const ULONGLONG t = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return static_cast<double>(t - 116444736000000000ULL) / 1e7;
}

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            SYSTEMTIME t;
            GetLocalTime(&t);
            wchar_t text[16];
            std::swprintf(text, 16, L"%02u:%02u:%02u", t.wHour, t.wMinute, t.wSecond);
            RECT r;
            GetClientRect(hwnd, &r);
            FillRect(dc, &r, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
            SelectObject(dc, g_font);
            DrawTextW(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            EndPaint(hwnd, &ps);
            if (!g_shown && g_trace) {
                g_shown = true;
                std::fprintf(g_trace, "shown 0 0 floor %.6f\n", UnixTime());
                std::fflush(g_trace);
            }
            return 0;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR args, int) {
    const bool count = args && std::wcscmp(args, L"count") == 0;
    wchar_t tracePath[MAX_PATH];
    if (GetEnvironmentVariableW(L"YT_BENCH_TRACE", tracePath, MAX_PATH))
        g_trace = _wfopen(tracePath, L"w");
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.lpszClassName = L"YudetamaFloor";
    RegisterClassW(&wc);
    g_font = CreateFontW(-48, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"");
    HWND hwnd = CreateWindowW(L"YudetamaFloor", L"floor", WS_OVERLAPPEDWINDOW, 100, 100, 300, 120,
                              nullptr, nullptr, instance, nullptr);
    ShowWindow(hwnd, count ? SW_SHOWNORMAL : SW_SHOWMINIMIZED);
    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    for (;;) {
        DWORD n = 0;
        if (count) {
            // The next whole second.
            FILETIME ft;
            GetSystemTimePreciseAsFileTime(&ft);
            const ULONGLONG now =
                (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
            LARGE_INTEGER due;
            due.QuadPart = -static_cast<LONGLONG>(10000000 - now % 10000000);
            SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
            n = 1;
        }
        const DWORD r =
            MsgWaitForMultipleObjectsEx(n, &timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (n && r == WAIT_OBJECT_0) InvalidateRect(hwnd, nullptr, FALSE);
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) return 0;
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
}
