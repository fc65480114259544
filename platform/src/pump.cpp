/*
 * Runs the program's event loop on a queue of posted actions. Run calls the startup function, then
 * alternates DoEvents, which runs the queue, with a wait in the backend, until no form is loaded
 * or the backend reports itself idle. The WaitForEvent functions only wait; running what arrived
 * is left to the caller. End sets a flag and throws ProgramEnd, which unwinds nested loops up to
 * Run, and while the flag is set DoEvents and the waits throw it again.
 */
#include "platform/pump.h"

#include <cmath>
#include <deque>
#include <functional>
#include <string>

#include "internal.h"
#include "platform/backend.h"
#include "platform/services.h"
#include "platform/time_of_day.h"
#include "platform/ui.h"

namespace platform {
namespace {

std::deque<std::function<void()>>& Queue() {
    static std::deque<std::function<void()>> q;
    return q;
}
bool g_ended = false;

void ThrowIfEnded() {
    if (g_ended) throw ProgramEnd{};
}

bool AnyFormLoaded() {
    for (Form* f : Forms())
        if (f->Loaded()) return true;
    return false;
}

std::string DescribeForms() {
    std::string out;
    for (Form* f : Forms()) {
        if (!f->Loaded()) continue;
        if (!out.empty()) out += ", ";
        out += ToUtf8(f->Name());
        if (f == ModalForm()) out += " (modal)";
    }
    return out.empty() ? "no form loaded" : "open: " + out;
}

}  // namespace

namespace detail {
void ResetPump() {
    Queue().clear();
    g_ended = false;
}
}  // namespace detail

void PostInput(std::function<void()> action) { Queue().push_back(std::move(action)); }

bool InputPending() { return !Queue().empty(); }

void DoEvents() {
    ThrowIfEnded();
    Backend& backend = RequireBackend();
    backend.PumpNative();
    while (!Queue().empty()) {
        // Taken off the queue before it runs, because the action may call DoEvents itself, or End,
        // which clears the queue and would destroy a function still running.
        auto action = std::move(Queue().front());
        Queue().pop_front();
        action();
        // Stops the loop even if the action called End and swallowed the exception.
        ThrowIfEnded();
        if (Queue().empty()) backend.PumpNative();
    }
}

bool WaitForEventOrUntilMonotonic(double monotonicDeadline) {
    ThrowIfEnded();
    Backend& backend = RequireBackend();
    if (InputPending()) return true;
    // Input is checked first, so a queued action wins over a deadline already past.
    if (monotonicDeadline <= backend.MonotonicSeconds()) return false;
    backend.WaitNative(monotonicDeadline);
    ThrowIfEnded();
    return InputPending();
}

bool WaitForEventOrUntilTimeOfDay(double secondsSinceMidnight) {
    // Within 12 hours either way: midnight may lie between clock and deadline.
    const double delta = SecondsToTimeOfDay(secondsSinceMidnight, SecondsSinceMidnight());
    // At 23:59:50 a deadline of 10 seconds past midnight gives a delta of 20; a deadline just gone
    // gives a negative delta, and the wait returns at once.
    return WaitForEventOrUntilMonotonic(MonotonicSeconds() + delta);
}

bool WaitForEventOrFor(double seconds) {
    return WaitForEventOrUntilMonotonic(MonotonicSeconds() + seconds);
}

void WaitForEvent() {
    ThrowIfEnded();
    Backend& backend = RequireBackend();
    while (!InputPending()) {
        // Idle with an empty queue is an error here, as the caller cannot go on without input; in
        // Run the same state is a normal end.
        if (backend.WaitNative(std::nullopt) == WaitResult::Idle && !InputPending()) {
            backend.WaitingForever(DescribeForms());
            throw std::runtime_error("waiting for input that cannot come");
        }
        ThrowIfEnded();
    }
}

void End() {
    g_ended = true;
    Queue().clear();
    for (Form* f : Forms()) f->Discard();
    throw ProgramEnd{};
}

bool ProgramEnded() { return g_ended; }

int Run(const std::function<void()>& startup) {
    try {
        ThrowIfEnded();
        Backend& backend = RequireBackend();
        startup();
        for (;;) {
            DoEvents();
            if (!AnyFormLoaded()) break;
            if (InputPending()) continue;
            if (backend.WaitNative(std::nullopt) == WaitResult::Idle && !InputPending()) break;
        }
    } catch (const ProgramEnd&) {
    }
    return 0;
}

int RunReportingFailure(const std::function<void()>& startup,
                        const std::function<void(std::exception_ptr)>& report) {
    std::exception_ptr failure;
    try {
        return Run(startup);
    } catch (...) {
        failure = std::current_exception();
    }
    Queue().clear();
    for (Form* f : Forms()) f->Discard();
    try {
        report(failure);
    } catch (const ProgramEnd&) {
    } catch (...) {
        // Nothing more can be told: the status still says it.
    }
    // Set only after the report, since MsgBox throws ProgramEnd once the flag is set.
    g_ended = true;
    return 1;
}

}  // namespace platform
