// The Win32 backend against a small form of its own: native controls mirror
// the model, the user's input reaches the handlers only through the layer.
#include "platform/backend.h"

#include <cstring>
#include <string>

#include "gentoolcmd/gentoolcmd.h"
#include "platform/layout.h"
#include "platform/power.h"
#include "platform/pump.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "probe_form.h"
#include "win32_test_support.h"
// After windows.h (through the support header).
#include <commctrl.h>

namespace {

using namespace platform;
using win32_test::PumpUntil;
using win32_test::Win32Test;

// The probe's own lines here: a scroll bar whose minimum is above its maximum,
// and a picture box with a border.
class Probe : public probe::ProbeForm {
  public:
    Probe()
        : ProbeForm(R"layout(
vscroll  VscDown place=2100,1080,255,300 min=60 max=1 value=5
picture  PicMsg place=1900,1800,2100,450 border=1 backcolor=&HFFFFFF forecolor=&H8000000D font="ＭＳ Ｐゴシック",14.25,bold
)layout") {
        Get<Menu>(u"MnuEnd").OnClick([this] { ++menuClicks; });
    }
    VScrollBar& VscDown = Get<VScrollBar>(u"VscDown");
    int menuClicks = 0;
};

class BackendTest : public Win32Test {};

TEST_F(BackendTest, WindowAndControlsTakeTheirPlacesFromTwips) {
    Probe f;
    f.Show();
    HWND w = Native(f);
    ASSERT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(win32_test::TextOf(w), u"プローブ");
    RECT outer, client;
    GetWindowRect(w, &outer);
    GetClientRect(w, &client);
    // 15 twips a pixel at 96 dots per inch; the layout's size is the inner
    // one, frame, caption and menu bar lie outside it.
    EXPECT_EQ(client.right, 274);
    EXPECT_EQ(client.bottom, 200);
    EXPECT_EQ(client.bottom, f.InnerPixelHeight());
    const FrameInsets in = backend_->FrameOf(f);
    EXPECT_EQ(outer.right - outer.left, 274 + in.Left + in.Right);
    EXPECT_EQ(outer.bottom - outer.top, 200 + in.Top + in.Bottom);
    EXPECT_GT(in.Top, GetSystemMetrics(SM_CYCAPTION)) << "caption and menu bar";
    // A control in a frame sits at the frame's place plus its own.
    RECT r;
    GetWindowRect(Native(f.OptMode(1)), &r);
    MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 127 + 8);
    EXPECT_EQ(r.top, 40 + 36);
    EXPECT_EQ(r.right - r.left, 100);
    // The kinds that never change their own state.
    auto type = [&](const Control& c) { return GetWindowLongPtrW(Native(c), GWL_STYLE) & 0xF; };
    EXPECT_EQ(type(f.ChkWave), BS_CHECKBOX);
    EXPECT_EQ(type(f.OptMode(0)), BS_RADIOBUTTON);
    EXPECT_TRUE(GetWindowLongPtrW(Native(f.LblTime), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_EQ(GetWindowLongPtrW(Native(f.LblTime), GWL_STYLE) & SS_TYPEMASK, SS_CENTER);
    EXPECT_FALSE(GetWindowLongPtrW(w, GWL_STYLE) & WS_MAXIMIZEBOX);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), ResolveColor(sys_color::WindowBackground));
}

TEST_F(BackendTest, ClicksArePostedAndTheModelDecides) {
    Probe f;
    f.Show();
    HWND check = Native(f.ChkWave);
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    SendMessageW(check, BM_CLICK, 0, 0);
    // Nothing ran inside the window procedure, and the box kept its tick.
    EXPECT_EQ(f.waveClicks, 0);
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    ASSERT_TRUE(PumpUntil([&] { return f.waveClicks == 1; }));
    EXPECT_EQ(f.ChkWave.Value(), 0);
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);

    SendMessageW(Native(f.CmdGo), BM_CLICK, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return f.clicks >= 1; }));
    EXPECT_EQ(f.clicks, 1);

    SendMessageW(Native(f.OptMode(1)), BM_CLICK, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return f.OptMode(1).Value(); }));
    EXPECT_EQ(SendMessageW(Native(f.OptMode(0)), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(Native(f.OptMode(1)), BM_GETCHECK, 0, 0), BST_CHECKED);

    const UINT item = win32_test::MenuCommand(Native(f), u"終了(&X)");
    ASSERT_NE(item, 0u);
    PostMessageW(Native(f), WM_COMMAND, MAKEWPARAM(item, 0), 0);
    ASSERT_TRUE(PumpUntil([&] { return f.menuClicks == 1; }));

    // Typed text and a chosen entry reach the model.
    SetWindowTextW(Native(f.TxtUser), L"ゆで卵");
    ASSERT_TRUE(PumpUntil([&] { return f.TxtUser.Text() == u"ゆで卵"; }));
    SendMessageW(Native(f.CmbMenu), CB_SETCURSEL, 2, 0);
    SendMessageW(Native(f), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(Native(f.CmbMenu)));
    ASSERT_TRUE(PumpUntil([&] { return f.CmbMenu.ListIndex() == 2; }));
    EXPECT_EQ(f.CmbMenu.Text(), u"再起動");
}

