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
#include <time.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/qt_backend.h"
#include "platform/system.h"
#include "timer/app/program_linux.h"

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

// The local time of day of a system time, as the program reads its clock.
double SecondsSinceMidnight(const timespec& t) {
    tm local{};
    localtime_r(&t.tv_sec, &local);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + t.tv_nsec / 1e9;
}

// What the trace keeps between its writes: the hooks only copy into room
// kept from the last time, and the lines are formatted 16 at a time, so
// that tracing costs the measured program next to nothing each second.
struct Trace {
    struct Drawn {
        std::u16string Subject, Text;
        bool Pending = false;
    };
    struct Tick {
        double Monotonic = 0;
        timespec Clock{};
        std::u16string Subject, Text;
    };
    std::FILE* File = nullptr;
    std::vector<Drawn> Texts;  // texts drawn, not yet painted
    std::array<Tick, 16> Ticks;
    size_t Count = 0;

    void Text(std::u16string_view subject, std::u16string_view text) {
        for (Drawn& d : Texts) {
            if (d.Subject != subject) continue;
            d.Text.assign(text);
            d.Pending = true;
            return;
        }
        Texts.push_back({std::u16string(subject), std::u16string(text), true});
    }
    void Paint(std::u16string_view subject) {
        for (Drawn& d : Texts) {
            if (!d.Pending || d.Subject != subject) continue;
            Tick& t = Ticks[Count++];
            t.Monotonic = Monotonic();
            clock_gettime(CLOCK_REALTIME, &t.Clock);
            t.Subject.assign(subject);
            t.Text.swap(d.Text);
            d.Pending = false;
            if (Count == Ticks.size()) Flush();
            return;
        }
    }
    void Shown(std::u16string_view subject) {
        Flush();
        timespec clock{};
        const double now = Monotonic();
        clock_gettime(CLOCK_REALTIME, &clock);
        std::fprintf(File, "shown %.6f %.6f %s\n", now, SecondsSinceMidnight(clock),
                     Utf8(subject).c_str());
        std::fflush(File);
    }
    // The last few ticks are lost when the bench ends the program.
    void Flush() {
        for (size_t i = 0; i < Count; ++i) {
            const Tick& t = Ticks[i];
            std::fprintf(File, "tick %.6f %.6f %s %s\n", t.Monotonic, SecondsSinceMidnight(t.Clock),
                         Utf8(t.Subject).c_str(), Utf8(t.Text).c_str());
        }
        Count = 0;
        std::fflush(File);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const char* tracePath = std::getenv("YT_BENCH_TRACE");
    const char* folder = std::getenv("YT_BENCH_FOLDER");
    if (!tracePath || !folder) {
        std::fprintf(stderr, "YT_BENCH_TRACE and YT_BENCH_FOLDER must be set\n");
        return 2;
    }
    static Trace trace;
    trace.File = std::fopen(tracePath, "w");
    if (!trace.File) return 2;
    std::u16string programFolder;
    for (const char* p = folder; *p; ++p) programFolder += static_cast<char16_t>(*p);
    platform::SetProgramFolderOverride(programFolder);

    return timer::app::RunProgram(argc, argv, [](platform::QtBackend& backend) {
        backend.SetTrace(
            [](std::string_view event, std::u16string_view subject, std::u16string_view detail) {
                if (event == "text")
                    trace.Text(subject, detail);
                else if (event == "paint")
                    trace.Paint(subject);
                else if (event == "shown")
                    trace.Shown(subject);
            });
    });
}
