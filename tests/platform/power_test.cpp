// Time across the computer's sleep: gaps of the clock, keep-awake holds and
// the wake timer, and the system calls behind them on Windows.
#include "platform/power.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/pump.h"
#include "platform/system_power.h"

namespace platform {
namespace {

using headless::Session;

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
    std::vector<std::string> what;
    for (const auto& r : s.PowerRequests()) what.push_back(r.What);
    EXPECT_EQ(what, (std::vector<std::string>{"awake", "idle"}));
}

TEST(WakeTimer, IsSetAtALocalTimeAndCancelled) {
    Session s;
    s.SetClock({2000, 1, 1}, u"22:00:00");
    SetWakeTimer(LocalClockSeconds() + 9 * 3600);
    ASSERT_TRUE(s.WakeTimerDue());
    EXPECT_EQ(s.WakeTimerDue()->Clock, u"07:00:00");
    EXPECT_EQ(s.WakeTimerDue()->Date, (CivilDate{2000, 1, 2}));
    SetWakeTimer(std::nullopt);
    EXPECT_FALSE(s.WakeTimerDue());
}

// The system calls as a recording, under every platform's build.
struct Recorded {
    std::vector<std::string> calls;
    int timer = 0;  // the one timer's handle is its address
    system_power::Calls Calls() {
        system_power::Calls c;
        c.SetExecutionState = [this](uint32_t flags) {
            calls.push_back("state " + std::to_string(flags));
            return uint32_t{0x80000000};
        };
        c.FileTimeNow = [] { return int64_t{1000}; };
        c.CreateTimer = [this]() -> void* {
            calls.push_back("create");
            return &timer;
        };
        c.SetTimer = [this](void* t, int64_t due, bool resume) {
            calls.push_back("set " + std::to_string(t == &timer) + " " + std::to_string(due) +
                            (resume ? " resume" : ""));
            return true;
        };
        c.CancelTimer = [this](void*) {
            calls.push_back("cancel");
            return true;
        };
        c.CloseTimer = [this](void*) { calls.push_back("close"); };
        return c;
    }
};

TEST(SystemPower, KeepsAwakeAndWakesThroughTheSystemsCalls) {
    Recorded r;
    system_power::SetCallsForTest(r.Calls());
    system_power::KeepSystemAwake(true);
    system_power::KeepSystemAwake(false);
    system_power::SetWakeTimer(std::nullopt);  // none to cancel
    system_power::SetWakeTimer(1.5);
    system_power::SetWakeTimer(-2);  // past: due at once
    system_power::SetWakeTimer(std::nullopt);
    system_power::SetCallsForTest(std::nullopt);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"state 2147483649", "state 2147483648", "create",
                                                 "set 1 15001000 resume", "set 1 1000 resume",
                                                 "cancel", "close"}));
}

// The system's own calls, where there are any (Windows, and Wine).
TEST(SystemPower, TheSystemsCallsAnswer) {
    const system_power::Calls c = system_power::SystemCalls();
    void* timer = c.CreateTimer();
    if (!timer) GTEST_SKIP() << "no such calls on this system";
    EXPECT_TRUE(c.SetTimer(timer, c.FileTimeNow() + 36'000'000'000, true));
    EXPECT_TRUE(c.CancelTimer(timer));
    c.CloseTimer(timer);

    const uint32_t before = c.SetExecutionState(system_power::kEsContinuous);
    system_power::KeepSystemAwake(true);
    EXPECT_EQ(c.SetExecutionState(system_power::kEsContinuous),
              system_power::kEsContinuous | system_power::kEsSystemRequired);
    system_power::KeepSystemAwake(false);
    EXPECT_EQ(c.SetExecutionState(before | system_power::kEsContinuous),
              system_power::kEsContinuous);
}

}  // namespace
}  // namespace platform
