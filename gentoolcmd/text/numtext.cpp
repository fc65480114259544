// Numeric fields kept as text: leading zeros against blanks, and amounts
// grouped in threes with a sign style and a fixed width.
#include <cstdint>
#include <string>
#include <string_view>

#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/rules.h"

namespace gentoolcmd {
namespace {

using detail::TextLength;

std::u16string TrimLeft(std::u16string_view text) {
    size_t first = text.find_first_not_of(u' ');
    return first == std::u16string_view::npos ? u"" : std::u16string(text.substr(first));
}

std::u16string Trim(std::u16string_view text) {
    std::u16string out = TrimLeft(text);
    out.erase(out.find_last_not_of(u' ') + 1);
    return out;
}

// A run of blanks; a negative count is an invalid argument.
std::u16string Blanks(int32_t count) {
    if (count < 0) detail::Fail(ErrorKind::InvalidArgument, "Negative length");
    return std::u16string(static_cast<size_t>(count), u' ');
}

bool AllOf(std::u16string_view text, char16_t unit) {
    return text.find_first_not_of(unit) == std::u16string_view::npos;
}

// Digits grouped in threes from the right; a sign in front is not a digit
// of the first group.
std::u16string Grouped(std::u16string_view text) {
    if (text.size() <= 3) return std::u16string(text);
    std::u16string out;
    out.reserve(text.size() + text.size() / 3);
    for (size_t i = 0; i < text.size(); ++i) {
        if ((text.size() - i) % 3 == 0) out.push_back(u',');
        out.push_back(text[i]);
    }
    if (out.starts_with(u",")) {
        out.erase(0, 1);
    } else if (out.starts_with(u"-,")) {
        out.erase(1, 1);
    }
    return out;
}

}  // namespace

std::u16string Lconv(int32_t ConvMode, const std::u16string& TargetStr) {
    TextLength(TargetStr);
    std::u16string work = ConvMode == 3 ? TrimLeft(TargetStr) : TargetStr;
    char16_t sought = 0;
    char16_t put = 0;
    switch (ConvMode) {
        case 0:
        case 3:
        case 5:
            sought = u'0';
            put = u' ';
            break;
        case 1:
        case 2:
        case 4:
            sought = u' ';
            put = u'0';
            break;
        default:
            return work;
    }
    // Only the leading run changes.
    for (char16_t& unit : work) {
        if (unit != sought) break;
        unit = put;
    }
    const auto n = static_cast<int32_t>(work.size());
    switch (ConvMode) {
        case 2:
            if (AllOf(work, u'0')) return Blanks(n);
            break;
        case 3:
            return TrimLeft(work);
        case 4:
            if (AllOf(work, u'0')) return Blanks(n - 1) + u"0";
            break;
        case 5:
            if (AllOf(work, u' ')) return Blanks(n - 1) + u"0";
            break;
        default:
            break;
    }
    return work;
}

std::u16string ChangeNum(int32_t ConvMode, int16_t Length, const std::u16string& ConvStr) {
    TextLength(ConvStr);
    if (Length < 0) detail::Fail(ErrorKind::InvalidArgument, "Negative length");

    std::u16string text = RePlase(EraseString(Trim(ConvStr), u","), u" ", u"0");
    text = Lconv(3, text);
    if (text.starts_with(u"-")) text = std::u16string(u"-").append(Lconv(3, text.substr(1)));

    if (detail::LeadingNumber(text) == 0) {
        return ConvMode == 4 ? Blanks(Length) : Blanks(Length - 1) + u"0";
    }

    text = Grouped(text);
    const bool negative = text.starts_with(u"-");
    if (ConvMode == 2 && !negative) {
        text = u"\\" + text;
    } else if (ConvMode == 3) {
        text = negative ? text.substr(1) + u"-" : text + u"+";
    }

    // Right-aligned; a text wider than the field loses its leftmost units.
    const auto width = static_cast<size_t>(Length);
    if (text.size() >= width) return text.substr(text.size() - width);
    return Blanks(Length - static_cast<int32_t>(text.size())) + text;
}

}  // namespace gentoolcmd
