// Yudetama Timer on Windows.
#include <windows.h>

#include "timer/app/program_win32.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return timer::app::RunWindowsProgram(); }
