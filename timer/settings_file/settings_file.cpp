/*
 * Converts settings between a list of key and value entries and the bytes of a text file. Read
 * takes the bytes through Decode and SplitLines to ParseLine, dropping lines without a known key;
 * Write goes back through Format and Encode before it replaces the file. Values stay text on this
 * path, and BooleanValue and NumberValue check and convert them separately, giving nullopt for
 * text they refuse.
 */
#include "timer/settings_file/settings_file.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "gentoolcmd/rules.h"
#include "platform/codepage.h"
#include "platform/ui.h"
#include "timer/settings_file/settings_file_io.h"

namespace timer::settings_file {
namespace {

// A text's position here is the numeric value of its Key, both when writing and when parsing, so
// the order must follow the enum. Each text is ten characters long, which the fixed offsets below
// rely on.
constexpr std::array<std::u16string_view, 15> kWrittenKeys = {
    u"UserName: ", u"Ohayo-  : ", u"TimeH(0): ", u"TimeM(0): ", u"Oyasumi-: ",
    u"TimeH(1): ", u"Timem(1): ", u"Start   : ", u"Wave    : ", u"WaveFile: ",
    u"TimeChk : ", u"ChkCount: ", u"CountDwn: ", u"TimeM(4): ", u"SaveSet : ",
};

// No file in code page 932 starts so: the writer's begins with a key, and
// 0xEF 0xBB is no character there.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The comparison covers nine characters, up to the colon. The tenth is skipped unchecked, so
// "UserName: Ann" gives the value "Ann".
constexpr size_t kKeyLength = 9;
constexpr size_t kValueStart = 10;

bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (platform::AsciiUpper(a[i]) != platform::AsciiUpper(b[i])) return false;
    return true;
}

}  // namespace

// A key outside the table makes at() throw std::out_of_range.
std::u16string_view WrittenKey(Key key) { return kWrittenKeys.at(static_cast<size_t>(key)); }

// CR, LF and the pair CR LF each end one line. "a\r\n\nb" gives "a", an empty line and "b"; a
// break at the very end adds no further line.
std::vector<std::u16string> SplitLines(std::u16string_view text) {
    std::vector<std::u16string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of(u"\r\n", start);
        if (end == std::u16string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == u'\r' && start < text.size() && text[start] == u'\n') ++start;
    }
    return lines;
}

// A line shorter than nine characters matches no key, because the lengths differ. One of nine or
// ten characters that matches gives an empty value.
std::optional<Entry> ParseLine(std::u16string_view line) {
    const std::u16string_view key = line.substr(0, kKeyLength);
    for (size_t i = 0; i < kWrittenKeys.size(); ++i) {
        if (EqualsIgnoringAsciiCase(key, kWrittenKeys[i].substr(0, kKeyLength))) {
            std::u16string value(line.size() > kValueStart ? line.substr(kValueStart) : u"");
            return Entry{static_cast<Key>(i), std::move(value)};
        }
    }
    return std::nullopt;
}

std::u16string Format(const std::vector<Entry>& entries) {
    std::u16string text;
    for (const Entry& e : entries) {
        text += WrittenKey(e.key);
        // A line break in a value would start a line of its own at the next read.
        text += platform::SingleLineText(e.value);
        text += u"\r\n";
    }
    return text;
}

// The UTF-8 form is the fallback for text that ToAnsiExact declines. It needs the mark in front,
// since that is all Decode has to tell the two encodings apart.
std::string Encode(std::u16string_view text) {
    if (std::optional<std::string> ansi = platform::ToAnsiExact(text)) return std::move(*ansi);
    return std::string(kUtf8Mark) + platform::ToUtf8(text);
}

std::u16string Decode(std::string_view bytes) {
    if (bytes.starts_with(kUtf8Mark)) return platform::FromUtf8(bytes.substr(kUtf8Mark.size()));
    return platform::FromAnsi(bytes);
}

std::u16string BooleanText(bool value) { return value ? u"True" : u"False"; }

std::optional<bool> BooleanValue(std::u16string_view value) {
    if (EqualsIgnoringAsciiCase(value, u"True")) return true;
    if (EqualsIgnoringAsciiCase(value, u"False")) return false;
    return std::nullopt;
}

// Both limits are inclusive and apply after rounding: with a max of 59, 59.3 becomes 59 and
// passes, while 59.7 becomes 60 and is refused. The negated comparison below also turns away NaN,
// which a plain >= test would let through to the rounding.
std::optional<int32_t> NumberValue(std::u16string_view value, int32_t min, int32_t max) {
    const double number = gentoolcmd::detail::LeadingNumber(value);
    // Far outside any control's range: no rounding needed to refuse it.
    if (!(std::fabs(number) < static_cast<double>(std::numeric_limits<int32_t>::max())))
        return std::nullopt;
    const int32_t rounded = gentoolcmd::detail::RoundToInt32(number);
    if (rounded < min || rounded > max) return std::nullopt;
    return rounded;
}

// Entries keep the file's order, and a repeated key yields an entry for each line. Missing and
// Failed both come back without entries, so the status is what separates them.
ReadResult Read(const std::u16string& path) {
    ReadResult result;
    std::string bytes;
    switch (detail::ReadWholeFile(path, bytes)) {
        case detail::FileRead::Missing:
            result.status = ReadStatus::Missing;
            return result;
        case detail::FileRead::Failed:
            result.status = ReadStatus::Failed;
            return result;
        case detail::FileRead::Read:
            break;
    }
    for (const std::u16string& line : SplitLines(Decode(bytes))) {
        if (auto entry = ParseLine(line)) result.entries.push_back(std::move(*entry));
    }
    result.status = ReadStatus::Read;
    return result;
}

bool Write(const std::u16string& path, const std::vector<Entry>& entries) {
    // A file there that cannot be read holds what we never saw: keep it.
    std::string old;
    // The content is discarded and just the outcome counts; a missing file does not stop the
    // write.
    if (detail::ReadWholeFile(path, old) == detail::FileRead::Failed) return false;
    // Never a file that the next start would refuse to read.
    const std::string bytes = Encode(Format(entries));
    if (bytes.size() > kMaxFileBytes) return false;
    return detail::ReplaceWholeFile(path, bytes);
}

void RemoveLeftovers(const std::u16string& path) { detail::RemoveOldTemporaries(path); }

namespace detail {

// The atomic counter gives concurrent calls different numbers. Shifts 60 down to 28 take the top
// 36 bits as nine hex digits, the high bits being where the multiplication mixes best.
std::string TemporaryName() {
    static std::atomic<uint64_t> counter{std::random_device{}()};
    // A multiplicative hash spreads the sequence, so two programs started
    // with near seeds still try different names.
    const uint64_t n = (counter++) * 0x9E3779B97F4A7C15ull;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name = ".yt-";
    for (int shift = 60; shift >= 28; shift -= 4) name += kHex[(n >> shift) & 15];
    return name + ".tmp";
}

// Must accept exactly the shape TemporaryName builds: 4 + 9 + 4 = 17 characters with lowercase hex
// digits. Checking the length first keeps head and tail from overlapping.
bool IsTemporaryName(std::string_view name) {
    constexpr std::string_view kHead = ".yt-", kTail = ".tmp";
    constexpr size_t kDigits = 9;
    if (name.size() != kHead.size() + kDigits + kTail.size()) return false;
    if (!name.starts_with(kHead) || !name.ends_with(kTail)) return false;
    for (char c : name.substr(kHead.size(), kDigits))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace detail

}  // namespace timer::settings_file
