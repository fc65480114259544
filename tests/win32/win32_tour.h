// A scripted walk through the real timer on the Win32 backend, driven
// through the windows' own messages as a user's clicks would arrive: the main
// window, a countdown watch with its countdown window, "やめる", a noodle run
// to its end, the version window, and quitting. Tests check each stop; the
// screenshot tool saves pictures of the windows.
#pragma once

#include "win32_test_support.h"

namespace timer {
class FrmMain;
}

namespace win32_test {

struct TourStop {
    std::string Name;  // "main", "watching", "countdown", "suspended", "noodle", "about"
    platform::Form* Form = nullptr;
    HWND Window = nullptr;
};

struct TourRecord {
    // What the countdown window drew, with the monotonic time it was drawn.
    std::vector<std::pair<double, std::u16string>> Counts;
    // Seconds from the countdown window's first count to its cancel.
    double CountdownSeconds = 0;
};

// Runs the program (FrmMain::Start inside platform::Run) and calls `atStop`
// at each stop. Returns an empty text, or what went wrong; a stop that does
// not come within `stepTimeoutMs` ends the program.
std::string RunTimerTour(platform::Win32Backend& backend, timer::FrmMain& frm,
                         const std::function<void(const TourStop&)>& atStop,
                         TourRecord* record = nullptr, int stepTimeoutMs = 15000);

}  // namespace win32_test
