// Helpers shared by the layer's sources (not part of its interface).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/backend.h"
#include "platform/codepage.h"
#include "platform/system.h"

namespace platform::detail {

// The errors of a property set to a value it does not take, and of a layout
// entry that cannot be built (ui.cpp).
[[noreturn]] void Invalid(const Control& c, const char* property);
[[noreturn]] void DesignError(const LayoutEntry& e, const std::string& what);

// HH:MM:SS of a time of day in seconds (the fraction cut off).
std::u16string ClockText(double secondsSinceMidnight);
// Empties the event queue and forgets an earlier End() (pump.cpp).
void ResetPump();

// The real system's answers, behind the backend and the test overrides.
CivilDate SystemToday();
ClockReading SystemClock();
double SystemMonotonic();
std::u16string SystemProgramFolder();
std::u16string SystemUserFolder(UserFolderKind kind);
bool SystemFolderWritable(std::u16string_view folder);
bool SystemMakeUserFolder(std::u16string_view folder);
// Whether the path names anything (a link, even a dangling one, counts).
bool SystemEntryExists(std::u16string_view path);
// The local calendar time of a system time (the per-OS files).
std::tm LocalTime(std::time_t t);

// Days since 1970-01-01 of a civil date (proleptic Gregorian), and back.
int64_t DaysFromCivil(CivilDate d);
CivilDate CivilFromDays(int64_t days);
// The clock of the installed backend (or the system's), with the test shift.
ClockReading ReadLocalClock();

// Nearest integer (halves away from zero), clamped to the int range: pixel
// coordinates of far-off points stay finite.
int ToPixel(double v);

// The generation of the installed backend: surfaces re-create their backing
// image when it changed.
uint64_t BackendGeneration();

}  // namespace platform::detail
