// The noodle timer of the main window through the headless backend: the
// panel's size toggle, a run with its count, messages and alarm, cancelling,
// the chosen minutes (none included) and a run across midnight.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/pump.h"
#include "platform/services.h"
#include "timer/drawn_texts.h"
#include "timer/main_window/frm_main.h"
#include "timer/timer_test_support.h"

namespace timer {
namespace {

using platform::headless::Action;
using platform::sys_color::ButtonFace;
using platform::sys_color::WindowBackground;
using test::CountDownTexts;
using test::TextsDrawn;

// A fixed start date, so that the run across midnight can expect the 17th.
constexpr platform::CivilDate kDay{1999, 12, 16};
// Follows directly after the user's name in the completion box, so the expected text is name plus
// this.
constexpr char16_t kDone[] = u"さん、お待たせしました！さぁ食べましょう！";

// A main window started idle (no settings file), its noodle panel opened.
struct Rig {
    // The panel press is queued first, so it runs ahead of whatever a test adds with Then.
    Rig(std::u16string_view start = u"12:00:00") {
        s.SetProgramFolder(folder.Path());
        s.SetClock(kDay, start);
        Then(Action::Click(u"FrmMain.CmdOmake"));
    }
    // The user's next action once the window shows.
    void Then(Action a) { afterStart.push_back(std::move(a)); }
    // The actions are posted only after Form_Initialize has returned, in the order they were
    // added, so they meet a finished window.
    void Run() {
        platform::Run([&] {
            frm.Form_Initialize();
            for (const Action& a : afterStart) s.Post(a);
        });
    }
    // The completion boxes shown.
    std::vector<platform::headless::MessageBoxRecord> DoneBoxes() const {
        std::vector<platform::headless::MessageBoxRecord> out;
        for (const auto& b : s.MessageBoxes())
            if (b.Title == u"おっけー！") out.push_back(b);
        return out;
    }
    // The sounds asked for with the noodle timer's flags.
    std::vector<platform::headless::SoundRecord> Alarms() const {
        std::vector<platform::headless::SoundRecord> out;
        for (const auto& r : s.Sounds())
            if (r.Flags == (platform::snd::Async | platform::snd::NoDefault)) out.push_back(r);
        return out;
    }
    // The state that both a completed and a cancelled run must return to: buttons usable again,
    // both picture boxes blank and in the colour of the form.
    void ExpectIdle() const {
        EXPECT_EQ(frm.CmdGo.Caption(), u"ＧＯ！");
        EXPECT_TRUE(frm.CmdOmake.Enabled());
        EXPECT_TRUE(frm.CmdStart.Enabled());
        EXPECT_EQ(frm.PicMsg.BackColor(), ButtonFace);
        EXPECT_EQ(frm.PicTime.BackColor(), ButtonFace);
        EXPECT_TRUE(s.TextsShown(frm.PicMsg).empty());
        EXPECT_TRUE(s.TextsShown(frm.PicTime).empty());
    }

