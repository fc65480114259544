// Time across the computer's own sleep: keeping it awake while the program
// waits for a moment, waking it for one, and telling a waiting loop that time
// jumped (a suspend and resume, or the clock set).
//
//     platform::StayAwake awake;           // no idle suspend while it lives
//     platform::ClockWatch clock;
//     for (;;) {
//         platform::DoEvents();
//         const platform::ClockWatch::Step step = clock.Read();
//         if (step.Gap && PassedInBetween(step.From, step.To)) ...
//         platform::WaitForEventOrUntilTimeOfDay(next);  // a jump wakes it too
//     }
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// While at least one lives, the system is asked not to sleep for idleness.
// A suspend the user asks for (menu, lid, power button) still happens, and
// the request dies with the process.
class StayAwake {
  public:
    StayAwake();
    ~StayAwake();
    StayAwake(const StayAwake&) = delete;
    StayAwake& operator=(const StayAwake&) = delete;
};
bool StayingAwake();

// The local date and time of day from one reading of the clock, as seconds
// since 1970-01-01 00:00 local time.
double LocalClockSeconds();

// Times the system told of a resume from sleep since the program started.
uint64_t ResumeCount();

// A jump of the time-of-day clock against the monotonic clock larger than
// this is a gap: the computer slept, or the clock (or its time zone) was set.
inline constexpr double kGapSeconds = 5;

// Reads the clock and tells what happened to it since the last reading.
class ClockWatch {
  public:
    ClockWatch();  // takes the first reading
    struct Step {
        double From = 0;       // the last reading (LocalClockSeconds)
        double To = 0;         // this one
        double TimeOfDay = 0;  // this one's seconds since midnight
        // The clock jumped between them, or the system resumed meanwhile.
        bool Gap = false;
    };
    Step Read();

  private:
    double wall_ = 0, mono_ = 0;
    uint64_t resumes_ = 0;
};

// Wakes the computer from sleep at that local time (LocalClockSeconds), where
// the system allows a program to; nullopt cancels. One timer for the program.
void SetWakeTimer(std::optional<double> localClockSeconds);

}  // namespace platform
