// The event pump, the waits on the fake clock, modal windows and the end of
// the program.
#include "platform/pump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/layout.h"
#include "platform/services.h"
#include "platform/ui.h"

namespace platform {
namespace {

using headless::Action;
using headless::Session;

Layout Simple(const char* name) {
    return ParseLayout(std::string("form ") + name + "\nbutton B\nbutton Quit\n", "t");
}

TEST(Pump, WaitsJumpToTheDeadlineOrTheNextScriptedAction) {
    Session s;
    s.SetClock({2000, 1, 1}, u"10:00:00");
    bool clicked = false;
    Form f(Simple("F"));
    f.Get<CommandButton>(u"B").OnClick([&] { clicked = true; });
    f.Show();
    s.At(u"10:00:30", Action::Click(u"F.B"));

    EXPECT_FALSE(WaitForEventOrFor(10));  // nothing before the deadline
    EXPECT_EQ(s.ClockText(), u"10:00:10");
    EXPECT_TRUE(WaitForEventOrUntilTimeOfDay(36000 + 60));  // the click comes first
    EXPECT_EQ(s.ClockText(), u"10:00:30");
    EXPECT_FALSE(clicked);  // pending until the pump runs it
    DoEvents();
    EXPECT_TRUE(clicked);
    EXPECT_EQ(s.Elapsed(), 30);
}

TEST(Pump, TimeOfDayDeadlinesCrossMidnight) {
    Session s;
    s.SetClock({1999, 12, 31}, u"23:59:58");
    EXPECT_FALSE(WaitForEventOrUntilTimeOfDay(1));  // 00:00:01, three seconds ahead
    EXPECT_EQ(s.ClockText(), u"00:00:01");
    EXPECT_EQ(Today(), (CivilDate{2000, 1, 1}));
    EXPECT_FALSE(WaitForEventOrUntilTimeOfDay(86399));  // 23:59:59 has passed: no wait
    EXPECT_EQ(s.ClockText(), u"00:00:01");
    s.Advance(0.7);  // the next second, from a reading with a fraction: exactly on it
    EXPECT_FALSE(WaitForEventOrUntilTimeOfDay(std::floor(SecondsSinceMidnight()) + 1));
    EXPECT_EQ(SecondsSinceMidnight(), 2);
}

TEST(Pump, TheMonotonicClockIgnoresClockChanges) {
    Session s;
    const double start = MonotonicSeconds();
    s.SetTime(u"08:00:00");
    s.Advance(2.5);
    s.SetTime(u"07:00:00");
    EXPECT_EQ(MonotonicSeconds() - start, 2.5);
    EXPECT_EQ(TimeText(), u"07:00:00");
    s.Advance(0.5);  // fractions of the time of day stay exact, far from 1970
    EXPECT_EQ(SecondsSinceMidnight(), 7 * 3600 + 0.5);
}

TEST(Pump, EndUnwindsNestedLoopsAndNoHandlerRunsAfterIt) {
    Session s;
    Form f(Simple("F"));
    int loopPasses = 0, lateClicks = 0;
    auto& quit = f.Get<CommandButton>(u"Quit");
    f.Get<CommandButton>(u"B").OnClick([&] {
        // a polling loop nested in a handler, ended from a handler nested in it
        for (;;) {
            ++loopPasses;
            DoEvents();
            WaitForEventOrFor(1);
        }
    });
    quit.OnClick([&] {
        s.Post(Action::Click(u"F.B"));  // queued input is dropped by End
        End();
    });
    s.After(5, Action::Click(u"F.Quit"));
    s.After(6, Action::Call([&] { ++lateClicks; }));
    const int rc = platform::Run([&] {
        f.Show();
        s.Post(Action::Click(u"F.B"));
    });
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(s.Ended());
    EXPECT_FALSE(f.Loaded());
    EXPECT_FALSE(f.Visible());
    EXPECT_EQ(loopPasses, 6);  // at 0, 1, ..., 5 seconds
    EXPECT_EQ(lateClicks, 0);
    EXPECT_THROW(DoEvents(), ProgramEnd);
    EXPECT_THROW(WaitForEventOrFor(1), ProgramEnd);
}

TEST(Pump, RunReturnsWhenTheLastFormIsUnloadedOrNothingIsLeftToDo) {
    Session s;
    Form f(Simple("F"));
    f.Get<CommandButton>(u"Quit").OnClick([&] { f.Unload(); });
    s.After(3, Action::Click(u"F.Quit"));
    platform::Run([&] { f.Show(); });
    EXPECT_FALSE(f.Loaded());
    EXPECT_FALSE(s.Ended());
    EXPECT_EQ(s.Elapsed(), 3);

    Form g(Simple("G"));
    platform::Run([&] { g.Show(); });  // idle with nothing scripted
    EXPECT_TRUE(g.Loaded());
}

TEST(Pump, ModalFormsHoldTheCallerAndRefuseInputElsewhere) {
    Session s;
    Form main(Simple("Main")), dialog(Simple("Dialog"));
    int mainClicks = 0;
    bool returned = false;
    main.Get<CommandButton>(u"B").OnClick([&] {
        ++mainClicks;
        dialog.ShowModal();
        returned = true;
    });
    dialog.Get<CommandButton>(u"Quit").OnClick([&] { dialog.Unload(); });
    s.After(1, Action::Click(u"Main.B"));
    s.After(2, Action::Click(u"Main.B"));  // refused: the dialog is modal
    s.After(3, Action::Click(u"Dialog.Quit"));
    platform::Run([&] { main.Show(); });
    EXPECT_TRUE(returned);
    EXPECT_EQ(mainClicks, 1);
    ASSERT_EQ(s.RefusedInputs().size(), 1u);
    EXPECT_EQ(s.RefusedInputs()[0].Reason, u"the modal window Dialog is open");
    EXPECT_EQ(ModalForm(), nullptr);
}

TEST(Pump, AWaitThatCanNeverEndIsReportedNotHung) {
    {
        Session s;
        Form dialog(Simple("Dialog"));
        EXPECT_THROW(dialog.ShowModal(), headless::Stuck);
    }
    {
        Session s;
        s.SetHorizon(3600);
        try {
            for (;;) {
                DoEvents();
                WaitForEventOrFor(60);
            }
        } catch (const headless::Stuck& e) {
            EXPECT_NE(std::string(e.what()).find("horizon"), std::string::npos) << e.what();
        }
        EXPECT_LE(s.Elapsed(), 3600);
    }
    {
        Session s;
        EXPECT_THROW(for (;;) DoEvents(), headless::Stuck);  // a loop that never waits
    }
}

}  // namespace
}  // namespace platform
