// The timer's start-up on the headless backend with a fuzzed settings file
// and clock: whatever the file holds, the program starts, may watch, and
// ends when the user restores and quits, with no error escaping.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_scratch.h"
#include "fuzz_target.h"
#include "platform/headless.h"
#include "platform/pump.h"
#include "timer/main_window/frm_main.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using platform::headless::Action;
    // The first two bytes pick the time of day the program starts at.
    if (size < 2) return 0;
    const double start = (data[0] << 8 | data[1]) * 86400.0 / 65536.0;
    std::ofstream(fuzz::ScratchFolder() / "Yudetama Timer.Ini", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(size - 2));

    platform::headless::Session s;
    s.SetProgramFolder(fuzz::ScratchFolder().u16string());
    s.SetClock({2000, 1, 1}, start);
    s.SetHorizon(600);
    // The user comes back, stops the watch and quits through the frame.
    s.After(90, Action::Restore(u"FrmMain"));
    s.After(120, Action::Close(u"FrmMain"));
    timer::FrmMain frm;
    platform::Run([&] { frm.Form_Initialize(); });
    return 0;
}
