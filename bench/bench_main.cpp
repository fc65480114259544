// The timer as the desktop runs it, with a trace of what reaches the screen
// for the benchmark: the program's own start-up and windows, the Qt backend,
// and a line per event in the file named by YT_BENCH_TRACE:
//
//     shown <monotonic> <clock> <form>            a window's first paint
//     tick  <monotonic> <clock> <subject> <text>  a new text painted on screen
//
// (shown lines are written at once, ticks in batches)
//
// YT_BENCH_FOLDER stands in for the program's folder (its settings file).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/qt_backend.h"
#include "platform/services.h"
#include "platform/system.h"
#include "timer/app/program.h"

namespace {

std::string Utf8(std::u16string_view s) {
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

double Monotonic() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
    const char* tracePath = std::getenv("YT_BENCH_TRACE");
    const char* folder = std::getenv("YT_BENCH_FOLDER");
    if (!tracePath || !folder) {
        std::fprintf(stderr, "YT_BENCH_TRACE and YT_BENCH_FOLDER must be set\n");
        return 2;
    }
    std::FILE* trace = std::fopen(tracePath, "w");
    if (!trace) return 2;
    std::u16string programFolder;
    for (const char* p = folder; *p; ++p) programFolder += static_cast<char16_t>(*p);
    platform::SetProgramFolderOverride(programFolder);

    std::map<std::u16string, std::u16string> drawn;  // texts drawn, not yet painted
    long ticks = 0;
    return timer::app::RunProgram(argc, argv, [&](platform::QtBackend& backend) {
        backend.SetTrace([&, trace](std::string_view event, std::u16string_view subject,
                                    std::u16string_view detail) {
            if (event == "text") {
                drawn[std::u16string(subject)] = detail;
                return;
            }
            const double now = Monotonic(), clock = platform::SecondsSinceMidnight();
            if (event == "shown") {
                std::fprintf(trace, "shown %.6f %.6f %s\n", now, clock, Utf8(subject).c_str());
            } else if (event == "paint") {
                auto it = drawn.find(std::u16string(subject));
                if (it == drawn.end()) return;
                std::fprintf(trace, "tick %.6f %.6f %s %s\n", now, clock, Utf8(subject).c_str(),
                             Utf8(it->second).c_str());
                drawn.erase(it);
                // Ticks reach the file 16 at a time, so that the trace
                // costs the program next to nothing; the last few are lost
                // when the bench ends it.
                if (++ticks % 16 != 0) return;
            }
            std::fflush(trace);
        });
    });
}
