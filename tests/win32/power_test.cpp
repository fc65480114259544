// The system's power calls behind keeping awake and the wake timer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32_power.h"

namespace platform {
namespace {

// The system calls as a recording.
struct Recorded {
    std::vector<std::string> calls;
    int timer = 0;  // the one timer's handle is its address
    // The lambdas hold this object's address, so it must outlive their use by system_power.
    system_power::Calls Calls() {
        system_power::Calls c;
        c.SetExecutionState = [this](uint32_t flags) {
            calls.push_back("state " + std::to_string(flags));
            // Not zero, since zero is how the real call reports failure.
            return uint32_t{0x80000000};
        };
        // A fixed clock makes the due times exact numbers.
        c.FileTimeNow = [] { return int64_t{1000}; };
        c.CreateTimer = [this]() -> void* {
            calls.push_back("create");
            return &timer;
        };
        c.SetTimer = [this](void* t, int64_t due, bool resume) {
            // The first number is 1 when the handle is the one that create returned.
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

// Times count in units of 100 ns: 1.5 seconds is 15,000,000, plus the clock's 1000 gives
// 15,001,000, while -2 is held at 1000. The second set reuses the timer, so create appears once;
// clearing it cancels and then closes. The first clearing records nothing.
TEST(SystemPower, KeepsAwakeAndWakesThroughTheSystemsCalls) {
    Recorded r;
    system_power::SetCallsForTest(r.Calls());
    system_power::KeepSystemAwake(true);
    system_power::KeepSystemAwake(false);
    system_power::SetWakeTimer(std::nullopt);  // none to cancel
    system_power::SetWakeTimer(1.5);
    system_power::SetWakeTimer(-2);  // past: due at once
    system_power::SetWakeTimer(std::nullopt);
    // Puts the system's calls back before the recording goes out of scope.
    system_power::SetCallsForTest(std::nullopt);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"state 2147483649", "state 2147483648", "create",
                                                 "set 1 15001000 resume", "set 1 1000 resume",
                                                 "cancel", "close"}));
}

// The system's own calls.
TEST(SystemPower, TheSystemsCallsAnswer) {
    const system_power::Calls c = system_power::SystemCalls();
    void* timer = c.CreateTimer();
    if (!timer) GTEST_SKIP() << "no such calls on this system";
    // One hour ahead, in units of 100 ns, so it cannot fire before it is cancelled.
    EXPECT_TRUE(c.SetTimer(timer, c.FileTimeNow() + 36'000'000'000, true));
    EXPECT_TRUE(c.CancelTimer(timer));
    c.CloseTimer(timer);

    // The call returns the state it replaces, so setting the plain continuous state is also the
    // way to read the current one. Each reading thus resets the state, and the last one puts back
    // what was found here.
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
