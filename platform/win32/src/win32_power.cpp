// The system's own power requests behind Win32Backend::KeepAwake and
// Win32Backend::SetWakeTimer.
#include "platform/win32_power.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

namespace platform::system_power {

Calls SystemCalls() {
    Calls c;
    c.SetExecutionState = [](uint32_t flags) {
        return static_cast<uint32_t>(SetThreadExecutionState(static_cast<EXECUTION_STATE>(flags)));
    };
    c.FileTimeNow = [] {
        FILETIME ft;
        GetSystemTimeAsFileTime(&ft);
        // Joins the halves into one count of 100-nanosecond units. The high half is widened before
        // the shift, as shifting a 32-bit value by 32 is undefined.
        return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) |
                                    ft.dwLowDateTime);
    };
    c.CreateTimer = []() -> void* {
        return CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    };
    c.SetTimer = [](void* timer, int64_t due, bool resume) {
        LARGE_INTEGER at;
        // A positive due time is absolute, in the units of FileTimeNow; a negative one would be
        // relative.
        at.QuadPart = due;
        // Where wake timers are not allowed this still succeeds (with
        // ERROR_NOT_SUPPORTED) and fires on time once the system is awake.
        return SetWaitableTimer(static_cast<HANDLE>(timer), &at, 0, nullptr, nullptr,
                                resume ? TRUE : FALSE) != FALSE;
    };
    c.CancelTimer = [](void* timer) {
        return CancelWaitableTimer(static_cast<HANDLE>(timer)) != FALSE;
    };
    c.CloseTimer = [](void* timer) { CloseHandle(static_cast<HANDLE>(timer)); };
    return c;
}

namespace {

std::optional<Calls>& TestCalls() {
    static std::optional<Calls> calls;
    return calls;
}
// The test set wins while there is one; the system's set is built once, at first use.
const Calls& Current() {
    static const Calls system = SystemCalls();
    return TestCalls() ? *TestCalls() : system;
}
void*& Timer() {
    static void* timer = nullptr;
    return timer;
}

}  // namespace

// kEsContinuous makes the request last until the next call, and alone it ends it. Windows keeps
// this per thread, so on and off must come from the same one.
void KeepSystemAwake(bool on) {
    Current().SetExecutionState(on ? kEsContinuous | kEsSystemRequired : kEsContinuous);
}

// One timer serves all requests: a new time replaces the old, and no value cancels and closes it.
// If creation fails, nothing is set and the next call tries again.
void SetWakeTimer(std::optional<double> secondsFromNow) {
    const Calls& c = Current();
    void*& timer = Timer();
    if (!secondsFromNow) {
        if (!timer) return;
        c.CancelTimer(timer);
        c.CloseTimer(timer);
        timer = nullptr;
        return;
    }
    if (!timer) timer = c.CreateTimer();
    if (!timer) return;
    const double ahead = std::max(0.0, *secondsFromNow);
    // 2.5 seconds become 25,000,000 units on top of the present time; negative values count as 0
    // and are due at once.
    c.SetTimer(timer, c.FileTimeNow() + static_cast<int64_t>(std::llround(ahead * 1e7)), true);
}

void SetCallsForTest(std::optional<Calls> calls) {
    // A timer made through one set of calls is closed through the same.
    SetWakeTimer(std::nullopt);
    TestCalls() = std::move(calls);
}

}  // namespace platform::system_power