    // The order of these members matters: the window is built after the folder and the session,
    // and destroyed before them.
    test::TempFolder folder;
    platform::headless::Session s;
    FrmMain frm;
    std::vector<Action> afterStart;
};

TEST(NoodleTest, RamenRunCountsDownThenAlarmsWhateverTheSoundOption) {
    Rig r;
    r.Then(Action::Click(u"FrmMain.ChkWave"));  // unticked: the alarm sounds all the same
    r.Then(Action::Click(u"FrmMain.CmdGo"));
    // The two flags start as true, the opposite of what is expected, so the test fails if the
    // sampling call never runs.
    struct During {
        std::u16string caption;
        bool omake = true, start = true;
        platform::Color msgBack = 0, msgFore = 0, timeBack = 0;
    } during;
    // Samples the window one minute into the three, because after Run returns the busy captions
    // and colours are gone again.
    r.s.After(60, Action::Call([&] {
                  during = {r.frm.CmdGo.Caption(),    r.frm.CmdOmake.Enabled(),
                            r.frm.CmdStart.Enabled(), r.frm.PicMsg.BackColor(),
                            r.frm.PicMsg.ForeColor(), r.frm.PicTime.BackColor()};
              }));
    r.Run();

    ASSERT_EQ(r.frm.ChkWave.Value(), 0);
    EXPECT_EQ(during.caption, u"やめる");
    EXPECT_FALSE(during.omake);
    EXPECT_FALSE(during.start);
    EXPECT_EQ(during.msgBack, WindowBackground);
    EXPECT_EQ(during.msgFore, platform::sys_color::Highlight);
    EXPECT_EQ(during.timeBack, WindowBackground);

    // Every second from 00:03:00 down, a pass for each (and for the scripted
    // event), never a busy loop.
    const auto drawn = TextsDrawn(r.s, r.frm.PicTime);
    EXPECT_EQ(test::WithoutRepeats(drawn), CountDownTexts(180));
    // Counting 180 down to 0 takes 181 texts, so the limit leaves room for only four extra passes.
    EXPECT_LE(drawn.size(), 185u);

    // Alarms picks sounds by their exact flags, which lack Loop; the repeating wake-up sound would
    // not be counted.
    ASSERT_EQ(r.Alarms().size(), 1u);
    EXPECT_EQ(r.Alarms()[0].Name, r.frm.LblWave.Tag());
    EXPECT_EQ(r.Alarms()[0].At.Clock, u"12:03:00");
    ASSERT_EQ(r.DoneBoxes().size(), 1u);
    const auto box = r.DoneBoxes()[0];
    EXPECT_EQ(box.Text, std::u16string(u"お好きな名前を登録して下さい。") + kDone);
    EXPECT_EQ(box.Style, platform::vb::Information);
    EXPECT_EQ(box.At.Clock, u"12:03:00");
    r.ExpectIdle();
}

// The samples sit on both sides of each change. In a run of 180 seconds the message changes at 54,
// 108 and 162 seconds, which is 30, 60 and 90 percent.
TEST(NoodleTest, MessagesFollowThePercentageAndKeepTheirPlaceInBetween) {
    Rig r;
    r.Then(Action::Click(u"FrmMain.CmdGo"));
    struct Sample {
        double at;  // seconds into the ramen run of 180
        const char16_t* message;
        std::vector<std::u16string> seen = {};
    };
    std::vector<Sample> samples = {
        {0.2, u"フタを確認してね！"}, {53.2, u"フタを確認してね！"}, {54.2, u"まだまだ。"},
        {100.2, u"まだまだ。"},       {108.2, u"まだダメだよ！"},    {161.2, u"まだダメだよ！"},
        {162.2, u"あと少し！"},       {179.8, u"あと少し！"},
    };
    // The loop variable must be a reference: the scheduled call writes into the vector's own
    // element later, while Run is going. For the same reason the vector must not grow after this
    // point.
    for (auto& sample : samples)
        r.s.After(sample.at,
                  Action::Call([&r, &sample] { sample.seen = r.s.TextsShown(r.frm.PicMsg); }));
    r.Run();

    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.at);
        // Exactly one text is visible at each sample, so a new message replaces the old one and is
        // not drawn over it.
        EXPECT_EQ(sample.seen, std::vector<std::u16string>{sample.message});
    }
    const auto drawn = TextsDrawn(r.s, r.frm.PicMsg);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back(), u"できた！");
    EXPECT_TRUE(std::none_of(drawn.begin(), drawn.end(),
                             [](const std::u16string& t) { return t.ends_with(u"%"); }));
}

// The second press of the same button cancels. Ten seconds into 180 the last time drawn is
// 00:02:50, and the clock has not moved past the press when Run returns.
TEST(NoodleTest, SecondPressCancelsWithinAPassSilently) {
    Rig r;
    r.Then(Action::Click(u"FrmMain.CmdGo"));
    r.s.After(10, Action::Click(u"FrmMain.CmdGo"));
    r.Run();

    EXPECT_EQ(r.s.ClockText(), u"12:00:10");
    EXPECT_EQ(TextsDrawn(r.s, r.frm.PicTime).back(), u"00:02:50");
    EXPECT_TRUE(r.Alarms().empty());
    EXPECT_TRUE(r.DoneBoxes().empty());
    // The flag is still set after the run has ended.
    EXPECT_TRUE(r.frm.GoCancelFlag);
    r.ExpectIdle();
}

