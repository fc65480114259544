// Drives the real program, as a user would, to one of its exit requests, in a
// Wine prefix that nobody else uses: the request ends that prefix's session.
//
//     exit_request_driver <way> <folder of yudetama-timer.exe> <log file>
//
// <way>: sleep (a sleep target on this minute, started at launch), systemend
// (すぐに終了 in the countdown window, then はい), wakeup (the wake-up
// question's はい), row0, row1, row2 (the Windows-functions row with that
// entry); waketimer starts a wake-up watch two hours ahead and ends the
// program after a few seconds, with no request. Its own hidden window hears the end of the session;
// what it sees goes line by line to the log, written through at once, since the session's end takes
// this process too.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <functional>
#include <string>

namespace {

HANDLE g_log = INVALID_HANDLE_VALUE;
bool g_sessionEnded = false;

void Log(const std::string& line) {
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(g_log, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

LRESULT CALLBACK WatcherProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_QUERYENDSESSION) {
        Log("queryendsession lparam=" + std::to_string(static_cast<unsigned long>(lp)));
        return TRUE;
    }
    if (msg == WM_ENDSESSION) {
        Log("endsession wparam=" + std::to_string(wp) +
            " lparam=" + std::to_string(static_cast<unsigned long>(lp)));
        g_sessionEnded = wp != 0;
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

std::wstring TextOf(HWND hwnd) {
    wchar_t buf[512];
    const int n = GetWindowTextW(hwnd, buf, 512);
    return std::wstring(buf, static_cast<size_t>(n > 0 ? n : 0));
}

std::wstring ClassOf(HWND hwnd) {
    wchar_t buf[64];
    const int n = GetClassNameW(hwnd, buf, 64);
    return std::wstring(buf, static_cast<size_t>(n > 0 ? n : 0));
}

DWORD g_pid = 0;

// A visible top-level window of the program that `match` accepts.
HWND FindTop(const std::function<bool(HWND)>& match) {
    struct S {
        const std::function<bool(HWND)>* match;
        HWND found;
    } s{&match, nullptr};
    EnumWindows(
        [](HWND h, LPARAM lp) -> BOOL {
            auto* search = reinterpret_cast<S*>(lp);
            DWORD pid = 0;
            GetWindowThreadProcessId(h, &pid);
            if (pid != g_pid || !IsWindowVisible(h) || !(*search->match)(h)) return TRUE;
            search->found = h;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
}

HWND FindChild(HWND parent, const std::function<bool(HWND)>& match) {
    struct S {
        const std::function<bool(HWND)>* match;
        HWND found;
    } s{&match, nullptr};
    EnumChildWindows(
        parent,
        [](HWND h, LPARAM lp) -> BOOL {
            auto* search = reinterpret_cast<S*>(lp);
            if (!(*search->match)(h)) return TRUE;
            search->found = h;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
}

HWND TopByCaption(const wchar_t* caption) {
    return FindTop([&](HWND h) { return TextOf(h) == caption; });
}

HWND ChildByText(HWND parent, const wchar_t* text) {
    return parent ? FindChild(parent, [&](HWND h) { return TextOf(h) == text; }) : nullptr;
}

// A message box of the program whose text contains `part`.
HWND BoxWith(const wchar_t* part) {
    return FindTop([&](HWND h) {
        return ClassOf(h) == L"#32770" &&
               FindChild(h, [&](HWND c) { return TextOf(c).find(part) != std::wstring::npos; });
    });
}

// The program's top-level windows, as the end of the session finds them.
void LogWindows() {
    EnumWindows(
        [](HWND h, LPARAM) -> BOOL {
            DWORD pid = 0;
            const DWORD tid = GetWindowThreadProcessId(h, &pid);
            if (pid != g_pid) return TRUE;
            std::string cls;
            for (wchar_t c : ClassOf(h)) cls += c < 128 ? static_cast<char>(c) : '?';
            char line[160];
            std::snprintf(line, sizeof line, "window %p thread %lu class %s%s",
                          static_cast<void*>(h), static_cast<unsigned long>(tid), cls.c_str(),
                          IsWindowVisible(h) ? " visible" : "");
            Log(line);
            return TRUE;
        },
        0);
}

// As a click: the button tells its parent.
void Click(HWND button) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
}

// Pumps this thread's messages until `ready` gives a window, the program
// ends or the time runs out.
HANDLE g_process = nullptr;
HWND WaitFor(const char* what, const std::function<HWND()>& ready, DWORD timeoutMs = 30000) {
    const DWORD until = GetTickCount() + timeoutMs;
    for (;;) {
        if (HWND h = ready()) {
            Log(std::string("found ") + what);
            return h;
        }
        if (WaitForSingleObject(g_process, 0) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(g_process, &code);
            Log(std::string("program ended waiting for ") + what + " code=" + std::to_string(code));
            return nullptr;
        }
        if (GetTickCount() > until) {
            Log(std::string("timed out waiting for ") + what);
            return nullptr;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }
}

std::string Number(int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%d", n);
    return buf;
}

// The settings file beside the program, as the program writes it (all ASCII).
bool WriteSettings(const std::wstring& folder, const std::string& way, const SYSTEMTIME& now) {
    const bool later = way == "waketimer";
    const bool wake = way == "wakeup" || later, sleep = way == "sleep", count = way == "systemend";
    const std::string lines[] = {
        "UserName: Tester",
        std::string("Ohayo-  : ") + (wake ? "True" : "False"),
        "TimeH(0): " + Number(later  ? (now.wHour + 2) % 24
                              : wake ? now.wHour
                                     : 7),
        "TimeM(0): " + Number(wake ? now.wMinute : 0),
        std::string("Oyasumi-: ") + (sleep ? "True" : "False"),
        "TimeH(1): " + Number(sleep ? now.wHour : 23),
        "Timem(1): " + Number(sleep ? now.wMinute : 0),
        "Start   : 1",
        "Wave    : 0",
        "WaveFile: C:\\no-such-sound.wav",
        std::string("TimeChk : ") + (count ? "1" : "0"),
        "ChkCount: 2",
        "CountDwn: True",
        "TimeM(4): 2",
        "SaveSet : 1",
    };
    std::string text;
    for (const std::string& l : lines) {
        // Only the countdown way selects the countdown mode.
        if (!count && l.rfind("CountDwn", 0) == 0) continue;
        text += l + "\r\n";
    }
    const std::wstring path = folder + L"\\Yudetama Timer.Ini";
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    written == text.size();
    CloseHandle(f);
    return ok;
}

bool Drive(const std::string& way) {
    if (way == "sleep") return true;  // the watch does it all
    if (way == "systemend") {
        HWND countdown =
            WaitFor("countdown window", [] { return TopByCaption(L"カウントダウン開始！"); });
        HWND button =
            countdown ? WaitFor("すぐに終了", [&] { return ChildByText(countdown, L"すぐに終了"); })
                      : nullptr;
        if (!button) return false;
        Click(button);
        HWND box = WaitFor("confirmation", [] { return BoxWith(L"ほんとに終了しますか？"); });
        if (!box) return false;
        Log("answer yes");
        Click(GetDlgItem(box, IDYES));
        LogWindows();
        return true;
    }
    if (way == "wakeup") {
        HWND greeting = WaitFor("greeting", [] { return BoxWith(L"Testerさん、時間ですよ！"); });
        if (!greeting) return false;
        Click(GetDlgItem(greeting, IDOK));
        HWND question =
            WaitFor("question", [] { return BoxWith(L"このまま電源を落としますか？"); });
        if (!question) return false;
        Log("answer yes");
        Click(GetDlgItem(question, IDYES));
        return true;
    }
    const int entry = way[3] - '0';
    HWND main =
        WaitFor("main window", [] { return TopByCaption(L"Yudetama Timer  - Version 1.20"); });
    HWND unlock = main ? ChildByText(main, L"Windows機能") : nullptr;
    HWND run = main ? ChildByText(main, L"実行") : nullptr;
    HWND list =
        main ? FindChild(main,
                         [](HWND h) { return lstrcmpiW(ClassOf(h).c_str(), L"ComboBox") == 0; })
             : nullptr;
    if (!unlock || !run || !list) {
        Log("the row's controls are missing");
        return false;
    }
    Click(unlock);
    if (!WaitFor("the row unlocked", [&] { return IsWindowEnabled(list) ? list : nullptr; }))
        return false;
    // As the user's choice: the list tells its parent.
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
    // The model takes the choice on its next pass and shows it again.
    const DWORD settle = GetTickCount() + 500;
    if (!WaitFor("the entry chosen", [&]() -> HWND {
            return SendMessageW(list, CB_GETCURSEL, 0, 0) == entry && GetTickCount() > settle
                       ? list
                       : nullptr;
        }))
        return false;
    if (!WaitFor("実行 enabled", [&] { return IsWindowEnabled(run) ? run : nullptr; }))
        return false;
    Log("run entry " + std::to_string(entry));
    Click(run);
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv);

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fputs("usage: exit_request_driver <way> <folder> <log>\n", stderr);
        return 2;
    }
    std::string way;
    for (const wchar_t* p = argv[1]; *p; ++p) way += static_cast<char>(*p);
    const std::wstring folder = argv[2];
    g_log = CreateFileW(argv[3], FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                        FILE_FLAG_WRITE_THROUGH, nullptr);
    if (g_log == INVALID_HANDLE_VALUE) return 2;

    WNDCLASSW wc{};
    wc.lpfnWndProc = WatcherProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"YtSessionWatcher";
    RegisterClassW(&wc);
    CreateWindowExW(0, wc.lpszClassName, L"session watcher", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                    nullptr, wc.hInstance, nullptr);

    if (way == "sleep" || way == "systemend" || way == "wakeup" || way == "waketimer") {
        // A target on this minute must still be this minute once the program
        // is up: start early in a minute.
        SYSTEMTIME now;
        for (GetLocalTime(&now); now.wSecond > 40; GetLocalTime(&now)) Sleep(500);
        if (!WriteSettings(folder, way, now)) {
            Log("could not write the settings file");
            return 1;
        }
    }
    const std::wstring exe = folder + L"\\yudetama-timer.exe";
    std::wstring command = L"\"" + exe + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &si, &pi)) {
        Log("could not start the program");
        return 1;
    }
    g_process = pi.hProcess;
    g_pid = pi.dwProcessId;
    Log("program pid=" + std::to_string(g_pid));
    if (way == "waketimer") {
        // The watch sets its wake timer as it starts.
        WaitFor(
            "the watch", [] { return HWND(nullptr); }, 8000);
        TerminateProcess(g_process, 0);  // started here, ended by its handle
        Log("program ended by the driver");
        return 0;
    }
    if (!Drive(way)) return 1;
    // Now the session ends, this process with it; the program may end first.
    // Once told that it ends, this process still answers until the session's
    // end ends it, as Windows would: Wine's wineboot (8.0) frees its count of
    // the answers it waits for when a process ends on its own, and a late
    // answer of this process's windows then counts against the next process,
    // the program, so that wineboot waits for it for ever.
    DWORD until = GetTickCount() + 60000;
    bool ended = false, told = false;
    while (GetTickCount() < until) {
        if (g_sessionEnded && !told) {
            told = true;
            until = GetTickCount() + 30000;
        }
        if (!ended && WaitForSingleObject(g_process, 0) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(g_process, &code);
            Log("program ended code=" + std::to_string(code));
            ended = true;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }
    if (!g_sessionEnded) Log("the session did not end");
    return 0;
}
