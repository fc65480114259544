#include "gentoolcmd/rules.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "platform/codepage.h"

namespace gentoolcmd {

Currency::Currency(double value) { raw_ = detail::RoundToInt64(value * 10000.0); }

namespace detail {

void Fail(ErrorKind kind, const char* what) { throw Error(kind, what ? what : ""); }

namespace {

double RoundHalfEven(double value) {
    if (!std::isfinite(value)) Fail(ErrorKind::Overflow, "Overflow");
    return std::nearbyint(value);  // the default rounding mode is to nearest, ties to even
}

}  // namespace

int16_t RoundToInt16(double value) {
    double r = RoundHalfEven(value);
    if (r < -32768.0 || r > 32767.0) Fail(ErrorKind::Overflow, "Overflow");
    return static_cast<int16_t>(r);
}

int32_t RoundToInt32(double value) {
    double r = RoundHalfEven(value);
    if (r < -2147483648.0 || r > 2147483647.0) Fail(ErrorKind::Overflow, "Overflow");
    return static_cast<int32_t>(r);
}

int64_t RoundToInt64(double value) {
    double r = RoundHalfEven(value);
    // 2^63 is exactly representable; anything at or above it does not fit.
    if (r < -9223372036854775808.0 || r >= 9223372036854775808.0) {
        Fail(ErrorKind::Overflow, "Overflow");
    }
    return static_cast<int64_t>(r);
}

int16_t CheckInt16(int64_t value) {
    if (value < -32768 || value > 32767) Fail(ErrorKind::Overflow, "Overflow");
    return static_cast<int16_t>(value);
}

int64_t IntDiv(double dividend, int64_t divisor) {
    if (divisor == 0) Fail(ErrorKind::InvalidArgument, "Division by zero");
    return RoundToInt64(dividend) / divisor;  // C++ division cuts toward zero
}

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\u3000'; }

// DBL_MAX has 309 whole digits; beyond this many a number is infinite.
constexpr size_t kMostWholeDigits = 310;

// Parses [sign] digits [. digits] starting at i; returns the number of units
// taken (0 when no digit was found).
size_t ParseNumber(std::u16string_view text, size_t i, double& value) {
    size_t start = i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    bool anyDigit = false;
    bool point = false;
    size_t end = i;
    for (; end < text.size(); ++end) {
        char16_t c = text[end];
        if (c >= u'0' && c <= u'9') {
            anyDigit = true;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit) {
        value = 0;
        return 0;
    }
    // The run is ASCII: digits and at most one point.
    std::string digits(end - i, '\0');
    for (size_t k = 0; k < digits.size(); ++k) digits[k] = static_cast<char>(text[i + k]);
    i = end;
    // More whole digits than any finite double has: infinite, without
    // converting the whole run (a long text would cost a long conversion).
    const size_t significant = digits.find_first_not_of('0');
    const size_t whole = std::min(digits.find('.'), digits.size());
    if (significant < whole && whole - significant > kMostWholeDigits) {
        value = HUGE_VAL;
    } else {
        value = std::strtod(digits.c_str(), nullptr);
    }
    if (negative) value = -value;
    return i - start;
}

}  // namespace

double LeadingNumber(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    double value = 0;
    ParseNumber(text, i, value);
    return value;
}

double StrictNumber(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    double value = 0;
    size_t n = ParseNumber(text, i, value);
    if (n == 0) Fail(ErrorKind::TypeMismatch, "Type mismatch");
    i += n;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i != text.size()) Fail(ErrorKind::TypeMismatch, "Type mismatch");
    return value;
}

namespace {

// One bit per UTF-16 unit: set when the unit takes two bytes in code page 932.
// Built once from the platform's own conversion.
class WidthTable {
  public:
    WidthTable() {
        for (uint32_t u = 0x80; u <= 0xFFFF; ++u) {
            char16_t unit = static_cast<char16_t>(u);
            if (ToAnsiOne(unit).size() >= 2) wide_.set(u);
        }
    }
    bool Wide(char16_t unit) const { return wide_.test(unit); }

  private:
    static std::string ToAnsiOne(char16_t unit) {
        return platform::ToAnsi(std::u16string_view(&unit, 1));
    }
    std::bitset<65536> wide_;
};

const WidthTable& Widths() {
    static const WidthTable table;  // thread-safe initialisation
    return table;
}

}  // namespace

int ByteWidth(char16_t unit) {
    if (unit < 0x80) return 1;
    return Widths().Wide(unit) ? 2 : 1;
}

int32_t AnsiCode(char16_t unit) {
    if (unit < 0x80) return unit;
    std::string bytes = platform::ToAnsi(std::u16string_view(&unit, 1));
    if (bytes.size() >= 2) {
        int lead = static_cast<unsigned char>(bytes[0]);
        int trail = static_cast<unsigned char>(bytes[1]);
        return static_cast<int16_t>(static_cast<uint16_t>(lead * 256 + trail));
    }
    return bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]);
}

int16_t TextLength(std::u16string_view text) {
    return CheckInt16(static_cast<int64_t>(text.size()));
}

std::u16string FromAscii(std::string_view ascii) {
    std::u16string out;
    out.reserve(ascii.size());
    for (char c : ascii) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return out;
}

std::string ToAscii(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

}  // namespace detail
}  // namespace gentoolcmd
