// Numbers written into a mask of "0" (leading zeros) or "@" (leading blanks).
#include <cstdint>
#include <string>

#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/rules.h"

namespace gentoolcmd {
namespace {

using detail::FromAscii;

std::u16string Digits(uint64_t value) { return FromAscii(std::to_string(value)); }

uint64_t Magnitude(int64_t value) {
    // Through unsigned so that the smallest value has a magnitude too.
    return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

// A number ready for the masks: its plain text (for "@" and the empty mask)
// and the whole number that a "0" mask writes.
struct MaskedNumber {
    std::u16string plain;
    bool wholeNegative;
    uint64_t wholeMagnitude;
};

std::u16string ApplyMask(const MaskedNumber& number, int16_t StrLength, int32_t MaskType) {
    if (StrLength < 0) detail::Fail(ErrorKind::InvalidArgument, "Negative mask length");
    auto width = static_cast<size_t>(StrLength);
    if (width == 0) return number.plain;
    if (MaskType == 0) {
        // The sign stands in front of the padded digits, outside the width.
        std::u16string digits = Digits(number.wholeMagnitude);
        std::u16string out = number.wholeNegative ? u"-" : u"";
        if (digits.size() < width) out.append(width - digits.size(), u'0');
        return out + digits;
    }
    if (number.plain.size() >= width) return number.plain;
    return std::u16string(width - number.plain.size(), u' ') + number.plain;
}

MaskedNumber WholeNumber(int64_t value) {
    std::u16string plain = value < 0 ? u"-" : u"";
    plain += Digits(Magnitude(value));
    return {plain, value < 0, Magnitude(value)};
}

}  // namespace

std::u16string ItoS(int16_t ConvPara, int16_t StrLength, int32_t MaskType) {
    return ApplyMask(WholeNumber(ConvPara), StrLength, MaskType);
}

std::u16string LtoS(int32_t ConvPara, int16_t StrLength, int32_t MaskType) {
    return ApplyMask(WholeNumber(ConvPara), StrLength, MaskType);
}

std::u16string CtoS(Currency ConvPara, int16_t StrLength, int32_t MaskType) {
    constexpr uint64_t kScale = 10000;
    const bool negative = ConvPara.Raw() < 0;
    const uint64_t magnitude = Magnitude(ConvPara.Raw());
    const uint64_t whole = magnitude / kScale;
    const uint64_t fraction = magnitude % kScale;

    std::u16string plain = negative ? u"-" : u"";
    plain += Digits(whole);
    if (fraction != 0) {
        std::u16string digits = Digits(fraction + kScale).substr(1);  // four digits, zeros kept
        digits.erase(digits.find_last_not_of(u'0') + 1);
        plain += u"." + digits;
    }
    // A "0" mask rounds halves away from zero. A value that rounds to zero
    // is written without a sign: "-0" would only puzzle a reader.
    const uint64_t rounded = whole + (fraction >= kScale / 2 ? 1 : 0);
    return ApplyMask({plain, negative && rounded != 0, rounded}, StrLength, MaskType);
}

}  // namespace gentoolcmd
