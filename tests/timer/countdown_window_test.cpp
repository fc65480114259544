// The countdown window through the headless backend: the count with its
// rounding and its wrap at midnight, the two buttons, and how its flags carry
// a cancel into the watch.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/pump.h"
#include "timer/countdown_window/frm_time_msg.h"
#include "timer/drawn_texts.h"
#include "timer/main_window/frm_main.h"
#include "timer/timer_test_support.h"

namespace timer {
namespace {

using platform::headless::Action;
using test::CountDownTexts;
using test::TextsDrawn;

constexpr platform::CivilDate kDay{1999, 12, 16};
constexpr int32_t kConfirmStyle =
    platform::vb::YesNo | platform::vb::Question | platform::vb::DefaultButton2;

// A session with the main window and its countdown window.
struct Rig {
    void Count(const std::u16string& endTime) {
        platform::Run([&] { msg.ShutDownCount(endTime); });
    }
    std::vector<std::u16string> Shown() const { return TextsDrawn(s, msg.PicTime); }
    // The text shown right after `text`; empty if none.
    std::u16string ShownAfter(const std::u16string& text) const {
        const auto shown = Shown();
        auto it = std::find(shown.begin(), shown.end(), text);
        return it == shown.end() || it + 1 == shown.end() ? u"" : *(it + 1);
    }

