// Conversion of a JIS X 0208 character code between row/cell, JIS, EUC-JP and
// Shift_JIS, by arithmetic alone.
#include <cstdint>
#include <string>
#include <string_view>

#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/rules.h"
#include "shared/datetime.h"

namespace gentoolcmd {
namespace {

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

// A piece of one or two hexadecimal digits; anything else is a type mismatch.
int ReadHex(std::u16string_view piece) {
    if (piece.empty()) detail::Fail(ErrorKind::TypeMismatch, "Type mismatch");
    int value = 0;
    for (char16_t c : piece) {
        const int d = HexDigit(c);
        if (d < 0) detail::Fail(ErrorKind::TypeMismatch, "Type mismatch");
        value = value * 16 + d;
    }
    return value;
}

// Capital hexadecimal without leading zeros, of a 16-bit value (negative
// values as their 16-bit two's complement).
std::u16string Hex16(int value) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    uint32_t v = static_cast<uint16_t>(value);
    std::u16string out;
    do {
        out.insert(out.begin(), kDigits[v % 16]);
        v /= 16;
    } while (v != 0);
    return out;
}

struct RowCell {
    int16_t Row = 0;
    int16_t Cell = 0;
};

RowCell FromShiftJis(int lead, int trail) {
    RowCell rc;
    if (lead >= 0x81 && lead <= 0x9F) {
        rc.Row = static_cast<int16_t>((lead - 0x81) * 2 + 1);
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        rc.Row = static_cast<int16_t>((lead - 0xE0) * 2 + 63);
    }
    if (trail >= 0x40 && trail <= 0x7E) {
        rc.Cell = static_cast<int16_t>(trail - 0x3F);
    } else if (trail >= 0x80 && trail <= 0x9E) {
        rc.Cell = static_cast<int16_t>(trail - 0x40);
    } else if (trail >= 0x9F && trail <= 0xFC) {
        // The second half of the trail range holds the next, even row.
        rc.Cell = static_cast<int16_t>(trail - 0x9E);
        ++rc.Row;
    }
    return rc;
}

std::u16string ToShiftJis(RowCell rc) {
    const int row = rc.Row;
    const int cell = rc.Cell;
    int trail = 0;
    if (cell >= 1 && cell <= 63) {
        trail = cell + 0x3F;
    } else if (cell >= 64 && cell <= 94) {
        trail = cell + 0x40;  // skips 0x7F
    }
    int lead = 0;
    const bool inRange = (row >= 1 && row <= 94);
    if (row >= 1 && row <= 62) {
        lead = row / 2 + (row % 2 ? 129 : 128);
    } else if (row >= 63 && row <= 94) {
        lead = row / 2 + (row % 2 ? 193 : 192);
    }
    if (inRange && row % 2 == 0) trail += cell <= 63 ? 95 : 94;
    return Hex16(lead) + Hex16(trail);
}

}  // namespace

std::u16string CodeConv(int32_t CodeType, int32_t ConvType, const std::u16string& Code) {
    const std::u16string_view code = Code;
    // Every kind is read as hexadecimal first, so a code of fewer than three
    // characters or with a non-hexadecimal digit fails for every kind.
    const int a = ReadHex(code.substr(0, 2));
    const int b = ReadHex(code.size() > 2 ? code.substr(2, 2) : std::u16string_view());

    RowCell rc;
    switch (CodeType) {
        case 0:
            rc.Row = detail::RoundToInt16(detail::LeadingNumber(code.substr(0, 2)));
            rc.Cell = detail::RoundToInt16(detail::LeadingNumber(code.substr(2, 2)));
            break;
        case 1:
            rc = {static_cast<int16_t>(a - 0x20), static_cast<int16_t>(b - 0x20)};
            break;
        case 2:
            rc = {static_cast<int16_t>(a - 0xA0), static_cast<int16_t>(b - 0xA0)};
            break;
        case 3:
            rc = FromShiftJis(a, b);
            break;
        default:
            break;
    }

    switch (ConvType) {
        case 0:
            return detail::FormatNumber00(rc.Row) + detail::FormatNumber00(rc.Cell);
        case 1:
            return Hex16(rc.Row + 0x20) + Hex16(rc.Cell + 0x20);
        case 2:
            return Hex16(rc.Row + 0xA0) + Hex16(rc.Cell + 0xA0);
        case 3:
            return ToShiftJis(rc);
        default:
            return {};
    }
}

}  // namespace gentoolcmd
