// The main window through the headless backend: the watch, with its exit
// requests, the countdown window's notice and its cancel.
#include <gtest/gtest.h>

#include "platform/services.h"
#include "timer/countdown_window/frm_time_msg.h"
#include "timer/drawn_texts.h"
#include "timer/main_window_rig.h"

namespace timer::main_window_test {
namespace {

// Each row is one whole run from the start of the watch to its exit request. The notice is off, so
// the watch itself asks for the exit and its timing shows without a countdown window in between.
TEST(MainWindowWatch, TargetsAndTheirExitRequests) {
    struct Case {
        // The mode 1 rows take their target from hour and minute, and their countdown of 5 has no
        // effect. The mode 2 rows add countdown minutes to the start and keep its seconds:
        // 23:58:10 plus 5 gives the target 00:03:10, though the exit already comes at 00:03:00.
        int mode, hour, minute, countdown;
        const char16_t* start;
        const char16_t* target;
        const char16_t* caption;
        // The clock alone could not tell a target met the same day from one met after midnight, so
        // the date is checked as well.
        platform::CivilDate exitDate;
        const char16_t* exitAt;
    };
    const Case cases[] = {
        // A target earlier in the day is met after midnight.
        {1, 6, 0, 5, u"22:00:00", u"06:00:00", u"おやすみ - 06:00", kNextDay, u"06:00:00"},
        {1, 5, 7, 5, u"22:00:00", u"05:07:00", u"おやすみ - 05:07", kNextDay, u"05:07:00"},
        // The minute of the start is met at once.
        {1, 22, 0, 5, u"22:00:40", u"22:00:00", u"おやすみ - 22:00", kDay, u"22:00:40"},
        // A countdown powers off at the start of its target minute.
        {2, 0, 0, 5, u"23:58:10", u"00:03:10", u"ｶｳﾝﾄﾀﾞｳﾝ - 00:03", kNextDay, u"00:03:00"},
        {2, 0, 0, 5, u"09:00:20", u"09:05:20", u"ｶｳﾝﾄﾀﾞｳﾝ - 09:05", kDay, u"09:05:00"},
        {2, 0, 0, 60, u"23:30:59", u"00:30:59", u"ｶｳﾝﾄﾀﾞｳﾝ - 00:30", kNextDay, u"00:30:00"},
    };
    for (const Case& c : cases) {
        Saved setup;
        setup.Mode = c.mode;
        setup.SleepH = c.hour;
        setup.SleepM = c.minute;
        setup.CountDown = c.countdown;
        setup.Notice = 0;
        SetUpRig r(setup, c.start);
        r.Run();
        // Narrows the eight ASCII characters of HH:MM:SS so that a failure names its row; a
        // shorter start text would be read past its end.
        const std::string where(c.start, c.start + 8);
        EXPECT_EQ(r.frm.TargetTime, c.target) << where;
        EXPECT_TRUE(r.CaptionSeen(c.caption)) << where;
        // This has to be an ASSERT, because the lines below index the first request. A failure
        // here leaves the test, so the remaining rows do not run.
        ASSERT_EQ(r.s.ExitRequests().size(), 1u) << where;
        EXPECT_EQ(r.s.ExitRequests()[0].Flags, 1) << where;
        EXPECT_EQ(r.s.ExitRequests()[0].At.Date, c.exitDate) << where;
        EXPECT_EQ(r.s.ExitRequests()[0].At.Clock, c.exitAt) << where;
        EXPECT_TRUE(r.s.Ended());
    }
}

// The start lies inside the target minute, so the greeting comes at 07:05:30 although the target
// reads 07:05:00. The sequence of boxes is the same with the sound option on and off; only the
// sound requests differ.
TEST(MainWindowWatch, WakeUpGreetsAsksAndEndsOnNo) {
    for (int wave : {1, 0}) {
        Saved setup;
        setup.WakeH = 7;
        setup.WakeM = 5;
        setup.Wave = wave;
        SetUpRig r(setup, u"07:05:30");
        r.Run();

        EXPECT_EQ(r.frm.TargetTime, u"07:05:00");
        EXPECT_TRUE(r.s.Ended());
        ASSERT_EQ(r.s.MessageBoxes().size(), 2u);
        const auto& hello = r.s.MessageBoxes()[0];
        EXPECT_EQ(hello.Text, u"ABCさん、時間ですよ！ 起きて～！");
        EXPECT_EQ(hello.Title, u"お目覚めタイマー");
        EXPECT_EQ(hello.Style, platform::vb::Information);
        EXPECT_EQ(hello.At.Clock, u"07:05:30");
        const auto& ask = r.s.MessageBoxes()[1];
        EXPECT_EQ(ask.Text, kSleepQuestion);
        EXPECT_EQ(ask.Title, u"終了確認");
        // DefaultButton2 makes No the default of the two buttons, so confirming the question
        // without choosing does not power the machine off.
        EXPECT_EQ(ask.Style,
                  platform::vb::YesNo | platform::vb::Question | platform::vb::DefaultButton2);
        EXPECT_EQ(ask.Answer, platform::vb::No);
        // Answering No ends the program but leaves the machine on: the end comes with no exit
        // request at all.
        EXPECT_TRUE(r.s.ExitRequests().empty());
        // No leaves the file as the start wrote it.
        EXPECT_EQ(r.Settings(), setup.Text());
        // The first request carries Loop, so the sound would go on until another request takes its
        // place. The second record is that request, and without it the alarm would outlast the
        // greeting.
        if (wave == 1) {
            ASSERT_EQ(r.s.Sounds().size(), 2u);
            EXPECT_EQ(r.s.Sounds()[0].Name, setup.WaveFile);
            EXPECT_EQ(r.s.Sounds()[0].Flags,
                      platform::snd::Async | platform::snd::NoDefault | platform::snd::Loop);
            EXPECT_EQ(r.s.Sounds()[1].Name, u"");
            EXPECT_EQ(r.s.Sounds()[1].Flags, platform::snd::Async);
        } else {
            EXPECT_TRUE(r.s.Sounds().empty());
        }
    }
}

// Starting at 07:05:58 leaves two seconds of the target minute, enough for a second pass after the
// refused exit. That pass finds the minute still matching and greets again.
TEST(MainWindowWatch, AFailedExitInTheTargetMinuteRepeatsTheWakeUp) {
    Saved setup;
    setup.WakeH = 7;
    setup.WakeM = 5;
    SetUpRig r(setup, u"07:05:58");
    r.s.SetExitAccepted(false);
    // The scripted Yes shows up in one exit request only. The second question brings no further
    // request and the program ends, which is what keeps this run from repeating.
    r.s.OnMessageBox(u"終了確認", platform::vb::Yes);
    r.Run();
    EXPECT_TRUE(r.s.Ended());
    // The order matters: greeting, question, the error box for the refused exit, then greeting and
    // question again from the top.
    EXPECT_EQ(r.BoxTitles(),
              (std::vector<std::u16string>{u"お目覚めタイマー", u"終了確認", u"ExitWindows",
                                           u"お目覚めタイマー", u"終了確認"}));
    EXPECT_EQ(r.s.MessageBoxes()[2].Text, u"ｼｽﾃﾑｴﾗｰが発生しました。");
    ASSERT_EQ(r.s.ExitRequests().size(), 1u);
    EXPECT_FALSE(r.s.ExitRequests()[0].Accepted);
}

// A refused exit does not end the watch. Each later pass in the same minute asks again, so a start
// at 22:00:50 gives ten requests, from second 50 to second 59.
TEST(MainWindowWatch, AFailedShutDownIsRetriedEachSecondOfTheTargetMinute) {
    Saved setup;
    setup.Mode = 1;
    setup.SleepH = 22;
    setup.Notice = 0;
    SetUpRig r(setup, u"22:00:50");
    r.s.SetExitAccepted(false);
    // No request follows 22:00:59, yet the program is still watching half an hour later. The
    // restore is what suspends it, as the mark in the final caption shows.
    r.s.At(u"22:30:00", Action::Restore(u"FrmMain"));
    r.Run();
    EXPECT_FALSE(r.s.Ended());
    ASSERT_EQ(r.s.ExitRequests().size(), 10u);
    // The clock text is built by adding one digit to "22:00:5", which works because i stays
    // between 0 and 9.
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(r.s.ExitRequests()[i].At.Clock, u"22:00:5" + Num(static_cast<int>(i)));
    // Each refusal is reported, so there is one box for each of the ten requests.
    EXPECT_EQ(r.s.MessageBoxes().size(), 10u);
    EXPECT_EQ(r.frm.Caption(), u"おやすみ - 22:00 - 中断中");
}

// Restoring the window suspends the watch and adds a mark to the caption. The new start has to
// build the caption afresh; if it kept the old text, the mark would still be there while watching.
TEST(MainWindowWatch, RestoreSuspendsAndANewStartReplacesTheCaption) {
    Saved setup;
    setup.Mode = 1;
    setup.Notice = 0;
    SetUpRig r(setup);
    r.s.At(u"12:10:00", Action::Restore(u"FrmMain"));
    // Height changes are resizes too; the mark stays single.
    r.s.At(u"12:11:00", Action::Click(u"FrmMain.CmdOmake"));
    r.s.At(u"12:12:00", Action::Click(u"FrmMain.CmdOmake"));
    r.s.At(u"12:13:00", Action::Click(u"FrmMain.CmdStart"));
    r.s.At(u"12:14:00", Action::Restore(u"FrmMain"));
    r.Run();
    EXPECT_FALSE(r.s.Ended());
    EXPECT_TRUE(r.s.ExitRequests().empty());
    std::vector<std::u16string> captions;
    // Equal neighbours are folded together, so setting the same caption again does not count. A
    // second mark added by one of the resizes would be a different text and would show up as an
    // extra entry.
    for (const auto& c : r.s.Captions(u"FrmMain"))
        if (captions.empty() || captions.back() != c) captions.push_back(c);
    const std::vector<std::u16string> expected = {u"おやすみ - 23:00", u"おやすみ - 23:00 - 中断中",
                                                  u"おやすみ - 23:00",
                                                  u"おやすみ - 23:00 - 中断中"};
    // Only the last four captions are compared, since others may have been set before the watch.
    // This check keeps the iterator arithmetic below from stepping before the beginning.
    ASSERT_GE(captions.size(), expected.size());
    EXPECT_EQ(std::vector<std::u16string>(captions.end() - static_cast<long>(expected.size()),
                                          captions.end()),
              expected);
    EXPECT_EQ(r.frm.WindowState(), WinState::Normal);
}

// A Wayland desktop never tells of minimising; the restore that follows each
// start at once is all the program hears. The user learns why, once.
TEST(MainWindowWatch, WhereMinimisingIsNotReportedTheUserIsToldOnce) {
    Saved setup;
    setup.Mode = 1;
    setup.Notice = 0;
    SetUpRig r(setup);
    // From here the session reports no minimising, so the program has to manage with the restore
    // scripted one second after each start.
    r.s.SetWindowStatesReported(false);
    r.s.At(u"12:00:01", Action::Restore(u"FrmMain"));
    // The second start meets the same condition again and must not bring the explanation a second
    // time.
    r.s.At(u"12:10:00", Action::Click(u"FrmMain.CmdStart"));
    r.s.At(u"12:10:01", Action::Restore(u"FrmMain"));
    r.Run();
    int told = 0;
    for (const auto& box : r.s.MessageBoxes()) {
        // Counts only boxes that mention Wayland, so an unrelated message does not upset the
        // count.
        if (box.Text.find(u"Wayland") == std::u16string::npos) continue;
        ++told;
        EXPECT_EQ(box.Title, u"Yudetama Timer");
        EXPECT_EQ(box.Style, platform::vb::Exclamation);
        EXPECT_EQ(box.At.Clock, u"12:00:00") << "before the window goes";
    }
    EXPECT_EQ(told, 1);
    EXPECT_EQ(r.frm.Caption(), u"おやすみ - 23:00 - 中断中");
}

// With no mode chosen there is no target, and the caption ends in a bare dash. Restoring brings
// the window back but, unlike in the other modes, adds no suspended mark.
TEST(MainWindowWatch, NoModeWatchesNothingUntilRestored) {
    Saved setup;
    setup.Mode = 2;
    setup.SaveSet = 0;  // so the countdown mode is not carried over
    SetUpRig r(setup);
    r.s.At(u"18:00:00", Action::Restore(u"FrmMain"));
    r.Run();
    for (int16_t i = 0; i < 3; ++i) EXPECT_FALSE(r.frm.OptMode(i).Value());
    EXPECT_TRUE(r.frm.TargetTime.empty());
    EXPECT_TRUE(r.CaptionSeen(u"タイマー監視なし - "));
    EXPECT_EQ(r.frm.Caption(), u"タイマー監視なし - ");
    EXPECT_EQ(r.s.WindowStates(u"FrmMain").back(), WinState::Normal);
    EXPECT_TRUE(r.s.ExitRequests().empty());
}

// The notice is due lead minutes before the target, and a later start still gets it while the
// clock is in that same hour. For target 11:08 and lead 15 it is due at 10:53, so a start at 10:58
// shows it at once. For target 11:12 it is due at 10:57, and a start at 11:02 has missed the hour
// and shows none.
TEST(MainWindowWatch, TheNoticeComesInItsHour) {
    struct Case {
        int mode, hour, minute, countdown, lead;
        const char16_t* start;
        // The clock at each showing; an empty list means the power-off comes without a notice.
        std::vector<std::u16string> notices;
        const char16_t* exitAt;
    };
    const Case cases[] = {
        {1, 23, 0, 5, 5, u"22:00:00", {u"22:55:00"}, u"23:00:00"},
        {1, 23, 0, 5, 5, u"22:58:00", {u"22:58:00"}, u"23:00:00"},
        {1, 23, 0, 5, 5, u"23:00:30", {}, u"23:00:30"},
        {1, 0, 2, 5, 5, u"23:00:00", {u"23:57:00"}, u"00:02:00"},
        {1, 23, 0, 5, 0, u"22:59:00", {u"23:00:00"}, u"23:00:00"},
        {2, 0, 0, 10, 15, u"10:58:00", {u"10:58:00"}, u"11:08:00"},
        {2, 0, 0, 10, 15, u"11:02:00", {}, u"11:12:00"},
        // With the notice a countdown powers off at the end of its count,
        // which reaches zero half a second before the target second.
        {2, 0, 0, 5, 5, u"10:00:50", {u"10:00:50"}, u"10:05:49"},
    };
    for (const Case& c : cases) {
        Saved setup;
        setup.Mode = c.mode;
        setup.SleepH = c.hour;
        setup.SleepM = c.minute;
        setup.CountDown = c.countdown;
        setup.Lead = c.lead;
        setup.Wave = 0;  // the notice plays its sound all the same
        SetUpRig r(setup, c.start);
        r.Run();

        const std::string where(c.start, c.start + 8);
        EXPECT_EQ(r.NoticesShown(), c.notices) << where;
        // One sound for each notice, none without. The sizes must match before the first sound is
        // read below.
        ASSERT_EQ(r.s.Sounds().size(), c.notices.size()) << where;
        if (!c.notices.empty()) {
            EXPECT_EQ(r.s.Sounds()[0].At.Clock, c.notices[0]) << where;
            EXPECT_EQ(r.s.Sounds()[0].Flags, platform::snd::Async) << where;
            EXPECT_EQ(r.s.Sounds()[0].Name, setup.WaveFile) << where;
        }
        ASSERT_EQ(r.s.ExitRequests().size(), 1u) << where;
        EXPECT_EQ(r.s.ExitRequests()[0].At.Clock, c.exitAt) << where;
    }
}

// Once the count runs, restoring the main window suspends only the watch: the caption gets its
// mark, but the countdown window still carries out the power-off. Stopping that takes its own
// cancel button, as the next test shows.
TEST(MainWindowWatch, RestoringDuringTheCountLeavesThePowerOffToFollow) {
    struct Case {
        int mode, countdown;
        const char16_t *start, *restore, *exitAt, *caption;
    };
    const Case cases[] = {
        // A sleep target on a whole minute: the count ends just before it.
        {1, 5, u"22:56:00", u"22:57:00", u"23:00:00", u"おやすみ - 23:00 - 中断中"},
        {2, 5, u"10:00:50", u"10:02:00", u"10:05:49", u"ｶｳﾝﾄﾀﾞｳﾝ - 10:05 - 中断中"},
        {2, 5, u"10:00:00", u"10:02:00", u"10:05:00", u"ｶｳﾝﾄﾀﾞｳﾝ - 10:05 - 中断中"},
    };
    for (const Case& c : cases) {
        Saved setup;
        setup.Mode = c.mode;
        setup.CountDown = c.countdown;
        SetUpRig r(setup, c.start);
        // An accepted exit would otherwise end the program, and the caption and window state
        // checked below are those of a window that lives on.
        r.s.SetExitEndsProgram(false);
        r.s.At(c.restore, Action::Restore(u"FrmMain"));
        r.Run();
        const std::string where(c.start, c.start + 8);
        EXPECT_EQ(r.NoticesShown(), std::vector<std::u16string>{c.start}) << where;
        // Exactly one request: the suspended watch must not add its own to that of the countdown
        // window.
        ASSERT_EQ(r.s.ExitRequests().size(), 1u) << where;
        EXPECT_EQ(r.s.ExitRequests()[0].At.Clock, c.exitAt) << where;
        EXPECT_EQ(r.frm.Caption(), c.caption) << where;
        EXPECT_EQ(r.frm.WindowState(), WinState::Normal) << where;
        // The last time drawn is zero, so the count ran to its end after the restore and was not
        // frozen by it.
        EXPECT_EQ(test::TextsDrawn(r.s, r.frm.TimeMsg().PicTime).back(), u"00:00:00") << where;
    }
}

// The target is 10:05:50, so the cancel comes 20 seconds before the end of the count. It also
// falls inside the target minute, which shows that with a notice the watch does not already power
// off at 10:05:00.
TEST(MainWindowWatch, CancelInTheCountdownWindowStopsTheWatch) {
    Saved setup;
    setup.Mode = 2;
    SetUpRig r(setup, u"10:00:50");
    r.s.At(u"10:05:30", Action::Click(u"FrmTimeMsg.CmdCancel"));
    // The cancel cleared the notice flag: the next watch shows it again.
    r.s.At(u"10:06:00", Action::Click(u"FrmMain.CmdStart"));
    r.Run();

    ASSERT_GE(r.s.MessageBoxes().size(), 1u);
    const auto& told = r.s.MessageBoxes()[0];
    EXPECT_EQ(told.Text, u"カウントダウンは中止されました。");
    EXPECT_EQ(told.Title, u"Yudetama Timer");
    EXPECT_EQ(told.Style, platform::vb::Information);
    EXPECT_EQ(told.At.Clock, u"10:05:30");
    EXPECT_TRUE(r.CaptionSeen(u"ｶｳﾝﾄﾀﾞｳﾝ - 10:05 - 中断中"));
    EXPECT_EQ(r.NoticesShown(), (std::vector<std::u16string>{u"10:00:50", u"10:06:00"}));
    // The cancelled count leaves no request. The only one comes from the second watch, started at
    // 10:06:00 with five minutes to run.
    ASSERT_EQ(r.s.ExitRequests().size(), 1u);
    EXPECT_EQ(r.s.ExitRequests()[0].At.Clock, u"10:11:00");
}

// Three watches share one notice flag. The first sets it, the second finds it set and stays
// silent, and the third meets the cancel pressed in between, which clears it.
TEST(MainWindowWatch, TheNoticeShowsOnceUntilACancelIsHandled) {
    Saved setup;
    setup.Mode = 1;
    SetUpRig r(setup, u"22:54:00");
    r.s.SetExitAccepted(false);
    // The first watch counts down and fails to power off; the user restores.
    r.s.At(u"23:05:00", Action::Restore(u"FrmMain"));
    // A new watch for 23:40 shows no notice, as the flag stays set.
    r.s.At(u"23:06:00", Action::ScrollTo(u"FrmMain.VscM(1)", 40));
    r.s.At(u"23:06:01", Action::Click(u"FrmMain.CmdStart"));
    r.s.At(u"23:45:00", Action::Restore(u"FrmMain"));
    // "やめる" in the window left open cancels the next watch on its first pass.
    r.s.At(u"23:46:00", Action::Click(u"FrmTimeMsg.CmdCancel"));
    r.s.At(u"23:47:00", Action::Click(u"FrmMain.CmdStart"));
    r.Run();

    // With the lead of five minutes seen in the first watch, the second notice would have come at
    // 23:35; its absence shows that the flag survived both the refused exit and the restore.
    EXPECT_EQ(r.NoticesShown(), (std::vector<std::u16string>{u"22:55:00"}));
    EXPECT_EQ(r.s.Sounds().size(), 1u);
    ASSERT_FALSE(r.s.ExitRequests().empty());
    EXPECT_EQ(r.s.ExitRequests().front().At.Clock, u"23:00:00");
    // Without a countdown window the second watch asks by itself and is refused each time, so its
    // last request falls in the last second of the target minute.
    EXPECT_EQ(r.s.ExitRequests().back().At.Clock, u"23:40:59");
    const auto& last = r.s.MessageBoxes().back();
    EXPECT_EQ(last.Text, u"カウントダウンは中止されました。");
    EXPECT_EQ(last.At.Clock, u"23:47:00");
    // Handling the cancel resets both flags. A cancel flag left set would stop the next watch as
    // well, and a notice flag left set would hide its notice.
    EXPECT_FALSE(r.frm.NoticeShownFlag);
    EXPECT_FALSE(r.frm.ShutDownCancelFlag);
    EXPECT_EQ(r.frm.Caption(), u"おやすみ - 23:40 - 中断中");
}

}  // namespace
}  // namespace timer::main_window_test
