// Date texts typed as digits: rewriting and checking.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/rules.h"
#include "platform/system.h"
#include "shared/datetime.h"

namespace gentoolcmd {
namespace {

// Hyphen, slash and the half-width katakana middle dot.
constexpr char16_t kSeparators[] = u"-/\uFF65";

// A digit text read as a whole number; anything else is a type mismatch.
double WholeNumber(std::u16string_view text) {
    const double value = detail::StrictNumber(text);
    if (value != std::floor(value)) detail::Fail(ErrorKind::TypeMismatch, "Type mismatch");
    return value;
}

std::u16string_view Trimmed(std::u16string_view text) {
    while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
    return text;
}

// Six digits YYMMDD, seven CYYMMDD or eight YYYYMMDD brought to YYYYMMDD;
// any other length is zero-filled or cut on the left to eight characters.
std::u16string Canonical(const std::u16string& digits) {
    switch (digits.size()) {
        case 6:
            return std::u16string(
                       WholeNumber(std::u16string_view(digits).substr(0, 2)) > 50 ? u"19" : u"20")
                .append(digits);
        case 7:
            return std::u16string(digits[0] == u'1' ? u"20" : u"19").append(digits, 1);
        default: {
            std::u16string padded(digits.size() < 8 ? 8 - digits.size() : 0, u'0');
            padded += digits;
            return padded.substr(padded.size() - 8);
        }
    }
}

// Plain number, "-" when negative.
std::u16string PlainNumber(double value) {
    return detail::FromAscii(std::to_string(static_cast<long long>(value)));
}

// Applies the mask group@ MaskChar @@ MaskChar @@ with character
// placeholders: filled from the right, blanks where the text runs short,
// extra characters in front.
std::u16string ApplyDateMask(const std::u16string& text, size_t group,
                             const std::u16string& maskChar) {
    const size_t places = group + 4;
    std::u16string prefix;
    std::u16string filled;
    if (text.size() >= places) {
        prefix = text.substr(0, text.size() - places);
        filled = text.substr(text.size() - places);
    } else {
        filled = std::u16string(places - text.size(), u' ') + text;
    }
    return prefix + filled.substr(0, group) + maskChar + filled.substr(group, 2) + maskChar +
           filled.substr(group + 2, 2);
}

}  // namespace

std::u16string ChangeDate(int32_t ConvMode, const std::u16string& DateStr,
                          const std::u16string& MaskChar) {
    const std::u16string date =
        Canonical(EraseString(std::u16string(Trimmed(DateStr)), kSeparators));
    const std::u16string_view view = date;

    std::u16string result;
    size_t group = 2;
    switch (ConvMode) {
        case 6:
            result = date.substr(2);
            break;
        case 7:
            result = (WholeNumber(view.substr(2, 2)) <= 50 ? u"1" : u"0") + date.substr(2);
            group = 3;
            break;
        case 8:
            result = date;
            group = 4;
            break;
        default:
            // The year of the era that began in 1989.
            result = PlainNumber(WholeNumber(view.substr(0, 4)) - 1988) + date.substr(4);
            break;
    }
    if (MaskChar.empty()) return result;
    return ApplyDateMask(result, group, MaskChar);
}

int16_t CheckDate(const std::u16string& CheckData) {
    std::u16string digits = EraseString(CheckData, kSeparators);
    // The number is read before the length is looked at.
    double number = WholeNumber(digits);
    if (number == 0) return -3;
    if (digits.size() == 6 || digits.size() == 7) {
        digits = Canonical(digits);
        number = WholeNumber(digits);
    } else if (digits.size() != 8) {
        return -2;
    }

    const platform::CivilDate today = platform::Today();
    const double todayNumber = today.Year * 10000.0 + today.Month * 100.0 + today.Day;
    if (number == todayNumber) return 1;

    const std::u16string_view view = digits;
    const auto year = static_cast<int64_t>(WholeNumber(view.substr(0, 4)));
    const auto month = static_cast<int64_t>(WholeNumber(view.substr(4, 2)));
    const auto day = static_cast<int64_t>(WholeNumber(view.substr(6, 2)));
    if (month < 1 || month > 12 || day < 1 ||
        day > detail::DaysInMonth(year, static_cast<int>(month))) {
        return -1;
    }
    return number < todayNumber ? 2 : 0;
}

}  // namespace gentoolcmd
