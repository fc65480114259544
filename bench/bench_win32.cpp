// The Windows program as it runs, with a trace of what reaches the screen for
// the benchmark (bench/run-windows): the program's own start-up and windows,
// the Win32 backend, and a line per event in the file named by YT_BENCH_TRACE:
//
//     shown  <monotonic> <clock> <form> <unix time>   a window's first paint
//     drawn  <monotonic> <clock> <subject> <text>     a text drawn into a surface
//     tick   <monotonic> <clock> <subject> <text>     a new text painted on screen
//
// Its CPU, wake-ups and memory are not the bench's figures: those are read
// from the release program, which has no trace.
//
// YT_BENCH_FOLDER stands in for the program's folder (its settings file). The
// exit request never leaves the program.
#include <windows.h>
// The layer's names, not the system's macros.
#undef MessageBox
#undef PlaySound
#undef ExitWindows

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/codepage.h"
#include "platform/services.h"
#include "platform/system.h"
#include "platform/win32_backend.h"
#include "timer/app/program_win32.h"

namespace {

double Monotonic() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double UnixTime() {
    FILETIME ft;
    GetSystemTimePreciseAsFileTime(&ft);
    const ULONGLONG t = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return static_cast<double>(t - 116444736000000000ULL) / 1e7;
}

std::u16string Env(const wchar_t* name) {
    wchar_t buf[32768];
    const DWORD n = GetEnvironmentVariableW(name, buf, 32768);
    return n == 0 || n >= 32768 ? std::u16string()
                                : std::u16string(reinterpret_cast<const char16_t*>(buf), n);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const std::u16string tracePath = Env(L"YT_BENCH_TRACE"), folder = Env(L"YT_BENCH_FOLDER");
    if (tracePath.empty() || folder.empty()) return 2;
    std::FILE* trace = _wfopen(reinterpret_cast<const wchar_t*>(tracePath.c_str()), L"w");
    if (!trace) return 2;
    platform::SetProgramFolderOverride(folder);

    std::map<std::u16string, std::u16string> drawn;  // texts drawn, not yet painted
    const int code = timer::app::RunWindowsProgram([&](platform::Win32Backend& backend) {
        backend.SetExitRequest([](uint32_t, uint32_t) { return 1; });
        backend.SetTrace([&, trace](std::string_view event, std::u16string_view subject,
                                    std::u16string_view detail) {
            const double now = Monotonic(), clock = platform::SecondsSinceMidnight();
            const std::string who = platform::ToUtf8(subject);
            if (event == "text") {
                drawn[std::u16string(subject)] = detail;
                std::fprintf(trace, "drawn %.6f %.6f %s %s\n", now, clock, who.c_str(),
                             platform::ToUtf8(detail).c_str());
                return;
            }
            if (event == "shown") {
                std::fprintf(trace, "shown %.6f %.6f %s %.6f\n", now, clock, who.c_str(),
                             UnixTime());
            } else if (event == "paint") {
                auto it = drawn.find(std::u16string(subject));
                if (it == drawn.end()) return;
                std::fprintf(trace, "tick %.6f %.6f %s %s\n", now, clock, who.c_str(),
                             platform::ToUtf8(it->second).c_str());
                drawn.erase(it);
            }
            std::fflush(trace);
        });
    });
    std::fclose(trace);
    return code;
}
