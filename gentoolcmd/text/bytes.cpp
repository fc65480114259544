// Byte-wise measuring and cutting of text as code page 932 stores it: a
// character takes one byte or two, and a cut never splits a two-byte one.
#include <string>
#include <string_view>

#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/rules.h"

namespace gentoolcmd {
namespace {

using detail::ByteWidth;
using detail::CheckInt16;
using detail::TextLength;

constexpr size_t kNotReached = std::u16string_view::npos;

// Walks from the front and returns how many characters it takes for the byte
// count to reach `bytes`, or kNotReached when the whole text stays below it.
// The running count is a 16-bit number, as the text's length is.
size_t UnitsFromFront(std::u16string_view text, int16_t bytes) {
    TextLength(text);
    int32_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        count = CheckInt16(count + ByteWidth(text[i]));
        if (count >= bytes) return i + 1;
    }
    return kNotReached;
}

// The mirror of UnitsFromFront, walking from the last character.
size_t UnitsFromBack(std::u16string_view text, int16_t bytes) {
    TextLength(text);
    int32_t count = 0;
    for (size_t i = text.size(); i > 0; --i) {
        count = CheckInt16(count + ByteWidth(text[i - 1]));
        if (count >= bytes) return text.size() - i + 1;
    }
    return kNotReached;
}

std::u16string FrontBytes(std::u16string_view text, int16_t bytes) {
    if (bytes <= 0) {
        TextLength(text);
        return u"";
    }
    return std::u16string(text.substr(0, UnitsFromFront(text, bytes)));
}

}  // namespace

int16_t ByteLen(const std::u16string& StrData) {
    TextLength(StrData);
    int32_t count = 0;
    for (char16_t unit : StrData) count = CheckInt16(count + ByteWidth(unit));
    return static_cast<int16_t>(count);
}

std::u16string ByteLeft(const std::u16string& StrData, int16_t Pos) {
    return FrontBytes(StrData, Pos);
}

std::u16string ByteRight(const std::u16string& StrData, int16_t Pos) {
    if (Pos <= 0) {
        TextLength(StrData);
        return u"";
    }
    size_t units = UnitsFromBack(StrData, Pos);
    if (units == kNotReached) return StrData;
    return StrData.substr(StrData.size() - units);
}

std::u16string ByteMid(const std::u16string& StrData, int16_t StartPos, int16_t ByteNum) {
    // The tail starts at the character whose bytes reach StartPos, so a start
    // on the second byte of a two-byte character keeps that character.
    size_t through = UnitsFromFront(StrData, StartPos);
    if (through == kNotReached) return u"";
    std::u16string_view tail = std::u16string_view(StrData).substr(through - 1);
    if (ByteNum <= 0) return std::u16string(tail);
    return FrontBytes(tail, ByteNum);
}

bool IsKanji(const std::u16string& CheckChr) {
    if (CheckChr.empty()) detail::Fail(ErrorKind::InvalidArgument, "IsKanji of an empty text");
    return ByteWidth(CheckChr.front()) == 2;
}

std::u16string FormatPathName(int16_t MaxLength, const std::u16string& PathName) {
    if (gentoolcmd::ByteLen(PathName) <= MaxLength) return PathName;
    // Fits int16: |MaxLength / 2| + 2 stays far inside the range.
    auto side = static_cast<int16_t>(detail::IntDiv(MaxLength, 2) - 2);
    return gentoolcmd::ByteLeft(PathName, side) + u"..." + gentoolcmd::ByteRight(PathName, side);
}

}  // namespace gentoolcmd
