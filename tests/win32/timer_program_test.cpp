// The real timer on the Win32 backend: its windows, a countdown watch, its
// countdown window and cancelling it, a noodle run and the version window, as
// a user clicks them; and the program itself, alone in an empty folder, as a
// second copy starts.
#include <filesystem>
#include <regex>
#include <set>

#include "platform/backend.h"
#include "platform/system.h"
#include "timer/main_window/frm_main.h"
#include "win32_tour.h"

// (After windows.h.)
#include <tlhelp32.h>

namespace {

using namespace platform;
using win32_test::Utf8;
using win32_test::Win32Test;

std::filesystem::path FreshFolder(const wchar_t* name) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const auto folder = std::filesystem::path(temp) /
                        (std::wstring(name) + L"-" + std::to_wstring(GetCurrentProcessId()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// Every visible child with Japanese text is drawn: its area has ink, and its
// font has a glyph for every character (no boxes).
void ExpectJapaneseDrawn(HWND window) {
    // What the window shows once its paint has reached the screen: native
    // messages only, so that no handler of the program runs meanwhile.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    for (DWORD until = GetTickCount() + 300; GetTickCount() < until; Sleep(10))
        platform::RequireBackend().PumpNative();
    const win32_test::Pixels shot = win32_test::Capture(window);
    RECT client;
    GetClientRect(window, &client);
    int checked = 0;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const std::u16string text = win32_test::TextOf(child);
        bool japanese = false;
        for (char16_t ch : text) japanese |= ch >= 0x3000;
        RECT r;
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        RECT inside;
        // Not what lies below the window's edge (the noodle timer when compact).
        if (!japanese || !IsWindowVisible(child) || !IntersectRect(&inside, &r, &client) ||
            inside.bottom - inside.top < (r.bottom - r.top) / 2)
            continue;
        SCOPED_TRACE(Utf8(text));
        HDC dc = GetDC(child);
        HGDIOBJ old =
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)));
        std::vector<WORD> glyphs(text.size());
        GetGlyphIndicesW(dc, reinterpret_cast<const wchar_t*>(text.data()),
                         static_cast<int>(text.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
        SelectObject(dc, old);
        ReleaseDC(child, dc);
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] > u' ' && text[i] != u'&') {
                EXPECT_NE(glyphs[i], 0xFFFF) << int(text[i]);
            }
        EXPECT_GT(win32_test::InkPixels(shot, inside, shot.At(inside.left + 1, inside.bottom - 2)),
                  20);
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

class TimerProgramTest : public Win32Test {
  protected:
    void SetUp() override {
        Win32Test::SetUp();
        folder_ = FreshFolder(L"yt-win32-program");
        SetProgramFolderOverride(folder_.u16string());
    }
    void TearDown() override {
        SetProgramFolderOverride(std::nullopt);
        Win32Test::TearDown();
        std::filesystem::remove_all(folder_);
    }
    std::filesystem::path folder_;
};

TEST_F(TimerProgramTest, WalkThroughTheRealWindows) {
    timer::FrmMain frm;
    std::set<std::string> stops;
    win32_test::TourRecord record;
    HWND mainWindow = nullptr;
    const std::string failure = win32_test::RunTimerTour(
        *backend_, frm,
        [&](const win32_test::TourStop& s) {
            SCOPED_TRACE(s.Name);
            stops.insert(s.Name);
            ASSERT_NE(s.Window, nullptr);
            const std::u16string caption = win32_test::TextOf(s.Window);
            RECT outer;
            GetWindowRect(s.Window, &outer);
            const LONG_PTR style = GetWindowLongPtrW(s.Window, GWL_STYLE);
            if (s.Name == "main") {
                mainWindow = s.Window;
                EXPECT_EQ(caption, u"Yudetama Timer  - Version 1.20");
                // The compact height, frame and caption included, at 15 twips a pixel.
                EXPECT_EQ(frm.Height(), 6255);
                EXPECT_EQ(outer.bottom - outer.top, 417);
                RECT client;
                GetClientRect(s.Window, &client);
                EXPECT_EQ(client.right, 274) << "the layout's inner width";
                EXPECT_EQ(client.bottom, frm.InnerPixelHeight());
                EXPECT_FALSE(style & WS_MINIMIZEBOX) << "only the start button minimises it";
                EXPECT_TRUE(style & WS_SYSMENU) << "the close box is there";
                EXPECT_NE(GetMenu(s.Window), nullptr);
                // A first start where the classic sound is missing: the
                // program's own alarm, written into the user's local data.
                EXPECT_EQ(std::filesystem::path(frm.LblWave.Tag()),
                          std::filesystem::path(UserFolder(UserFolderKind::Data)) / L"sounds" /
                              L"yudetama-alarm.wav");
                EXPECT_TRUE(std::filesystem::is_regular_file(frm.LblWave.Tag()));
            }
            if (s.Name == "watching") {
                EXPECT_TRUE(std::regex_match(Utf8(caption),
                                             std::regex("^ｶｳﾝﾄﾀﾞｳﾝ - [0-2][0-9]:[0-5][0-9]$")))
                    << Utf8(caption);
                EXPECT_EQ(frm.WindowState(), WinState::Minimized);
            }
            if (s.Name == "countdown") {
                EXPECT_TRUE(GetWindowLongPtrW(s.Window, GWL_EXSTYLE) & WS_EX_TOPMOST);
                EXPECT_FALSE(style & WS_SYSMENU) << "no close box";
                EXPECT_TRUE(IsIconic(mainWindow)) << "the watch still runs";
            }
            if (s.Name == "suspended") {
                EXPECT_EQ(caption.substr(0, 11), u"ｶｳﾝﾄﾀﾞｳﾝ - ");
                EXPECT_EQ(caption.substr(caption.size() - 6), u" - 中断中");
                EXPECT_EQ(frm.WindowState(), WinState::Normal);
            }
            if (s.Name == "noodle") {
                EXPECT_EQ(outer.bottom - outer.top, 570);
            }
            if (s.Name == "about") {
                EXPECT_FALSE(IsWindowEnabled(mainWindow)) << "the version window is modal";
                EXPECT_TRUE(IsWindowEnabled(s.Window));
                EXPECT_EQ(GetWindow(s.Window, GW_OWNER), mainWindow);
            }
            if (s.Name != "watching" && s.Name != "noodle") ExpectJapaneseDrawn(s.Window);
        },
        &record);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(stops, (std::set<std::string>{"main", "watching", "countdown", "suspended", "noodle",
                                            "about"}));
    // Each displayed second follows the one before about a second later
    // (the first may be a part of one); a loaded machine draws a little late.
    ASSERT_GE(record.Counts.size(), 4u);
    auto seconds = [](const std::u16string& hhmmss) {
        return ((hhmmss[0] - u'0') * 10 + (hhmmss[1] - u'0')) * 3600 +
               ((hhmmss[3] - u'0') * 10 + (hhmmss[4] - u'0')) * 60 + (hhmmss[6] - u'0') * 10 +
               (hhmmss[7] - u'0');
    };
    for (size_t i = 1; i < record.Counts.size(); ++i) {
        EXPECT_EQ(seconds(record.Counts[i].second), seconds(record.Counts[i - 1].second) - 1) << i;
        if (i < 2) continue;
        const double gap = record.Counts[i].first - record.Counts[i - 1].first;
        EXPECT_GT(gap, 0.5) << i;
        EXPECT_LT(gap, 1.5) << i;
    }
    EXPECT_TRUE(exitRequests_.empty()) << "cancelled: no power-off";
    EXPECT_TRUE(std::filesystem::exists(folder_ / L"Yudetama Timer.Ini"))
        << "the quit button wrote the settings beside the program";
}

// ---------------------------------------------------------------------------
// The program itself
// ---------------------------------------------------------------------------

struct Child {
    PROCESS_INFORMATION pi{};
    explicit Child(const std::filesystem::path& exe) {
        STARTUPINFOW si{};
        si.cb = sizeof si;
        std::wstring command = L"\"" + exe.wstring() + L"\"";
        if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            exe.parent_path().c_str(), &si, &pi))
            pi = {};
    }
    ~Child() {
        if (!pi.hProcess) return;
        if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(pi.hProcess, 1);  // started here, ended by its handle
            WaitForSingleObject(pi.hProcess, 5000);
        }
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
};

