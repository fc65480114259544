// The main window through the headless backend: the Windows functions, and
// errors that end the program.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "gentoolcmd/gentoolcmd.h"
#include "platform/services.h"
#include "timer/main_window/program_top.h"
#include "timer/main_window_rig.h"

namespace timer::main_window_test {
namespace {

// The check box locks and unlocks the list and the button together. Neither ticking nor unticking
// it may request an exit.
TEST(MainWindowWindows, TheRowUnlocksWithItsBox) {
    Rig r;
    r.Run();
    const FrmMain& frm = r.frm;
    // Perform reports false because the button is still disabled, so a click cannot reach it
    // before the box is ticked.
    EXPECT_FALSE(r.s.Perform(Action::Click(u"FrmMain.CmdExitWin")));
    r.Perform(Action::Click(u"FrmMain.ChkWin"));
    EXPECT_TRUE(frm.CmbMenu.Enabled());
    EXPECT_EQ(frm.CmbMenu.BackColor(), WindowBackground);
    EXPECT_TRUE(frm.CmdExitWin.Enabled());
    // Chooses an entry before locking the row, to show further down that the lock keeps the
    // choice.
    r.Perform(Action::SelectItem(u"FrmMain.CmbMenu", 2));
    r.Perform(Action::Click(u"FrmMain.ChkWin"));
    EXPECT_FALSE(frm.CmbMenu.Enabled());
    EXPECT_EQ(frm.CmbMenu.BackColor(), ButtonFace);
    EXPECT_FALSE(frm.CmdExitWin.Enabled());
    EXPECT_EQ(frm.CmbMenu.ListIndex(), 2);
    EXPECT_TRUE(r.s.ExitRequests().empty());
}

// Every row ends the program, even the one whose exit is refused; that one differs only by its
// single message box. A refused exit in the watch, by contrast, is tried again.
TEST(MainWindowWindows, RunningAnEntryRequestsItsExitWritesAndEnds) {
    struct Case {
        int32_t index, flags;
        bool accepted;
    };
    // Entry, flags and acceptance: entries 0, 1 and 2 ask with flags 1, 0 and 2. The last row
    // repeats entry 1 with the exit refused.
    const Case cases[] = {{0, 1, true}, {1, 0, true}, {2, 2, true}, {1, 0, false}};
    for (const Case& c : cases) {
        Rig r;
        r.s.SetExitAccepted(c.accepted);
        // The tick has to come first, since the list and the button are disabled until then.
        r.s.After(1, Action::Click(u"FrmMain.ChkWin"));
        r.s.After(2, Action::SelectItem(u"FrmMain.CmbMenu", c.index));
        r.s.After(3, Action::Click(u"FrmMain.CmdExitWin"));
        r.Run();
        EXPECT_TRUE(r.s.Ended());
        ASSERT_EQ(r.s.ExitRequests().size(), 1u);
        EXPECT_EQ(r.s.ExitRequests()[0].Flags, c.flags);
        EXPECT_EQ(r.s.MessageBoxes().size(), c.accepted ? 0u : 1u);
        EXPECT_TRUE(r.folder.Exists(kIni)) << "entry " << c.index;
    }
}

// An error that no handler caught, whether raised at the top of the event
// loop or nested in a watch: the program ends with an error box that says
// what it was, with status 1, and leaves the settings file as it was.
TEST(MainWindowFailure, AnEscapedErrorIsToldAndEndsTheProgramWithoutSaving) {
    struct Case {
        const char* what;
        bool inWatch;
        std::function<void()> raise;
        std::u16string told;
    };
    const Case cases[] = {
        {"a library error while idle", false, [] { throw std::runtime_error("disk on fire"); },
         u"disk on fire"},
        {"a module error inside the watch", true,
         [] { throw gentoolcmd::Error(gentoolcmd::ErrorKind::Overflow); },
         u"実行時エラー '6':\r\nOverflow"},
        {"no memory", false, [] { throw std::bad_alloc(); }, u"メモリが不足しています。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig r;
        Saved saved;
        // Without the automatic start the program stays idle, so a row enters the watch only
        // through the click scripted for it.
        saved.Start = 0;
        r.WriteSettings(saved.Text());
        // Leaves an unsaved change in the window. If the failure path did save, the file would
        // differ and the comparison at the end would catch it.
        r.s.At(u"12:00:10", Action::TypeText(u"FrmMain.TxtUser", u"changed"));
        if (c.inWatch) r.s.At(u"12:00:20", Action::Click(u"FrmMain.CmdStart"));
        // Pressing start writes the settings itself, so for the watch row the earlier content
        // proves nothing. There only the bytes read just before the error count.
        const std::string before = c.inWatch ? "" : r.folder.ReadBytes(kIni);
        std::string atFailure;
        // The lambda holds references to locals of this loop pass, which stay alive because
        // RunTimer returns within the same pass.
        r.s.At(u"12:00:30", Action::Call([&] {
                   atFailure = r.folder.ReadBytes(kIni);
                   c.raise();
               }));
        r.s.At(u"12:00:40", Action::Click(u"FrmMain.CmdEnd"));  // never comes
        EXPECT_EQ(RunTimer(r.frm), 1);
        EXPECT_TRUE(r.s.Ended());
        EXPECT_FALSE(r.frm.Loaded());
        ASSERT_FALSE(r.s.MessageBoxes().empty());
        const auto& box = r.s.MessageBoxes().back();
        EXPECT_EQ(box.At.Clock, u"12:00:30");
        EXPECT_EQ(box.Style, platform::vb::Critical);
        EXPECT_EQ(box.Title, u"Yudetama Timer");
        // Searches for the text rather than comparing it, since the box may say more than the
        // error's own words.
        EXPECT_NE(box.Text.find(c.told), std::u16string::npos);
        EXPECT_EQ(r.folder.ReadBytes(kIni), atFailure);
        if (!c.inWatch) {
            EXPECT_EQ(atFailure, before);
        }
    }
}

// The counterpart to the failures above: an ordinary end returns 0 and leaves a settings file
// behind.
TEST(MainWindowFailure, TheNormalEndGivesStatusZero) {
    Rig r;
    r.s.At(u"12:01:00", Action::Click(u"FrmMain.CmdEnd"));
    EXPECT_EQ(RunTimer(r.frm), 0);
    EXPECT_TRUE(r.folder.Exists(kIni));
}

}  // namespace
}  // namespace timer::main_window_test
