#include "timer/app/program_win32.h"

#include "platform/win32_backend.h"
#include "timer/main_window/frm_main.h"
#include "timer/main_window/program_top.h"

namespace timer::app {

int RunWindowsProgram(const std::function<void(platform::Win32Backend&)>& configure) {
    platform::Win32Backend backend;
    if (configure) configure(backend);
    platform::InstallBackend(&backend);
    int code = 0;
    {
        FrmMain frm;
        code = RunTimer(frm);
    }
    platform::InstallBackend(nullptr);
    return code;
}

}  // namespace timer::app
