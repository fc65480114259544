// Time across the computer's sleep: gaps of the clock, keep-awake holds and
// the wake timer.
#include "platform/power.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/pump.h"

namespace platform {
namespace {

using headless::Session;

// Drives the power layer through a headless session whose clock moves only on command, so hours of
// sleep take no real time. Each test opens its own Session first, then checks both what the layer
// returns and what the session recorded of its requests.
TEST(ClockWatch, AGapIsAJumpOfTheClockOrAResume) {
    Session s;
    s.SetClock({1999, 12, 31}, u"23:59:00");
    ClockWatch clock;
    // Time that passes, across midnight, is no gap.
    EXPECT_FALSE(WaitForEventOrFor(120));
    ClockWatch::Step step = clock.Read();
    EXPECT_FALSE(step.Gap);
    EXPECT_DOUBLE_EQ(step.To - step.From, 120);

    struct Case {
        bool sleep;
        double seconds;
        bool gap;
    };
    // A small jump either way is tolerated: 3 seconds is no gap, 6 is. A resume counts whatever
    // its length, even 1 second.
    const Case cases[] = {
        {false, 3, false},   {false, -3, false},  {false, 6, true},
        {false, -6, true},   {false, 7200, true}, {true, 1, true},  // told of a resume
        {true, 86400, true},
    };
    for (const Case& c : cases) {
        const double before = LocalClockSeconds();
        if (c.sleep) {
            s.SleepAndResume(c.seconds);
        } else {
            s.JumpClock(c.seconds);
        }
        EXPECT_TRUE(InputPending());  // a waiting loop wakes to look
        DoEvents();
        step = clock.Read();
        EXPECT_EQ(step.Gap, c.gap) << c.seconds;
        EXPECT_DOUBLE_EQ(step.To - before, c.seconds);
        // The read above moved the starting point on, so one case's gap can't leak into the next.
        EXPECT_FALSE(clock.Read().Gap);  // told once
    }
}

TEST(StayAwake, HoldsNestAndTheLastOneReleases) {
    Session s;
    EXPECT_FALSE(StayingAwake());
    {
        StayAwake outer;
        {
            StayAwake inner;
            EXPECT_TRUE(s.KeptAwake());
        }
        EXPECT_TRUE(s.KeptAwake());
    }
    EXPECT_FALSE(s.KeptAwake());
    // Two nested holds leave just one awake and one idle request: the inner hold adds none.
    std::vector<std::string> what;
    for (const auto& r : s.PowerRequests()) what.push_back(r.What);
    EXPECT_EQ(what, (std::vector<std::string>{"awake", "idle"}));
}

TEST(WakeTimer, IsSetAtALocalTimeAndCancelled) {
    Session s;
    s.SetClock({2000, 1, 1}, u"22:00:00");
    // 22:00 is 79200 seconds; adding 32400 passes midnight at 86400 and leaves 25200, 07:00 the
    // next day.
    SetWakeTimer(LocalClockSeconds() + 9 * 3600);
    ASSERT_TRUE(s.WakeTimerDue());
    EXPECT_EQ(s.WakeTimerDue()->Clock, u"07:00:00");
    EXPECT_EQ(s.WakeTimerDue()->Date, (CivilDate{2000, 1, 2}));
    SetWakeTimer(std::nullopt);
    EXPECT_FALSE(s.WakeTimerDue());
}

}  // namespace
}  // namespace platform
