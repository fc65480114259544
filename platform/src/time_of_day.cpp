/*
 * Does clock arithmetic in seconds that wraps at midnight.
 */
#include "platform/time_of_day.h"

#include <cmath>

namespace platform {

namespace {
constexpr double kDay = kSecondsPerDay;
constexpr double kHalfDay = kDay / 2;
}  // namespace

// Gives the shorter way round, negative for the past: 600 seen from 85800 is -85200, which wraps
// to 1200.
double SecondsToTimeOfDay(double timeOfDay, double now) {
    double delta = timeOfDay - now;
    if (delta > kHalfDay) delta -= kDay;
    if (delta <= -kHalfDay) delta += kDay;
    return delta;
}

double NextTimeOfDayAfter(double timeOfDay, double reading) {
    double next = std::floor(reading / kDay) * kDay + timeOfDay;
    if (next <= reading) next += kDay;
    return next;
}

}  // namespace platform
