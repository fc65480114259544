// The settings file as found on disk: any bytes are read without a crash,
// and what a save writes reads back as the same entries (with each value as
// code page 932 can hold it).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_scratch.h"
#include "platform/codepage.h"
#include "timer/settings_file/settings_file.h"

namespace {

using timer::settings_file::Entry;
using timer::settings_file::ReadStatus;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path file = fuzz::ScratchFolder() / "Yudetama Timer.Ini";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const std::u16string path = file.u16string();

    const auto first = timer::settings_file::Read(path);
    if (first.status != ReadStatus::Read) {
        if (size <= 64 * 1024) std::abort();  // a small regular file is always read
        return 0;
    }
    if (!timer::settings_file::Write(path, first.entries)) std::abort();
    const auto again = timer::settings_file::Read(path);
    std::vector<Entry> expected = first.entries;
    for (Entry& e : expected) e.value = platform::FromAnsi(platform::ToAnsi(e.value));
    if (again.status != ReadStatus::Read || again.entries != expected) std::abort();
    return 0;
}
