// The settings file as found on disk: any bytes are read without a crash,
// and what a save writes reads back as the same entries. The same bytes, as
// UTF-8 text cut into values, make entries of any characters (the file's
// UTF-8 form, line breaks and all) that a save and a read give back whole.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_scratch.h"
#include "fuzz_target.h"
#include "platform/codepage.h"
#include "platform/ui.h"
#include "timer/settings_file/settings_file.h"

namespace {

namespace sf = timer::settings_file;
using sf::Entry;
using sf::ReadStatus;

// A save that fails is one whose file would be too large to read.
void SaveReadsBack(const std::u16string& path, const std::vector<Entry>& entries) {
    if (!sf::Write(path, entries)) {
        if (sf::Encode(sf::Format(entries)).size() <= sf::kMaxFileBytes) std::abort();
        return;
    }
    std::vector<Entry> expected = entries;
    for (Entry& e : expected) e.value = platform::SingleLineText(e.value);
    const auto again = sf::Read(path);
    if (again.status != ReadStatus::Read || again.entries != expected) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path file = fuzz::ScratchFolder() / "Yudetama Timer.Ini";
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(size));
    const std::u16string path = file.u16string();

    const auto first = sf::Read(path);
    if (first.status != ReadStatus::Read) {
        if (size <= sf::kMaxFileBytes) std::abort();  // a regular file that small is always read
        return 0;
    }
    SaveReadsBack(path, first.entries);

    // Tabs cut the text into values, one for each key in turn.
    std::vector<Entry> typed;
    const std::u16string text = platform::FromUtf8(bytes);
    size_t start = 0;
    for (int key = 0; start <= text.size(); ++key) {
        const size_t end = std::min(text.find(u'\t', start), text.size());
        typed.push_back({static_cast<sf::Key>(key % 15), text.substr(start, end - start)});
        start = end + 1;
    }
    SaveReadsBack(path, typed);
    return 0;
}
