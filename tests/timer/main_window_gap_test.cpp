// The main window through the headless backend: the watch across the
// computer's sleep and clock changes.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/services.h"
#include "timer/countdown_window/frm_time_msg.h"
#include "timer/drawn_texts.h"
#include "timer/main_window_rig.h"

namespace timer::main_window_test {
namespace {

// Runs a watch, makes time jump in the middle of it and checks what becomes of the power-off, the
// alarm and the countdown window. The settings are written before Run, which reads them and, with
// Start at 1, begins the watch, and the jump is queued at a clock time that falls inside it. A
// power-off already passed ends the watch with the message below, a missed alarm rings late, and a
// target still ahead is kept. The last two tests read the session's power requests instead.
constexpr char16_t kMissedText[] =
    u"ＰＣがスリープしている間か時計が変更されたときに、設定時刻が過ぎてしまいました。"
    u"電源は落とさずに、監視を中断します。";

// How time jumps: the computer sleeps and resumes, or someone sets the clock.
enum class Gap { Sleep, ClockSet };

// The action keeps a reference to the session, which must therefore outlive the run. Seconds may
// be negative for a clock set back, but not for a sleep.
Action Jump(platform::headless::Session& s, Gap gap, double seconds) {
    return Action::Call([&s, gap, seconds] {
        if (gap == Gap::Sleep) {
            s.SleepAndResume(seconds);
        } else {
            s.JumpClock(seconds);
        }
    });
}

// A power-off whose time was jumped over must not happen late: the watch stops, the window comes
// back and one message tells why. The same rows run for a sleep and for a changed clock, since
// both are expected to end alike.
TEST(MainWindowGap, ASleepOrClockChangePastThePowerOffEndsTheWatchInstead) {
    struct Case {
        int mode, countdown, notice;
        const char16_t *start, *jumpAt;
        double seconds;
        bool windowUp;  // the countdown window counted when the gap came
        const char16_t* caption;
    };
    // In the first row 22:30:00 plus an hour is 23:30:00, past the 23:00 target. The fourth lands
    // on 10:10:50, still inside minute 10:10, and the fifth on 10:11:20, just beyond it. The last
    // lands on 22:40:00 of the next day, which as a time of day is before 23:00, so comparing
    // times of day alone would not notice the miss.
    const Case cases[] = {
        {1, 5, 0, u"22:00:00", u"22:30:00", 3600, false, u"おやすみ - 23:00 - 中断中"},
        {1, 5, 1, u"22:00:00", u"22:30:00", 3600, false, u"おやすみ - 23:00 - 中断中"},
        {1, 5, 1, u"22:00:00", u"22:57:00", 600, true, u"おやすみ - 23:00 - 中断中"},
        // A countdown window's end passed, though the clock is still in the
        // target minute.
        {2, 10, 1, u"10:00:30", u"10:08:00", 170, true, u"ｶｳﾝﾄﾀﾞｳﾝ - 10:10 - 中断中"},
        {2, 10, 0, u"10:00:30", u"10:08:00", 200, false, u"ｶｳﾝﾄﾀﾞｳﾝ - 10:10 - 中断中"},
        // Longer than a day: the next day's target minute was missed too.
        {1, 5, 0, u"22:00:00", u"22:30:00", 86400 + 600, false, u"おやすみ - 23:00 - 中断中"},
    };
    for (const Case& c : cases) {
        for (Gap gap : {Gap::Sleep, Gap::ClockSet}) {
            Saved setup;
            setup.Mode = c.mode;
            setup.CountDown = c.countdown;
            setup.Notice = c.notice;
            SetUpRig r(setup, c.start);
            // Must be queued before Run, because the watch begins and ends inside that call.
            r.s.At(c.jumpAt, Jump(r.s, gap, c.seconds));
            r.Run();
            const std::string where =
                std::string(c.jumpAt, c.jumpAt + 8) + (gap == Gap::Sleep ? " sleep" : " clock set");
            EXPECT_TRUE(r.s.ExitRequests().empty()) << where;
            EXPECT_FALSE(r.s.Ended()) << where;
            EXPECT_EQ(r.frm.WindowState(), WinState::Normal) << where;
            EXPECT_EQ(r.frm.Caption(), c.caption) << where;
            // With a lead of 5 minutes the window opens at 22:55. A jump from 22:30 to 23:30 leaps
            // over that moment, so no window appears even though the notice is on.
            EXPECT_EQ(r.NoticesShown().size(), c.windowUp ? 1u : 0u) << where;
            EXPECT_FALSE(r.frm.TimeMsg().Loaded()) << where;
            ASSERT_EQ(r.s.MessageBoxes().size(), 1u) << where;
            const auto& told = r.s.MessageBoxes()[0];
            EXPECT_EQ(told.Text, kMissedText) << where;
            EXPECT_EQ(told.Title, u"Yudetama Timer") << where;
            EXPECT_EQ(told.Style, platform::vb::Information) << where;
            // Told at once, on the restored window, no longer kept awake.
            EXPECT_EQ(told.At.Elapsed, r.s.WindowEvents().back().At.Elapsed) << where;
            EXPECT_FALSE(r.s.KeptAwake()) << where;
            EXPECT_FALSE(r.frm.NoticeShownFlag) << where;
        }
    }
}

// A missed alarm, unlike a missed power-off, is still carried out. The jump from 06:30 lands on
// 09:30, past the 07:00 target, and the alarm, its box and the question about ending follow at
// that new time.
TEST(MainWindowGap, AMissedWakeUpRingsAtOnceAndAsksAsUsual) {
    for (Gap gap : {Gap::Sleep, Gap::ClockSet}) {
        Saved setup;
        setup.WakeH = 7;
        SetUpRig r(setup, u"06:00:00");
        r.s.At(u"06:30:00", Jump(r.s, gap, 3 * 3600));
        // The answer has to be in place before the run. Yes leads to the single exit request
        // checked below, at 09:30:00 because answering takes no time here.
        r.s.OnMessageBox(u"終了確認", platform::vb::Yes);
        r.Run();
        EXPECT_EQ(r.BoxTitles(), (std::vector<std::u16string>{u"お目覚めタイマー", u"終了確認"}));
        EXPECT_EQ(r.s.MessageBoxes()[0].At.Clock, u"09:30:00");
        ASSERT_EQ(r.s.Sounds().size(), 2u);
        EXPECT_EQ(r.s.Sounds()[0].Flags,
                  platform::snd::Async | platform::snd::NoDefault | platform::snd::Loop);
        ASSERT_EQ(r.s.ExitRequests().size(), 1u);
        EXPECT_EQ(r.s.ExitRequests()[0].At.Clock, u"09:30:00");
    }
}

// As long as the target is still ahead, or its minute is the current one, the power-off comes when
// the clock gets there and no message is shown.
TEST(MainWindowGap, AGapThatDoesNotPassTheTargetChangesNothing) {
    struct Case {
        int mode, notice;
        const char16_t* start;
        const char16_t* jumpAt;
        double seconds;
        std::vector<std::u16string> notices;
        const char16_t* exitAt;
    };
    // The second row goes from 22:10:00 by 3030 seconds to 23:00:30, inside the target minute, so
    // the exit comes at that second. The third goes from 22:50 to 22:58, past the 22:55 notice, so
    // the window opens at 22:58 with two minutes left. The last falls back from 10:03 to 09:53 and
    // still ends at 10:05.
    const Case cases[] = {
        {1, 0, u"22:00:00", u"22:10:00", 1800, {}, u"23:00:00"},
        // Into the target minute: the power-off comes as the minute is seen.
        {1, 0, u"22:00:00", u"22:10:00", 3000 + 30, {}, u"23:00:30"},
        // Past the notice time: the window opens at once with less left.
        {1, 1, u"22:00:00", u"22:50:00", 480, {u"22:58:00"}, u"23:00:00"},
        // While the window counts: it counts on from the new clock.
        {1, 1, u"22:00:00", u"22:56:00", 120, {u"22:55:00"}, u"23:00:00"},
        // Set back: the target comes again on the clock.
        {1, 0, u"22:00:00", u"22:50:00", -3600, {}, u"23:00:00"},
        {1, 1, u"22:00:00", u"22:57:00", -3600, {u"22:55:00"}, u"23:00:00"},
        {2, 0, u"10:00:30", u"10:03:00", -600, {}, u"10:05:00"},
    };
    for (const Case& c : cases) {
        for (Gap gap : {Gap::Sleep, Gap::ClockSet}) {
            // A sleep can only move time forward, so the rows that go back are run as a changed
            // clock alone.
            if (gap == Gap::Sleep && c.seconds < 0) continue;
            Saved setup;
            setup.Mode = c.mode;
            setup.Notice = c.notice;
            SetUpRig r(setup, c.start);
            r.s.At(c.jumpAt, Jump(r.s, gap, c.seconds));
            r.Run();
            const std::string where = std::string(c.jumpAt, c.jumpAt + 8) + " " +
                                      std::to_string(c.seconds) +
                                      (gap == Gap::Sleep ? " sleep" : " clock set");
            // When the clock goes back from 22:57 to 21:57 it passes 22:55 a second time. The
            // single entry proves that the window stayed up and was not shown again.
            EXPECT_EQ(r.NoticesShown(), c.notices) << where;
            EXPECT_TRUE(r.s.MessageBoxes().empty()) << where;
            ASSERT_EQ(r.s.ExitRequests().size(), 1u) << where;
            EXPECT_EQ(r.s.ExitRequests()[0].At.Clock, c.exitAt) << where;
            // These are the rows where the window was already counting when the clock moved. From
            // 21:57:00 there are 01:03:00 left to 23:00, a text that a plain five-minute count
            // could not have drawn.
            if (c.notices.size() == 1 && c.notices[0] == u"22:55:00") {
                const auto shown = test::TextsDrawn(r.s, r.frm.TimeMsg().PicTime);
                EXPECT_EQ(shown.back(), u"00:00:00") << where;
                // Each second of the new clock shows once, up to the end.
                const std::u16string after = c.seconds > 0 ? u"00:01:59" : u"01:03:00";
                EXPECT_NE(std::find(shown.begin(), shown.end(), after), shown.end()) << where;
            }
        }
    }
}

TEST(MainWindowGap, TheComputerIsKeptAwakeWhileSomethingIsTimed) {
    // Each state: when the request is taken and released.
    using Times = std::vector<std::pair<std::string, std::u16string>>;
    // The list of power requests also holds wake timer entries, so these are left out and the
    // remaining pairs show just when the hold was taken and released.
    const auto requests = [](const Rig& r) {
        Times out;
        for (const auto& p : r.s.PowerRequests())
            if (p.What == "awake" || p.What == "idle") out.emplace_back(p.What, p.At.Clock);
        return out;
    };
    {
        SCOPED_TRACE("watching, restored");
        Saved setup;
        setup.Mode = 1;
        SetUpRig r(setup, u"22:00:00");
        r.s.At(u"22:30:00", Action::Restore(u"FrmMain"));
        r.Run();
        EXPECT_EQ(requests(r), (Times{{"awake", u"22:00:00"}, {"idle", u"22:30:00"}}));
    }
    {
        SCOPED_TRACE("the countdown window, cancelled");
        Saved setup;
        setup.Mode = 1;
        // One minute before the window opens at 22:55, so the hold is taken by the watch and must
        // last through the change to the countdown.
        SetUpRig r(setup, u"22:54:00");
        r.s.At(u"22:57:00", Action::Click(u"FrmTimeMsg.CmdCancel"));
        r.Run();
        EXPECT_EQ(requests(r), (Times{{"awake", u"22:54:00"}, {"idle", u"22:57:00"}}));
        EXPECT_EQ(r.s.MessageBoxes().at(0).At.Clock, u"22:57:00");
    }
    {
        SCOPED_TRACE("the countdown window, restored while it counts, to the power-off");
        Saved setup;
        setup.Mode = 1;
        SetUpRig r(setup, u"22:54:00");
        // The program stays alive after the power-off request, so the release at 23:00:00 cannot
        // come from the program ending.
        r.s.SetExitEndsProgram(false);
        // Restoring ends a plain watch, but not one whose countdown window is up: there is no
        // release at 22:56.
        r.s.At(u"22:56:00", Action::Restore(u"FrmMain"));
        r.Run();
        EXPECT_EQ(requests(r), (Times{{"awake", u"22:54:00"}, {"idle", u"23:00:00"}}));
    }
    {
        SCOPED_TRACE("closing the frame while watching");
        Saved setup;
        setup.Mode = 1;
        SetUpRig r(setup, u"22:00:00");
        r.s.At(u"22:10:00", Action::Close(u"FrmMain"));
        r.Run();
        EXPECT_TRUE(r.s.Ended());
        EXPECT_EQ(requests(r), (Times{{"awake", u"22:00:00"}, {"idle", u"22:10:00"}}));
    }
    {
        SCOPED_TRACE("a noodle run, completed and cancelled");
        Saved setup;
        // With Start at 0 no watch begins by itself, so the entries below belong to the noodle
        // runs.
        setup.Start = 0;
        SetUpRig r(setup, u"12:00:00");
        r.s.At(u"12:00:01", Action::Click(u"FrmMain.CmdOmake"));  // the panel shows
        r.s.At(u"12:00:01", Action::Click(u"FrmMain.CmdGo"));
        // The first run lasts three minutes, from 12:00:01 to 12:03:01, and is over by now, so
        // this click starts a second run. The click at 12:11:00 falls within it and cancels it,
        // which releases the hold early.
        r.s.At(u"12:10:00", Action::Click(u"FrmMain.CmdGo"));
        r.s.At(u"12:11:00", Action::Click(u"FrmMain.CmdGo"));
        r.Run();
        EXPECT_EQ(requests(r), (Times{{"awake", u"12:00:01"},
                                      {"idle", u"12:03:01"},
                                      {"awake", u"12:10:00"},
                                      {"idle", u"12:11:00"}}));
    }
    {
        SCOPED_TRACE("a watch with no mode keeps nothing awake");
        Saved setup;
        // The three modes are all written as off, so the start finds no target to time.
        setup.Mode = -1;
        SetUpRig r(setup);
        r.s.At(u"13:00:00", Action::Restore(u"FrmMain"));
        r.Run();
        EXPECT_TRUE(requests(r).empty());
    }
}

// At 22:00 the time 07:00 has already gone by for the day, so the timer is due on the next date.
TEST(MainWindowGap, AWakeUpWatchSetsAWakeTimerForItsTarget) {
    Saved setup;
    setup.WakeH = 7;
    SetUpRig r(setup, u"22:00:00");
    r.s.At(u"23:00:00", Jump(r.s, Gap::ClockSet, 1800));
    r.s.At(u"23:10:00", Action::Restore(u"FrmMain"));
    r.Run();
    std::vector<std::string> what;
    for (const auto& p : r.s.PowerRequests())
        if (p.What != "awake" && p.What != "idle") what.push_back(p.What);
    // Set again after the clock moved; cancelled on the restore.
    EXPECT_EQ(what, (std::vector<std::string>{"wake", "wake", "no wake"}));
    // The list begins with the request to stay awake, which puts the first wake timer at index 1.
    const auto& first = r.s.PowerRequests().at(1);
    EXPECT_EQ(first.Due.Date, kNextDay);
    EXPECT_EQ(first.Due.Clock, u"07:00:00");
    EXPECT_FALSE(r.s.WakeTimerDue());

    // A sleep watch has nobody to wake, so it must not set a timer at all.
    Saved sleep;
    sleep.Mode = 1;
    SetUpRig other(sleep, u"22:00:00");
    other.s.At(u"22:10:00", Action::Restore(u"FrmMain"));
    other.Run();
    for (const auto& p : other.s.PowerRequests()) EXPECT_NE(p.What, "wake");
}

}  // namespace
}  // namespace timer::main_window_test
