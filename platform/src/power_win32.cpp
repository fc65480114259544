/*
 * Fills a table of callables with the Win32 execution-state and waitable-timer calls, keeping
 * Windows types out of the signatures: handles travel as void* and results as plain integers or
 * bools.
 */
#include <windows.h>

#include "platform/system_power.h"

namespace platform::system_power {

Calls SystemCalls() {
    Calls c;
    c.SetExecutionState = [](uint32_t flags) {
        return static_cast<uint32_t>(SetThreadExecutionState(static_cast<EXECUTION_STATE>(flags)));
    };
    c.FileTimeNow = [] {
        FILETIME ft;
        GetSystemTimeAsFileTime(&ft);
        // The high half is widened before the shift, since shifting a 32-bit value by 32 is
        // undefined.
        return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) |
                                    ft.dwLowDateTime);
    };
    c.CreateTimer = []() -> void* {
        return CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    };
    c.SetTimer = [](void* timer, int64_t due, bool resume) {
        LARGE_INTEGER at;
        // The sign carries meaning: a negative due time is relative, a positive one an absolute
        // UTC file time, both in 100 ns units.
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

}  // namespace platform::system_power
