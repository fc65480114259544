// The timer's windows from the keyboard alone on the Win32 backend: key
// messages go through the real message loop and the dialog manager, as
// typed keys do; and what a screen reader reads of the pictures.
#include <functional>
#include <string>
#include <vector>

#include "gentoolcmd/gentoolcmd.h"
#include "timer/main_window/frm_main.h"
#include "timer/version_window/frm_about.h"
#include "win32_test_support.h"

namespace {

using namespace platform;
using win32_test::PumpUntil;
using win32_test::Utf8;
using win32_test::Win32Test;

// WithVersionWindow fills these two just before a call that returns only once the version window
// has closed. The test's steps therefore have to come from a timer message that the modal loop
// itself dispatches.
std::function<void()> g_inModal;
UINT_PTR g_modalTimer = 0;

// Ticks until a modal form is up, then acts once. The timer is killed and the action moved out
// before it runs, because the action pumps messages itself and a further tick would otherwise
// start it again from inside.
void CALLBACK ModalTick(HWND, UINT, UINT_PTR, DWORD) {
    if (!ModalForm()) return;
    KillTimer(nullptr, g_modalTimer);
    auto act = std::move(g_inModal);
    g_inModal = nullptr;
    if (act) act();
}

class KeyboardTest : public Win32Test {
  protected:
    void SetUp() override {
        Win32Test::SetUp();
        frm_ = std::make_unique<timer::FrmMain>();
        frm_->Show();
        // Key sends to whatever has the focus, so no test may begin before the form is the active
        // window.
        ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == Native(*frm_); }));
    }
    void TearDown() override {
        // The form goes first, while what the base fixture set up is still there for it.
        frm_.reset();
        Win32Test::TearDown();
    }
    // The control of `form` whose window has the focus ("" when none).
    std::u16string FocusedIn(const Form& form) const {
        // A control without a window gives null, and so does GetFocus when nothing has the focus.
        // Without the first check the two nulls would match and name the wrong control.
        for (const auto& c : form.Controls())
            if (Native(*c) && Native(*c) == GetFocus()) return c->FullName();
        return u"";
    }
    std::u16string Focused() const { return FocusedIn(*frm_); }
    void Focus(const Control& c) {
        // The assertion ends only this helper, not the test that calls it.
        SetFocus(Native(c));
        ASSERT_EQ(GetFocus(), Native(c));
    }
    // A key as the keyboard sends it, to the focused window; Shift and Ctrl
    // held as the key state says.
    void Key(WORD vk, bool shift = false, bool ctrl = false) {
        // Posted key messages do not change the thread's key state, so Shift and Ctrl are written
        // into it by hand. They must stay set until the pump below has handled the keys, and are
        // released afterwards so that the next key starts without them.
        BYTE state[256];
        GetKeyboardState(state);
        state[VK_SHIFT] = shift ? 0x80 : 0;
        state[VK_CONTROL] = ctrl ? 0x80 : 0;
        SetKeyboardState(state);
        HWND to = GetFocus();
        // The 1 is the repeat count; bits 30 and 31 of the second message say that the key was
        // down and is now going up. Both go to the window that had the focus at the start, even
        // when the first one moves the focus.
        PostMessageW(to, WM_KEYDOWN, vk, 1);
        PostMessageW(to, WM_KEYUP, vk, 1 | (1u << 30) | (1u << 31));
        PumpUntil([] { return !InputPending() && !GetQueueStatus(QS_ALLINPUT); }, 500);
        state[VK_SHIFT] = state[VK_CONTROL] = 0;
        SetKeyboardState(state);
    }
    // Opens the version window as its menu item does, runs `act` once it is
    // up, and returns when it has closed (its button closes it, with a
    // failure, should `act` not).
    void WithVersionWindow(const std::function<void(timer::FrmAbout&)>& act) {
        // The action is captured by copy, as it runs later from the timer. After it comes a wait
        // for the window to close, so a slow close is not taken for a failure; the click at the
        // end keeps a failed test from hanging in the modal loop.
        g_inModal = [this, act] {
            PumpUntil([] { return false; }, 100);  // its first paint and focus
            act(frm_->About());
            PumpUntil([this] { return !frm_->About().Loaded(); }, 3000);
            if (frm_->About().Loaded()) {
                ADD_FAILURE() << "the version window stayed open";
                UserInput::Click(frm_->About().CmdEnd);
            }
        };
        // Set before the click handler, which blocks while the window is open. A timer without a
        // window gets its number from the system, and ModalTick needs that number to kill it.
        g_modalTimer = SetTimer(nullptr, 0, 20, ModalTick);
        frm_->MnuVersion_Click();
    }
    std::unique_ptr<timer::FrmMain> frm_;
};

