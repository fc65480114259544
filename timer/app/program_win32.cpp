/*
 * Builds the Win32 backend on the stack, so it outlives the whole run that RunProgramOn makes with
 * it.
 */
#include "timer/app/program_win32.h"

#include "platform/win32_backend.h"
#include "timer/main_window/program_top.h"

namespace timer::app {

int RunWindowsProgram(const std::function<void(platform::Win32Backend&)>& configure) {
    platform::Win32Backend backend;
    if (configure) configure(backend);
    return RunProgramOn(backend);
}

}  // namespace timer::app
