#include "timer/settings_file/settings_file.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include "platform/codepage.h"
#include "shared/rules.h"

namespace timer::settings_file {
namespace {

constexpr std::array<std::u16string_view, 15> kWrittenKeys = {
    u"UserName: ", u"Ohayo-  : ", u"TimeH(0): ", u"TimeM(0): ", u"Oyasumi-: ",
    u"TimeH(1): ", u"Timem(1): ", u"Start   : ", u"Wave    : ", u"WaveFile: ",
    u"TimeChk : ", u"ChkCount: ", u"CountDwn: ", u"TimeM(4): ", u"SaveSet : ",
};

constexpr size_t kKeyLength = 9;
constexpr size_t kValueStart = 10;

char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c; }

bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

std::filesystem::path NativePath(const std::u16string& path) { return std::filesystem::path(path); }

}  // namespace

std::u16string_view WrittenKey(Key key) { return kWrittenKeys.at(static_cast<size_t>(key)); }

std::vector<std::u16string> SplitLines(std::u16string_view text) {
    std::vector<std::u16string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t cr = text.find(u'\r', start);
        if (cr == std::u16string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, cr - start));
        start = cr + 1;
        if (start < text.size() && text[start] == u'\n') ++start;
    }
    return lines;
}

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
        text += e.value;
        text += u"\r\n";
    }
    return text;
}

std::u16string BooleanText(bool value) { return value ? u"True" : u"False"; }

std::optional<bool> BooleanValue(std::u16string_view value) {
    if (EqualsIgnoringAsciiCase(value, u"True")) return true;
    if (EqualsIgnoringAsciiCase(value, u"False")) return false;
    return std::nullopt;
}

std::optional<int32_t> NumberValue(std::u16string_view value, int32_t min, int32_t max) {
    const double number = gentoolcmd::detail::LeadingNumber(value);
    // Far outside any control's range: no rounding needed to refuse it.
    if (!(std::fabs(number) < static_cast<double>(std::numeric_limits<int32_t>::max())))
        return std::nullopt;
    const int32_t rounded = gentoolcmd::detail::RoundToInt32(number);
    if (rounded < min || rounded > max) return std::nullopt;
    return rounded;
}

ReadResult Read(const std::u16string& path) {
    ReadResult result;
    std::error_code ec;
    const std::filesystem::path file = NativePath(path);
    const auto status = std::filesystem::status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found) {
        result.status = ReadStatus::Missing;
        return result;
    }
    result.status = ReadStatus::Failed;
    if (ec || std::filesystem::is_directory(status)) return result;
    std::ifstream in(file, std::ios::binary);
    if (!in) return result;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return result;
    for (const std::u16string& line : SplitLines(platform::FromAnsi(bytes))) {
        if (auto entry = ParseLine(line)) result.entries.push_back(std::move(*entry));
    }
    result.status = ReadStatus::Read;
    return result;
}

bool Write(const std::u16string& path, const std::vector<Entry>& entries) {
    const std::filesystem::path file = NativePath(path);
    std::filesystem::path fresh = file;
    fresh += u".new";
    const std::string bytes = platform::ToAnsi(Format(entries));
    std::error_code ec;
    {
        std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
        if (out) {
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            out.close();
        }
        if (!out) {
            std::filesystem::remove(fresh, ec);
            return false;
        }
    }
    std::filesystem::rename(fresh, file, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(fresh, ignored);
        return false;
    }
    return true;
}

}  // namespace timer::settings_file