TEST_F(KeyboardTest, TabVisitsTheSeenTabStopsInLayoutOrderFromTheFirst) {
    EXPECT_EQ(Focused(), u"TxtUser") << "the window opens with the focus on its first stop";
    // There are 17 entries for 17 presses: the walk starts on TxtUser and the last Tab must come
    // round to it. An option group appears once, by one button.
    const std::vector<std::u16string> expected = {
        u"OptMode(0)", u"VscH(0)",     u"VscM(0)", u"ChkCountDown", u"VscM(3)",  u"ChkStart",
        u"ChkWave",    u"CmdTest",     u"CmdWave", u"ChkWin",       u"CmdStart", u"CmdOmake",
        u"CmdEnd",     u"OptTimer(0)", u"VscM(2)", u"CmdGo",        u"TxtUser"};
    std::vector<std::u16string> visited;
    for (size_t i = 0; i < expected.size(); ++i) {
        Key(VK_TAB);
        visited.push_back(Focused());
    }
    EXPECT_EQ(visited, expected);
    Key(VK_TAB, true);
    EXPECT_EQ(Focused(), u"CmdGo") << "Shift+Tab goes back";

    // Folded away, the noodle panel is hidden and passed over.
    frm_->SetHeight(6255);
    // CmdGo still had the focus from the Shift+Tab above when the window was folded.
    EXPECT_NE(Focused(), u"CmdGo") << "the focus left what is hidden";
    for (const Control* c :
         {static_cast<Control*>(&frm_->OptTimer(0)), static_cast<Control*>(&frm_->CmdGo),
          static_cast<Control*>(&frm_->PicTime)})
        EXPECT_FALSE(IsWindowVisible(Native(*c))) << Utf8(c->FullName());
    // CmdEnd is the last stop above the panel, so one Tab must skip OptTimer(0), VscM(2) and CmdGo
    // and wrap to the start.
    Focus(frm_->CmdEnd);
    Key(VK_TAB);
    EXPECT_EQ(Focused(), u"TxtUser");
    EXPECT_FALSE(UserInput::Click(frm_->CmdGo));
}

TEST_F(KeyboardTest, ArrowsMoveAndSelectInAnOptionGroupThatIsOneTabStop) {
    Focus(frm_->OptMode(0));
    Key(VK_DOWN);
    EXPECT_EQ(Focused(), u"OptMode(1)");
    EXPECT_TRUE(frm_->OptMode(1).Value()) << "moving selects";
    EXPECT_TRUE(frm_->VscH(1).Enabled()) << "through the click handler";
    // From OptMode(1), Right goes to OptMode(2) and Down wraps to OptMode(0); Up then wraps back
    // to OptMode(2). Right moves the same way as Down.
    Key(VK_RIGHT);
    Key(VK_DOWN);
    EXPECT_EQ(Focused(), u"OptMode(0)") << "round the end";
    Key(VK_UP);
    EXPECT_EQ(Focused(), u"OptMode(2)");
    EXPECT_TRUE(frm_->OptMode(2).Value());

    Focus(frm_->TxtUser);
    Key(VK_TAB);
    EXPECT_EQ(Focused(), u"OptMode(2)") << "Tab comes in at the selected button";
    Key(VK_TAB);
    // The stop after the group follows the mode: VscH(0) with the first button chosen, VscM(4)
    // with the third.
    EXPECT_EQ(Focused(), u"VscM(4)");

    frm_->OptMode(2).SetValue(false);  // no mode, as a settings file can say
    Focus(frm_->TxtUser);
    Key(VK_TAB);
    EXPECT_EQ(Focused(), u"OptMode(0)") << "reached all the same";
}

TEST_F(KeyboardTest, AFocusedScrollBarShowsAFocusMark) {
    HWND bar = Native(frm_->VscM(3));
    // Forces a fresh paint and lets it settle, so that two shots differ by the focus and not by a
    // paint still pending.
    auto shot = [&] {
        RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        PumpUntil([] { return false; }, 50);
        return win32_test::Capture(bar).Data;
    };
    Focus(frm_->ChkStart);
    const auto without = shot();
    Focus(frm_->VscM(3));
    const auto with = shot();
    EXPECT_NE(with, without);
}

TEST_F(KeyboardTest, TheVersionWindowOpensOnItsButtonAndTabLeavesTheHistory) {
    std::u16string first;
    std::vector<std::u16string> visited;
    WithVersionWindow([&](timer::FrmAbout& about) {
        // Results are only collected while the window is open and are checked after it has closed.
        first = FocusedIn(about);
        Key(VK_TAB);
        visited.push_back(FocusedIn(about));
        Key(VK_TAB);
        visited.push_back(FocusedIn(about));
        Key(VK_TAB, true);
        visited.push_back(FocusedIn(about));
        // Ctrl+Tab must leave the text as plain Tab does. The whole walk is CmdEnd, Text, CmdEnd,
        // back to Text, then CmdEnd again.
        Key(VK_TAB, false, true);
        visited.push_back(FocusedIn(about));
        Key(VK_ESCAPE);
    });
    EXPECT_EQ(first, u"CmdEnd");
    EXPECT_EQ(visited, (std::vector<std::u16string>{u"Text", u"CmdEnd", u"Text", u"CmdEnd"}));
}

