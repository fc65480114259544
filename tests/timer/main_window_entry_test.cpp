// The main window through the headless backend: mode and time entry.
#include <gtest/gtest.h>

#include "timer/main_window_rig.h"

namespace timer::main_window_test {
namespace {

// Drives the mode buttons and scroll bars through the headless session and checks enabling,
// colours and captions after the inputs. The tests start from an empty program folder, so the
// first-start defaults hold and no watch is running when the inputs arrive. Rig's Perform expects
// the session to accept the input, so a click on a locked control fails the test by itself.
TEST(MainWindowEntry, AModeEnablesOnlyItsOwnRow) {
    Rig r;
    r.Run();
    const FrmMain& frm = r.frm;
    // Mode 0 is selected at start-up, so beginning with 1 makes each click a real change, and
    // ending on 0 locks the countdown row again.
    for (int16_t mode : {1, 2, 0}) {
        r.Perform(Action::Click(u"FrmMain.OptMode(" + Num(mode) + u")"));
        for (int16_t i : {0, 1}) {
            const bool on = i == mode;
            EXPECT_EQ(frm.LblTimeH(i).Enabled(), on);
            EXPECT_EQ(frm.LblTimeM(i).Enabled(), on);
            EXPECT_EQ(frm.VscH(i).Enabled(), on);
            EXPECT_EQ(frm.VscM(i).Enabled(), on);
            EXPECT_EQ(frm.LblTimeH(i).BackColor(), on ? WindowBackground : ButtonFace);
            EXPECT_EQ(frm.LblTimeM(i).BackColor(), on ? WindowBackground : ButtonFace);
        }
        const bool countdown = mode == 2;
        EXPECT_EQ(frm.LblTimeM(4).Enabled(), countdown);
        EXPECT_EQ(frm.LblTimeM(4).BackColor(), countdown ? WindowBackground : ButtonFace);
        EXPECT_EQ(frm.VscM(4).Enabled(), countdown);
        EXPECT_EQ(frm.ChkSaveSet.Enabled(), countdown);
        EXPECT_TRUE(frm.VscM(3).Enabled());
        EXPECT_TRUE(frm.LblTimeM(3).Enabled());
        if (countdown) r.Perform(Action::Click(u"FrmMain.ChkSaveSet"));
    }
    // Locked again, the box keeps the tick taken off it.
    EXPECT_EQ(frm.ChkSaveSet.Value(), 0);
}

TEST(MainWindowEntry, ScrollBarsShowTheirValueInTheLabels) {
    Rig r;
    r.Run();
    const FrmMain& frm = r.frm;
    r.Perform(Action::ScrollLine(u"FrmMain.VscH(0)", +1));  // at 23 already
    EXPECT_EQ(frm.LblTimeH(0).Caption(), u"23");
    r.Perform(Action::ScrollLine(u"FrmMain.VscH(0)", -1));
    EXPECT_EQ(frm.LblTimeH(0).Caption(), u"22");
    r.Perform(Action::ScrollTo(u"FrmMain.VscH(0)", 5));
    EXPECT_EQ(frm.LblTimeH(0).Caption(), u"5");
    r.Perform(Action::ScrollTo(u"FrmMain.VscM(0)", 7));
    EXPECT_EQ(frm.LblTimeM(0).Caption(), u"7");
    // The lead time starts at 5 minutes, so one line down gives 4.
    r.Perform(Action::ScrollLine(u"FrmMain.VscM(3)", -1));
    EXPECT_EQ(frm.LblTimeM(3).Caption(), u"4");
    r.Perform(Action::Click(u"FrmMain.OptMode(2)"));
    r.Perform(Action::ScrollTo(u"FrmMain.VscM(4)", 1));
    // The countdown length stops at 1 and never reaches 0 minutes.
    r.Perform(Action::ScrollLine(u"FrmMain.VscM(4)", -1));
    EXPECT_EQ(frm.LblTimeM(4).Caption(), u"1");
    // The watch writes the hour with two digits.
    r.Perform(Action::Click(u"FrmMain.OptMode(0)"));
    // Queued ahead of the start click, so the restore is already waiting when the watch begins.
    r.s.After(1, Action::Restore(u"FrmMain"));
    r.Perform(Action::Click(u"FrmMain.CmdStart"));
    EXPECT_EQ(frm.TargetTime, u"05:07:00");
    EXPECT_TRUE(r.CaptionSeen(u"お目覚め - 05:07"));
}

}  // namespace
}  // namespace timer::main_window_test