// The pump hands the mouse to the form's tooltip window: resting over a
// control with a tip shows it, with the control as its tool.
TEST_F(BackendTest, TheMouseRestingOverAControlShowsItsTip) {
    Probe f;
    f.Show();
    HWND label = Native(f.LblTime);
    RECT r;
    GetWindowRect(label, &r);
    SetCursorPos((r.left + r.right) / 2 - 1, (r.top + r.bottom) / 2);
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dx = 1;
    move.mi.dwFlags = MOUSEEVENTF_MOVE;
    SendInput(1, &move, sizeof move);
    HWND tip = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        tip = nullptr;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND h, LPARAM out) {
                wchar_t cls[32];
                GetClassNameW(h, cls, 32);
                if (std::wcscmp(cls, TOOLTIPS_CLASSW) == 0 && IsWindowVisible(h))
                    *reinterpret_cast<HWND*>(out) = h;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&tip));
        return tip != nullptr;
    })) << "no tip showed";
    wchar_t text[64]{};
    TTTOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.lpszText = text;
    ASSERT_TRUE(SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
    EXPECT_EQ(reinterpret_cast<HWND>(ti.uId), label);
    EXPECT_STREQ(text, L"時刻");
}

// A paste through the clipboard: the edit control itself would keep only
// what comes before the first line break; the box and the model hold spaces.
TEST_F(BackendTest, APastedLineBreakBecomesASpaceWhereItLands) {
    Probe f;
    f.Show();
    HWND edit = Native(f.TxtUser);
    EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), TextBox::kSingleLineMaxLength);
    const auto paste = [&](const std::wstring& text) {
        ASSERT_TRUE(OpenClipboard(Native(f)));
        EmptyClipboard();
        const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
        HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, bytes);
        memcpy(GlobalLock(data), text.c_str(), bytes);
        GlobalUnlock(data);
        SetClipboardData(CF_UNICODETEXT, data);
        CloseClipboard();
        SendMessageW(edit, WM_PASTE, 0, 0);
    };
    struct Case {
        std::wstring pasted;
        std::u16string held;
    };
    const Case cases[] = {
        {L"太郎\r\nCountDwn: True\r\n", u"名太郎 CountDwn: True 前"},
        {L"a\rb", u"名a b前"},
        {L"a\nb", u"名a b前"},
    };
    for (const Case& c : cases) {
        f.TxtUser.SetText(u"名前");
        SendMessageW(edit, EM_SETSEL, 1, 1);
        paste(c.pasted);
        EXPECT_EQ(win32_test::TextOf(edit), c.held);
        ASSERT_TRUE(PumpUntil([&] { return f.TxtUser.Text() == c.held; }));
    }
    // Beyond what the box takes: cut, in the control and the model alike.
    f.TxtUser.SetText(u"");
    paste(std::wstring(TextBox::kSingleLineMaxLength + 10, L'あ'));
    ASSERT_TRUE(PumpUntil([&] { return !f.TxtUser.Text().empty(); }));
    EXPECT_EQ(f.TxtUser.Text().size(), static_cast<size_t>(TextBox::kSingleLineMaxLength));
    EXPECT_EQ(GetWindowTextLengthW(edit), TextBox::kSingleLineMaxLength);
}