    platform::headless::Session s;
    FrmMain main;
    FrmTimeMsg& msg = main.TimeMsg();
};

TEST(CountDownTest, CountsEverySecondAcrossMidnightAndStaysOpenOnTop) {
    Rig r;
    r.s.SetClock(kDay, u"23:57:00");
    r.Count(u"00:02:00");

    EXPECT_EQ(r.Shown(), CountDownTexts(300));  // each value once: none skipped, no idle redraw
    EXPECT_EQ(r.s.Clock().Date, (platform::CivilDate{1999, 12, 17}));
    EXPECT_NEAR(r.s.Clock().Seconds, 119.5, 0.01);  // zero is reached half a second early
    EXPECT_TRUE(r.msg.Loaded());
    EXPECT_TRUE(r.msg.Visible());
    EXPECT_TRUE(r.msg.Topmost());
    EXPECT_TRUE(r.s.ExitRequests().empty());
}

TEST(CountDownTest, TimeLeftIsRoundedToTheNearestSecondHalvesToEven) {
    struct Case {
        double start;  // seconds since midnight; the end is 23:00:00, 82800
        const char16_t* first;
    };
    for (const Case c : {Case{82500.4, u"00:05:00"}, Case{82500.6, u"00:04:59"},
                         Case{82500.5, u"00:05:00"}, Case{82501.5, u"00:04:58"}}) {
        SCOPED_TRACE(c.start);
        Rig r;
        r.s.SetClock(kDay, c.start);
        r.Count(u"23:00:00");
        ASSERT_FALSE(r.Shown().empty());
        EXPECT_EQ(r.Shown().front(), c.first);
        EXPECT_EQ(r.Shown().back(), u"00:00:00");
    }
}

TEST(CountDownTest, AnEndReachedOrJustPassedFlashesZeroAndReturnsAtOnce) {
    // A notice of no minutes is due at the target itself, or later in its
    // minute when the watch starts there: nothing is left to count either way.
    for (const char16_t* start : {u"23:00:00", u"23:00:30"}) {
        SCOPED_TRACE(std::string(start, start + 8));
        Rig r;
        r.s.SetClock(kDay, start);
        r.Count(u"23:00:00");

        EXPECT_EQ(r.Shown(), std::vector<std::u16string>{u"00:00:00"});
        EXPECT_EQ(r.s.ClockText(), start);
        EXPECT_TRUE(r.msg.Visible());
    }
}

TEST(CountDownTest, CancelEndsTheCountClosesTheWindowAndTellsTheMainWindow) {
    Rig r;
    r.s.SetClock(kDay, u"10:00:50");
    r.s.At(u"10:05:30", Action::Click(u"FrmTimeMsg.CmdCancel"));
    r.Count(u"10:05:50");

    EXPECT_EQ(r.s.ClockText(), u"10:05:30");
    EXPECT_EQ(r.Shown().front(), u"00:05:00");
    EXPECT_EQ(r.Shown().back(), u"00:00:20");
    EXPECT_TRUE(r.msg.CountDownCancelFlag);
    EXPECT_TRUE(r.main.ShutDownCancelFlag);
    EXPECT_FALSE(r.msg.Loaded());
    EXPECT_TRUE(r.s.ExitRequests().empty());
}

TEST(CountDownTest, PowerOffNowAsksFirstAndTheCountGoesOnFromTheClock) {
    struct Case {
        const char* name;
        int32_t answer;
        bool accepted;
    };
    for (const Case c : {Case{"no", platform::vb::No, true}, Case{"yes", platform::vb::Yes, true},
                         Case{"yes, refused", platform::vb::Yes, false}}) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.s.SetClock(kDay, u"10:00:00");
        r.s.SetExitAccepted(c.accepted);
        r.s.At(u"10:01:00", Action::Click(u"FrmTimeMsg.CmdSystemEnd"));
        r.s.OnMessageBox(u"終了確認", c.answer, 5);
        r.Count(u"10:05:00");

        ASSERT_GE(r.s.MessageBoxes().size(), 1u);
        const auto& box = r.s.MessageBoxes().front();
        EXPECT_EQ(box.Text, u"ほんとに終了しますか？");
        EXPECT_EQ(box.Title, u"終了確認");
        EXPECT_EQ(box.Style, kConfirmStyle);
        EXPECT_EQ(box.At.Clock, u"10:01:00");

        const bool poweredOff = c.answer == platform::vb::Yes && c.accepted;
        EXPECT_EQ(r.s.Ended(), poweredOff);
        ASSERT_EQ(r.s.ExitRequests().size(), c.answer == platform::vb::Yes ? 1u : 0u);
        if (c.answer == platform::vb::Yes) {
            EXPECT_EQ(r.s.ExitRequests()[0].Flags, 1);
            EXPECT_EQ(r.s.ExitRequests()[0].At.Clock, u"10:01:05");
        }
        if (poweredOff) {
            EXPECT_EQ(r.Shown().back(), u"00:04:00");
            continue;
        }
        // The seconds the box stayed open are gone from the count, which
        // then runs on to zero with the window open.
        EXPECT_EQ(r.ShownAfter(u"00:04:00"), u"00:03:55");
        EXPECT_EQ(r.Shown().back(), u"00:00:00");
        EXPECT_NEAR(r.s.Clock().Seconds, 36299.5, 0.01);
        EXPECT_TRUE(r.msg.Visible());
    }
}

TEST(CountDownTest, AConfirmationLeftOpenPastTheEndEndsTheCountAsZero) {
    Rig r;
    r.s.SetClock(kDay, u"10:05:40");
    r.s.At(u"10:05:45", Action::Click(u"FrmTimeMsg.CmdSystemEnd"));
    r.s.OnMessageBox(u"終了確認", platform::vb::No, 10);
    r.Count(u"10:05:50");

    EXPECT_EQ(r.s.Clock().Date, kDay);
    EXPECT_EQ(r.s.ClockText(), u"10:05:55");
    EXPECT_EQ(r.ShownAfter(u"00:00:05"), u"00:00:00");
    EXPECT_EQ(r.Shown().back(), u"00:00:00");
    EXPECT_TRUE(r.s.ExitRequests().empty());
}

TEST(CountDownTest, ACancelInAWindowLeftOpenWaitsAndTheNextLoadStartsClean) {
    Rig r;
    r.s.SetClock(kDay, u"10:00:00");
    r.Count(u"10:00:03");
    ASSERT_TRUE(r.msg.Visible());  // left open at zero

    r.s.Advance(60);
    ASSERT_TRUE(r.s.Perform(Action::Click(u"FrmTimeMsg.CmdCancel")));
    EXPECT_FALSE(r.msg.Loaded());
    EXPECT_TRUE(r.main.ShutDownCancelFlag);

    // The next count loads the window afresh, so the old press does not stop
    // it; the main window's flag waits for its watch.
    r.Count(u"10:01:06");
    EXPECT_FALSE(r.msg.CountDownCancelFlag);
    EXPECT_NEAR(r.s.Clock().Seconds, 36065.5, 0.01);
    EXPECT_TRUE(r.msg.Topmost());
    EXPECT_TRUE(r.main.ShutDownCancelFlag);
}

// The whole way through the main window: a sleep watch whose power-off is
// refused leaves the countdown window open; "やめる" pressed there later
// cancels the next watch on its first pass.
TEST(CountDownWatchTest, ACancelInAWindowLeftOpenCancelsTheNextWatchAtOnce) {
    test::TempFolder folder;
    platform::headless::Session s;
    s.SetProgramFolder(folder.Path());
    s.SetClock(kDay, u"21:00:00");
    s.SetExitAccepted(false);
    FrmMain frm;

    s.At(u"21:06:10", Action::Restore(u"FrmMain"));
    s.At(u"21:07:00", Action::Click(u"FrmTimeMsg.CmdCancel"));
    s.At(u"21:08:00", Action::Click(u"FrmMain.CmdStart"));
    platform::Run([&] {
        frm.Form_Initialize();
        s.Post(Action::Click(u"FrmMain.OptMode(1)"));
        s.Post(Action::ScrollTo(u"FrmMain.VscH(1)", 21));
        s.Post(Action::ScrollTo(u"FrmMain.VscM(1)", 5));
        s.Post(Action::Click(u"FrmMain.CmdStart"));
    });

    const auto& boxes = s.MessageBoxes();
    auto cancelled = std::find_if(boxes.begin(), boxes.end(), [](const auto& b) {
        return b.Text == u"カウントダウンは中止されました。";
    });
    ASSERT_NE(cancelled, boxes.end());
    EXPECT_EQ(cancelled->At.Clock, u"21:08:00");
    EXPECT_EQ(TextsDrawn(s, frm.TimeMsg().PicTime).back(), u"00:00:00");
    EXPECT_FALSE(frm.TimeMsg().Loaded());  // closed by the press, not refused
    EXPECT_TRUE(s.RefusedInputs().empty());
    EXPECT_EQ(frm.WindowState(), platform::WinState::Normal);
    EXPECT_FALSE(frm.ShutDownCancelFlag);
    EXPECT_FALSE(frm.NoticeShownFlag);
}

}  // namespace
}  // namespace timer