TEST_F(KeyboardTest, TheVersionWindowClosesByEnterEscAltF4AndTheCloseRequest) {
    struct Case {
        const char* how;
        std::function<void(timer::FrmAbout&)> act;
    };
    // The window opens on its button, where Enter would simply press it. Starting from the text
    // shows that the keys work for the whole window.
    auto fromText = [this](timer::FrmAbout& about) { Focus(about.Text); };
    const std::vector<Case> cases = {
        {"Enter",
         [&](timer::FrmAbout& a) {
             fromText(a);
             Key(VK_RETURN);
         }},
        {"Esc",
         [&](timer::FrmAbout& a) {
             fromText(a);
             Key(VK_ESCAPE);
         }},
        {"Alt+F4",
         [&](timer::FrmAbout& a) {
             // Bit 29 says that Alt is held. The message goes to the form itself, whose default
             // handling turns it into a close.
             PostMessageW(Native(a), WM_SYSKEYDOWN, VK_F4, 1 | (1u << 29));
         }},
        {"the close request", [&](timer::FrmAbout& a) { PostMessageW(Native(a), WM_CLOSE, 0, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        WithVersionWindow(c.act);
        EXPECT_FALSE(frm_->About().Loaded());
    }
}

TEST_F(KeyboardTest, PicturesReadAsTheirDrawnTextAndTheVersionWindowDrawsItsLine) {
    frm_->PicTime.SetBackColor(sys_color::WindowBackground);
    gentoolcmd::PrintMsg3D(frm_->PicTime, 0, u"00:02:59");
    EXPECT_EQ(win32_test::TextOf(Native(frm_->PicTime)), u"00:02:59");
    gentoolcmd::ProgressBar(frm_->PicMsg, 180, 60, u"まだまだ。");
    EXPECT_EQ(win32_test::TextOf(Native(frm_->PicMsg)), u"まだまだ。");
    // Setting the background colour wipes the picture, and the text it reads as must go with it.
    frm_->PicTime.SetBackColor(sys_color::ButtonFace);
    EXPECT_EQ(win32_test::TextOf(Native(frm_->PicTime)), u"") << "cleared";

    int lineInk = 0;
    std::u16string name;
    WithVersionWindow([&](timer::FrmAbout& about) {
        name = win32_test::TextOf(Native(about.Pic));
        HWND w = Native(about);
        RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpUntil([] { return false; }, 100);
        const win32_test::Pixels shot = win32_test::Capture(w);
        // Line1 runs across the frame at 2880 twips (192 pixels) down.
        const int y = about.Line1.Y1() / 15;
        // The background is sampled four pixels above the line, in the middle. The row tested is
        // one pixel high, y to y + 1, and leaves out 20 pixels at each side to keep clear of the
        // frame.
        const uint32_t back = shot.At(shot.Width / 2, y - 4);
        const RECT row{20, y, shot.Width - 20, y + 1};
        lineInk = win32_test::InkPixels(shot, row, back);
        UserInput::Click(about.CmdEnd);
    });
    EXPECT_EQ(name, u"YudetamaTimer");
    EXPECT_GT(lineInk, 300) << "Line1 shows inside the frame";
}

}  // namespace

namespace {

TEST_F(KeyboardTest, ASecondCopyMakesTheMainWindowFlashWithoutTakingTheFocus) {
    std::vector<std::u16string> asked;
    // The trace writes into a local of this test, so it is taken off again before the end.
    backend_->SetTrace(
        [&](std::string_view event, std::u16string_view subject, std::u16string_view) {
            if (event == "attention") asked.emplace_back(subject);
        });
    // Another window is in use, as while the timer watches.
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                 200, 100, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(other);
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == other; }));
    // The process id keeps the claim apart from other runs: process 1234 claims YtAttention-1234
    // and listens for YtAttention-1234.Attention. A registered message has the same number for the
    // same name throughout the session, so the name is all that two copies share.
    const std::string pid = std::to_string(GetCurrentProcessId());
    const std::u16string id = u"YtAttention-" + std::u16string(pid.begin(), pid.end());
    const std::u16string message = id + u".Attention";
    ASSERT_TRUE(AcquireSingleInstance(id));
    // What a second copy does when it finds the claim taken.
    PostMessageW(HWND_BROADCAST,
                 RegisterWindowMessageW(std::wstring(message.begin(), message.end()).c_str()), 0,
                 0);
    EXPECT_TRUE(PumpUntil([&] { return !asked.empty(); }));
    EXPECT_EQ(asked, std::vector<std::u16string>{u"FrmMain"});
    EXPECT_EQ(GetForegroundWindow(), other) << "it takes nothing from the window in use";
    backend_->SetTrace({});
    DestroyWindow(other);
}

}  // namespace