TEST_F(BackendTest, ScrollBarsMoveOnlyAsTheModelSays) {
    Probe f;
    f.Show();
    auto pos = [&](const VScrollBar& b) {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_ALL;
        GetScrollInfo(Native(b), SB_CTL, &si);
        return si;
    };
    auto arrow = [&](const VScrollBar& b, int code) {
        SendMessageW(Native(f), WM_VSCROLL, code, reinterpret_cast<LPARAM>(Native(b)));
    };
    EXPECT_EQ(pos(f.VscM).nPos, 58);
    arrow(f.VscM, SB_LINEDOWN);
    EXPECT_EQ(pos(f.VscM).nPos, 58) << "not before the layer decides";
    ASSERT_TRUE(PumpUntil([&] { return f.VscM.Value() == 59; }));
    EXPECT_EQ(pos(f.VscM).nPos, 59);
    arrow(f.VscM, SB_LINEDOWN);  // stops at the end
    PumpUntil([] { return false; }, 50);
    EXPECT_EQ(f.VscM.Value(), 59);

    // Min above Max: 60 at the top; the bar is mirrored, the top arrow still
    // moves toward Min.
    const SCROLLINFO down = pos(f.VscDown);
    EXPECT_EQ(down.nMin, -60);
    EXPECT_EQ(down.nMax, -1);
    EXPECT_EQ(down.nPos, -5);
    arrow(f.VscDown, SB_LINEUP);
    ASSERT_TRUE(PumpUntil([&] { return f.VscDown.Value() != 5; }));
    EXPECT_EQ(f.VscDown.Value(), 6);
    EXPECT_EQ(pos(f.VscDown).nPos, -6);
}

