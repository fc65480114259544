// The event pump, waiting without spinning, and the end of the program.
//
// Loops that poll (a watch, a countdown) call DoEvents once a pass and then
// wait until the next moment their output can change, or until an event
// arrives, whichever is first:
//
//     for (;;) {
//         platform::DoEvents();
//         if (done) break;
//         platform::WaitForEventOrUntilTimeOfDay(std::floor(platform::SecondsSinceMidnight()) + 1);
//     }
//
// End() throws ProgramEnd, which unwinds every handler and loop up to Run();
// afterwards DoEvents and the waits throw it again, so nothing runs on. Catch
// blocks around pump calls must let ProgramEnd through; it does not derive
// from std::exception, so `catch (const std::exception&)` lets it pass.
#pragma once

#include <exception>
#include <functional>

namespace platform {

// Thrown by End(); caught by Run().
struct ProgramEnd {};

// Processes every pending event, running its handlers nested in the caller.
void DoEvents();

// Blocks until an event is pending or the deadline has come; true when an
// event is pending. The deadline is on the monotonic clock
// (MonotonicSeconds) or a time of day (seconds since midnight), taken within
// 12 hours either way of the clock: 00:00:01 seen from 23:59:59 is two seconds
// ahead, 23:59:59 seen from 00:00:01 has passed.
bool WaitForEventOrUntilMonotonic(double monotonicDeadline);
bool WaitForEventOrUntilTimeOfDay(double secondsSinceMidnight);
bool WaitForEventOrFor(double seconds);
// Blocks until an event is pending.
void WaitForEvent();

// Ends the program at once: every form is dropped without its handlers, no
// further handler runs, and Run() returns.
[[noreturn]] void End();
bool ProgramEnded();

// Runs the program: calls `startup` (which creates and shows the first form),
// then processes events until End(), until no form is loaded, or, in the
// headless backend, until nothing is pending and nothing is scripted.
// ProgramEnd stops it normally; any other exception propagates, as an error
// that reaches a handler ends the program. Returns the exit code (0).
int Run(const std::function<void()>& startup);

// Run() for the program's top. An exception that escapes it (an error no
// handler caught) drops every form at once, so that no further handler runs,
// then calls `report` with it, which may show a message box, and gives 1.
int RunReportingFailure(const std::function<void()>& startup,
                        const std::function<void(std::exception_ptr)>& report);

}  // namespace platform
