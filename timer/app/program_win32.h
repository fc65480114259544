// The Windows program: the Win32 backend under the timer's main window.
#pragma once

#include <functional>

namespace platform {
class Win32Backend;
}

namespace timer::app {

// Runs Yudetama Timer until it ends; `configure` may adjust the backend
// before the first window opens (tests and measurements do).
int RunWindowsProgram(const std::function<void(platform::Win32Backend&)>& configure = {});

}  // namespace timer::app