TEST_F(BackendTest, MinimisedFromCodeAndRestoredByTheUserRunTheResizeHandler) {
    Probe f;
    f.Show();
    f.states.clear();
    f.SetWindowState(WinState::Minimized);
    EXPECT_TRUE(IsIconic(Native(f)));
    EXPECT_EQ(f.states, std::vector<WinState>{WinState::Minimized});
    // The user restores it (the taskbar sends the window menu's command).
    SendMessageW(Native(f), WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(PumpUntil([&] { return f.WindowState() == WinState::Normal; }));
    EXPECT_EQ(f.states, (std::vector<WinState>{WinState::Minimized, WinState::Normal}));
    EXPECT_FALSE(IsIconic(Native(f)));
}

TEST_F(BackendTest, DrawingModesAreExactOnScreen) {
    Probe f;
    f.Show();
    PictureBox& pic = f.PicMsg;
    pic.Cls();
    pic.SetForeColor(Rgb(0, 0, 0));
    pic.SetCurrentX(0);
    pic.SetCurrentY(0);
    pic.Print(u"できた");
    pic.SetDrawMode(draw_mode::NotXorPen);
    const double tw = pic.TextWidth(u"できた");
    pic.DrawBox(0, 0, tw, pic.TextHeight(u"できた"), Rgb(0, 0, 128));
    PumpUntil([] { return false; }, 200);
    HWND w = Native(pic);
    const win32_test::Pixels shot = win32_test::Capture(w);
    ASSERT_GT(shot.Width, 10);
    // not-XOR of navy over white is navy; over black, the inverse of navy.
    const int textW = static_cast<int>(tw / 15);
    int navy = 0, inverse = 0, other = 0;
    for (int y = 2; y < 2 + 10; ++y)
        for (int x = 2; x < 2 + textW; ++x) {
            const uint32_t p = shot.At(x, y);
            if (p == 0x000080)
                ++navy;
            else if (p == 0xFFFF7F)
                ++inverse;
            else
                ++other;
        }
    EXPECT_GT(navy, 0);
    EXPECT_GT(inverse, 0) << "the glyphs are inverted";
    EXPECT_EQ(other, 0) << "plain pixels: no smoothed edges";
    // Drawn twice, not-XOR gives the text back.
    pic.DrawBox(0, 0, tw, pic.TextHeight(u"できた"), Rgb(0, 0, 128));
    PumpUntil([] { return false; }, 200);
    const win32_test::Pixels again = win32_test::Capture(w);
    EXPECT_EQ(again.At(3 + textW, 4), 0xFFFFFFu);
}

TEST_F(BackendTest, AWakeUpIsNotTakenForTheDeadline) {
    Probe f;
    f.Show();
    // Messages that are no input of the layer's keep coming meanwhile.
    HWND bar = Native(f.VscM);
    const UINT_PTR timer = SetTimer(bar, 7, 30, nullptr);
    const double start = MonotonicSeconds();
    const bool input = WaitForEventOrFor(0.4);
    const double waited = MonotonicSeconds() - start;
    KillTimer(bar, timer);
    EXPECT_FALSE(input);
    EXPECT_GE(waited, 0.4);
    EXPECT_LT(waited, 0.45);
    // A short wait ends on time.
    const double t0 = MonotonicSeconds();
    WaitForEventOrUntilMonotonic(t0 + 0.05);
    EXPECT_LT(MonotonicSeconds() - (t0 + 0.05), 0.01);
}

TEST_F(BackendTest, ASetClockOrAResumeEndsTheWaitOnce) {
    Probe first, second;
    first.Show();
    second.Show();
    // The system sends both to every top-level window.
    const uint64_t resumes = ResumeCount();
    for (HWND w : {Native(first), Native(second)})
        SendMessageW(w, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
    EXPECT_EQ(ResumeCount(), resumes + 1);
    DoEvents();
    for (HWND w : {Native(first), Native(second)}) PostMessageW(w, WM_TIMECHANGE, 0, 0);
    const double start = MonotonicSeconds();
    EXPECT_TRUE(WaitForEventOrFor(5)) << "the loop looks at the clock again";
    EXPECT_LT(MonotonicSeconds() - start, 1);
}

// A window of another program that has the keyboard: a plain edit box.
class TypingWindow {
  public:
    TypingWindow() {
        frame_ = CreateWindowExW(0, L"STATIC", L"typing", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                                 300, 120, nullptr, nullptr, nullptr, nullptr);
        edit_ = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10,
                                260, 24, frame_, nullptr, nullptr, nullptr);
    }
    ~TypingWindow() { DestroyWindow(frame_); }
    TypingWindow(const TypingWindow&) = delete;
    TypingWindow& operator=(const TypingWindow&) = delete;
    HWND frame_ = nullptr, edit_ = nullptr;
};

void Type(const std::vector<WORD>& keys) {
    std::vector<INPUT> in;
    for (WORD k : keys)
        for (DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
            INPUT i{};
            i.type = INPUT_KEYBOARD;
            i.ki.wVk = k;
            i.ki.dwFlags = up;
            in.push_back(i);
        }
    SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

void ClickAt(POINT screen) {
    SetCursorPos(screen.x, screen.y);
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, in, sizeof(INPUT));
}

TEST_F(BackendTest, TheCountdownWindowComesUpOnTopWithoutTakingTheKeyboard) {
    TypingWindow other;
    SetForegroundWindow(other.frame_);
    SetFocus(other.edit_);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == other.edit_; }));

    Form f(u"FrmTimeMsg");
    int powerOff = 0, cancel = 0;
    f.Find(u"CmdSystemEnd").OnClick([&] { ++powerOff; });
    f.Find(u"CmdCancel").OnClick([&] { ++cancel; });
    // As the countdown window's load does.
    f.OnLoad([&] { gentoolcmd::SetWindow(f, -1); });
    f.Show();
    HWND window = Native(f);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(window) != FALSE; }));
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(GetForegroundWindow(), other.frame_);
    EXPECT_EQ(GetFocus(), other.edit_);

    // "y", a space and Enter typed meanwhile stay where the user types.
    Type({'Y', VK_SPACE, VK_RETURN});
    PumpUntil([] { return false; }, 300);
    wchar_t typed[16] = {};
    GetWindowTextW(other.edit_, typed, 16);
    EXPECT_STREQ(typed, L"y ");
    EXPECT_EQ(powerOff, 0);
    EXPECT_EQ(cancel, 0);

    // A click into the window (on its message) gives the keyboard to やめる.
    RECT r;
    GetWindowRect(Native(f.Find(u"PicTime")), &r);
    ClickAt({r.left + 5, r.top - 5});
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == window; }));
    EXPECT_EQ(GetFocus(), Native(f.Find(u"CmdCancel")));
    Type({VK_SPACE});
    PumpUntil([&] { return cancel > 0; }, 2000);
    EXPECT_EQ(cancel, 1);
    EXPECT_EQ(powerOff, 0);
}

}  // namespace
