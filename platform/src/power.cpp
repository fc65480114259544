/*
 * Counts the requests to keep the machine awake, converts dates to day numbers and back, and
 * detects jumps of the local clock. Wall time becomes seconds since 1970-01-01, so two readings
 * can be subtracted across midnight. ClockWatch sets how far that time moved against the monotonic
 * clock. Notices of a resume or a clock change post an empty action, so that a waiting loop
 * returns and can read again.
 */
#include "platform/power.h"

#include <cmath>

#include "internal.h"
#include "platform/backend.h"
#include "platform/services.h"

namespace platform {
namespace {

int g_awake = 0;
uint64_t g_resumes = 0;

// Nothing is pending, but a loop must look at the clock again.
void WakeWaits() {
    PostInput([] {});
}

}  // namespace

namespace detail {
// Years are counted from March, which puts the leap day last. 1970-01-01 becomes y 1969, era 4,
// yoe 369, doy 306 and doe 135080, and 584388 + 135080 - 719468 gives day 0.
int64_t DaysFromCivil(CivilDate d) {
    const int64_t y = d.Year - (d.Month <= 2);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (d.Month + (d.Month > 2 ? -3 : 9)) + 2) / 5 + d.Day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

CivilDate CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(yoe + era * 400 + (month <= 2)), month, day};
}
}  // namespace detail

StayAwake::StayAwake() {
    // Requests nest: the backend hears of the first one here and of the last one's end in the
    // destructor.
    if (g_awake++ == 0)
        if (Backend* b = CurrentBackend()) b->KeepAwake(true);
}

StayAwake::~StayAwake() {
    if (--g_awake == 0)
        if (Backend* b = CurrentBackend()) b->KeepAwake(false);
}

bool StayingAwake() { return g_awake > 0; }

namespace {
double WallSeconds(const ClockReading& r) {
    return static_cast<double>(detail::DaysFromCivil(r.Date)) * 86400 + r.Seconds;
}
}  // namespace

double LocalClockSeconds() { return WallSeconds(detail::ReadLocalClock()); }

uint64_t ResumeCount() { return g_resumes; }

void NotifyResumed() {
    ++g_resumes;
    WakeWaits();
}

void NotifyClockChanged() { WakeWaits(); }

ClockWatch::ClockWatch()
    : wall_(LocalClockSeconds()), mono_(MonotonicSeconds()), resumes_(g_resumes) {}

ClockWatch::Step ClockWatch::Read() {
    Step step;
    step.From = wall_;
    const ClockReading r = detail::ReadLocalClock();
    step.To = wall_ = WallSeconds(r);
    step.TimeOfDay = r.Seconds;
    const double mono = MonotonicSeconds();
    // Normal running cancels out: wall time 3600 s ahead with 10 s of monotonic time is a jump of
    // 3590.
    const double jump = (step.To - step.From) - (mono - mono_);
    mono_ = mono;
    step.Gap = std::fabs(jump) > kGapSeconds || resumes_ != g_resumes;
    resumes_ = g_resumes;
    return step;
}

void SetWakeTimer(std::optional<double> localClockSeconds) {
    Backend& b = RequireBackend();
    if (!localClockSeconds) return b.SetWakeTimer(std::nullopt);
    b.SetWakeTimer(*localClockSeconds - LocalClockSeconds());
}

}  // namespace platform
