// The few system facts the module reads, behind a seam that tests can set.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct CivilDate {
    int Year = 0;
    int Month = 0;
    int Day = 0;
    friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

// Today's date from the system clock (local time).
CivilDate Today();

// The folder that holds the running program, without a trailing separator.
std::u16string ProgramFolder();

// The separator of this system's native paths: "\\" on Windows, "/" elsewhere.
std::u16string_view NativePathSeparator();

// Test seams: while set, the override answers instead of the system.
void SetTodayOverride(std::optional<CivilDate> date);
void SetProgramFolderOverride(std::optional<std::u16string> folder);
// Test seam: the clock that SecondsSinceMidnight, TimeText and
// LocalClockSeconds read runs this many seconds ahead of the backend's, as
// if it had been set (0: as it is). The monotonic clock is not moved.
void SetClockShift(double seconds);

}  // namespace platform
