// Rules shared by every procedure of the module: 16-bit counts, rounding,
// integer division, the leading number of a text and the byte width of a
// character in code page 932.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "gentoolcmd/gentoolcmd.h"

namespace gentoolcmd::detail {

[[noreturn]] void Fail(ErrorKind kind, const char* what);

// Nearest integer, halves to even; Overflow outside the target type.
int16_t RoundToInt16(double value);
int32_t RoundToInt32(double value);
int64_t RoundToInt64(double value);

// Checks that a count fits 16 bits (a text length, a running byte count).
int16_t CheckInt16(int64_t value);

// Integer division: the dividend is first rounded (halves to even), then the
// quotient is cut toward zero. Divisor 0 is an invalid argument.
int64_t IntDiv(double dividend, int64_t divisor);

// The leading number of a text: leading blanks skipped, a sign allowed, then
// digits and one decimal point up to the first character that cannot continue
// the number. No number gives 0.
double LeadingNumber(std::u16string_view text);

// Reads a whole text as a number (blanks around it allowed); anything else is
// a type mismatch, as a strict conversion of a text to a number is.
double StrictNumber(std::u16string_view text);

// Bytes a UTF-16 unit takes in code page 932: 1 or 2. A unit that the code
// page cannot represent counts as the one-byte replacement the conversion
// puts in its place.
int ByteWidth(char16_t unit);

// The "ANSI code" of a unit: its single byte 0..255, or lead*256+trail read
// as a signed 16-bit number for a two-byte character.
int32_t AnsiCode(char16_t unit);

// Length of a text as a 16-bit count; Overflow beyond 32,767 units.
int16_t TextLength(std::u16string_view text);

// ASCII <-> UTF-16 helpers for building texts.
std::u16string FromAscii(std::string_view ascii);
std::string ToAscii(std::u16string_view text);  // non-ASCII units become '?'

}  // namespace gentoolcmd::detail
