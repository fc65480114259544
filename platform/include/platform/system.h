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

// The user's own folders for the program, where an installed copy keeps what
// it writes (its folder under Program Files or /usr is not the user's):
//   Settings: $XDG_CONFIG_HOME/yudetama-timer (~/.config/yudetama-timer),
//             %APPDATA%\Yudetama Timer
//   Data:     $XDG_DATA_HOME/yudetama-timer (~/.local/share/yudetama-timer),
//             %LOCALAPPDATA%\Yudetama Timer
// Empty where the system names no such folder. Not created.
enum class UserFolderKind { Settings, Data };
std::u16string UserFolder(UserFolderKind kind);

// Whether this process may create files in the folder.
bool FolderWritable(std::u16string_view folder);

// Makes the folder with its missing parents, the new ones open to the user
// alone; true when the folder is there afterwards.
bool MakeUserFolder(std::u16string_view folder);

// The folder for the settings file `fileName`: the program's folder when the
// file lies there or the folder may be written (a portable copy: the build
// tree, an unpacked zip), else the user's settings folder, made as needed (an
// installed copy). The program asks once, at start-up.
std::u16string SettingsFolder(std::u16string_view fileName);

// Test seams: while set, the override answers instead of the system.
void SetTodayOverride(std::optional<CivilDate> date);
void SetProgramFolderOverride(std::optional<std::u16string> folder);
// Test seam: the clock that SecondsSinceMidnight, TimeText and
// LocalClockSeconds read runs this many seconds ahead of the backend's, as
// if it had been set (0: as it is). The monotonic clock is not moved.
void SetClockShift(double seconds);

}  // namespace platform
