#pragma once

#include <cstdint>

// Arithmetic on the 24-hour clock: times of day as seconds since midnight,
// readings of the local clock as LocalClockSeconds.
namespace platform {

inline constexpr int32_t kSecondsPerDay = 86400;

// A wait for a shown clock value to change ends this long (about a
// millisecond) after it flips, so that the next pass is sure to see it
// changed. A binary fraction, so that sums of clock readings stay exact.
inline constexpr double kPastFlip = 1.0 / 1024;

// Seconds from `now` to `timeOfDay`, within half a day either way, in
// (-43200, 43200]: negative once it has passed, while a time in the small
// hours seen from the evening still lies ahead.
double SecondsToTimeOfDay(double timeOfDay, double now);

// The first time `timeOfDay` comes after a reading of the local clock: in
// (reading, reading + 1 day].
double NextTimeOfDayAfter(double timeOfDay, double reading);

}  // namespace platform
