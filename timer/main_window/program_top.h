// The program's top: the main window's start-up, the events until the end,
// and an error that no handler caught.
#pragma once

#include <exception>
#include <string>

namespace platform {
class Backend;
}

namespace timer {

class FrmMain;

// Runs the timer until it ends and gives the exit status. An error that no
// handler caught ends the program at once: every window goes, an error box
// tells what went wrong, and the status is 1. The settings file is not
// written on that way out.
int RunTimer(FrmMain& frm);

// The whole program on a window system: the backend installed, the main
// window created and run as above, the backend taken down again.
int RunProgramOn(platform::Backend& backend);

// The error box's text for an error that escaped.
std::u16string FailureText(const std::exception_ptr& failure);

}  // namespace timer