// Zero minutes is a valid choice: the run completes in the second it was started, yet draws its
// last time and message and sounds its alarm like any other.
TEST(NoodleTest, ChosenMinutesSetTheLengthAndNoMinutesCompleteAtOnce) {
    struct Case {
        int minutes;
        const char16_t* label;
        const char16_t* done;  // the clock at completion
    };
    for (const Case c : {Case{10, u"10", u"12:10:00"}, Case{0, u"0", u"12:00:00"}}) {
        SCOPED_TRACE(c.minutes);
        Rig r;
        r.Then(Action::Click(u"FrmMain.OptTimer(2)"));
        r.Then(Action::ScrollTo(u"FrmMain.VscM(2)", c.minutes));
        r.Then(Action::Click(u"FrmMain.CmdGo"));
        r.Run();

        // Confirms that the scroll reached the label before the run's length is judged by it.
        ASSERT_EQ(r.frm.LblTimeM(2).Caption(), c.label);
        ASSERT_EQ(r.DoneBoxes().size(), 1u);
        EXPECT_EQ(r.DoneBoxes()[0].At.Clock, c.done);
        EXPECT_EQ(r.Alarms().size(), 1u);
        EXPECT_EQ(TextsDrawn(r.s, r.frm.PicTime).back(), u"00:00:00");
        EXPECT_EQ(TextsDrawn(r.s, r.frm.PicMsg).back(), u"できた！");
        if (c.minutes == 10) {
            EXPECT_EQ(TextsDrawn(r.s, r.frm.PicTime).front(), u"00:10:00");
        }
        r.ExpectIdle();
    }
}

// From 23:58:30, 180 seconds lead to 00:01:30 on the next day. A count based on the time of day
// alone would jump at midnight, so the texts must match those of a daytime run.
TEST(NoodleTest, ARunAcrossMidnightKeepsCounting) {
    Rig r(u"23:58:30");
    r.Then(Action::Click(u"FrmMain.CmdGo"));
    r.Run();

    EXPECT_EQ(test::WithoutRepeats(TextsDrawn(r.s, r.frm.PicTime)), CountDownTexts(180));
    ASSERT_EQ(r.DoneBoxes().size(), 1u);
    EXPECT_EQ(r.DoneBoxes()[0].At.Clock, u"00:01:30");
    EXPECT_EQ(r.DoneBoxes()[0].At.Date, (platform::CivilDate{1999, 12, 17}));
}

// The button goes by the current height: 8550 is open and turns to 6255, anything else turns to
// 8550. That is why the height of 7000 set by hand opens the panel.
TEST(NoodleTest, PanelButtonTogglesTheHeightAndRecentres) {
    Rig r;
    std::vector<double> heights, tops, lefts;
    auto note = [&] {
        heights.push_back(r.frm.Height());
        tops.push_back(r.frm.Top());
        lefts.push_back(r.frm.Left());
    };
    r.Then(Action::Call(note));  // after the rig's first press
    r.Then(Action::Click(u"FrmMain.CmdOmake"));
    r.Then(Action::Call(note));
    // Any other height counts as hidden.
    r.Then(Action::Call([&] { r.frm.SetHeight(7000); }));
    r.Then(Action::Click(u"FrmMain.CmdOmake"));
    r.Then(Action::Call(note));
    r.Run();

    EXPECT_EQ(heights, (std::vector<double>{8550, 6255, 8550}));
    for (size_t i = 0; i < heights.size(); ++i) {
        SCOPED_TRACE(i);
        // Centring is checked against each height in turn, so a toggle that resized without moving
        // the window would fail.
        EXPECT_DOUBLE_EQ(tops[i], (platform::ScreenHeight() - heights[i]) / 2);
        EXPECT_DOUBLE_EQ(lefts[i], (platform::ScreenWidth() - r.frm.Width()) / 2);
    }
}

}  // namespace
}  // namespace timer