struct WindowSearch {
    DWORD pid = 0;
    HWND found = nullptr;
};

HWND MainWindowOf(DWORD pid) {
    WindowSearch search{pid};
    EnumWindows(
        [](HWND h, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<WindowSearch*>(lp);
            DWORD owner = 0;
            GetWindowThreadProcessId(h, &owner);
            if (owner == s->pid && IsWindowVisible(h) &&
                win32_test::TextOf(h) == u"Yudetama Timer  - Version 1.20") {
                s->found = h;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The names of the libraries loaded in a process, in lower case.
std::set<std::wstring> LoadedLibraries(DWORD pid) {
    std::set<std::wstring> names;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    if (snap == INVALID_HANDLE_VALUE) return names;
    MODULEENTRY32W m{};
    m.dwSize = sizeof m;
    for (BOOL more = Module32FirstW(snap, &m); more; more = Module32NextW(snap, &m)) {
        std::wstring name = m.szModule;
        for (wchar_t& ch : name) ch = towlower(ch);
        names.insert(name);
    }
    CloseHandle(snap);
    return names;
}

TEST(TimerProgram, AloneInAnEmptyFolderStartsAndASecondCopyEndsAtOnce) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The build's tests/win32 folder beside its timer/app.
    const auto built = std::filesystem::path(self).parent_path().parent_path().parent_path() /
                       L"timer" / L"app" / L"yudetama-timer.exe";
    ASSERT_TRUE(std::filesystem::exists(built)) << built.string();
    // The claim lasts as long as the process that made it: a walk earlier in
    // this process would turn the first copy away.
    if (HANDLE held = OpenMutexW(SYNCHRONIZE, FALSE, L"Local\\YudetamaTimer")) {
        CloseHandle(held);
        GTEST_SKIP() << "this process holds the single-instance claim; run the test alone";
    }
    const auto folder = FreshFolder(L"yt-win32-alone");
    const auto exe = folder / L"yudetama-timer.exe";
    std::filesystem::copy_file(built, exe);
    HWND window = nullptr;
    {
        Child first(exe);
        ASSERT_NE(first.pi.hProcess, nullptr);
        const DWORD until = GetTickCount() + 20000;
        while (!(window = MainWindowOf(first.pi.dwProcessId)) && GetTickCount() < until) Sleep(50);
        ASSERT_NE(window, nullptr) << "the main window shows";
        // Its controls carry the layout's Japanese texts.
        bool start = false;
        for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            start |= win32_test::TextOf(c) == u"タイマー開始！";
        EXPECT_TRUE(start);
        // The sound library comes with the first sound, the shell's with the
        // first dialog: neither before the window of a first start.
        const std::set<std::wstring> loaded = LoadedLibraries(first.pi.dwProcessId);
        EXPECT_TRUE(loaded.count(L"user32.dll")) << "the list of libraries was read";
        EXPECT_FALSE(loaded.count(L"winmm.dll"));
        EXPECT_FALSE(loaded.count(L"shell32.dll"));

        Child second(exe);
        ASSERT_NE(second.pi.hProcess, nullptr);
        EXPECT_EQ(WaitForSingleObject(second.pi.hProcess, 15000), WAIT_OBJECT_0)
            << "the second copy ends at once";
        DWORD code = 1;
        GetExitCodeProcess(second.pi.hProcess, &code);
        EXPECT_EQ(code, 0u);
        EXPECT_EQ(WaitForSingleObject(first.pi.hProcess, 0), WAIT_TIMEOUT) << "the first runs on";
        EXPECT_TRUE(IsWindowVisible(window));
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace
