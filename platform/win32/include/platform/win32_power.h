// The system's own power requests, which the Win32 window system makes none of
// itself: keeping the system awake while the program waits for a moment, and a
// timer that wakes the system for one. The Win32 backend answers
// Backend::KeepAwake with KeepSystemAwake and Backend::SetWakeTimer with
// SetWakeTimer, on the thread of its windows. (The Qt backend asks the desktop
// over D-Bus instead.)
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace platform::system_power {

// Windows: SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED) while
// on, ES_CONTINUOUS alone after. The display may still turn off.
void KeepSystemAwake(bool on);

// Windows: a waitable timer with resume (CreateWaitableTimerExW +
// SetWaitableTimer, fResume) due that many seconds from now; nullopt cancels
// and closes it. The system wakes only where its power options allow wake
// timers.
void SetWakeTimer(std::optional<double> secondsFromNow);

inline constexpr uint32_t kEsContinuous = 0x80000000;
inline constexpr uint32_t kEsSystemRequired = 0x00000001;

// The calls made, as the system's functions take them (a seam for tests).
struct Calls {
    std::function<uint32_t(uint32_t flags)> SetExecutionState;
    // The system time as a FILETIME count (100 ns since 1601, UTC).
    std::function<int64_t()> FileTimeNow;
    // A new waitable timer, or null.
    std::function<void*()> CreateTimer;
    // Due: an absolute FILETIME count.
    std::function<bool(void* timer, int64_t due, bool resume)> SetTimer;
    std::function<bool(void* timer)> CancelTimer;
    std::function<void(void* timer)> CloseTimer;
};
// The system's own calls.
Calls SystemCalls();
// While set, these are called instead of the system's; nullopt restores them.
void SetCallsForTest(std::optional<Calls> calls);

}  // namespace platform::system_power
