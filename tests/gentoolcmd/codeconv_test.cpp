// Character code conversion between row/cell, JIS, EUC-JP and Shift_JIS.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/rules.h"
#include "platform/codepage.h"
#include "text_test_support.h"

namespace gentoolcmd {
namespace {

using detail::FromAscii;
using text_test::KindOf;
using text_test::Show;

std::u16string Kuten(int row, int cell) {
    char buf[8];
    snprintf(buf, sizeof buf, "%02d%02d", row, cell);
    return FromAscii(buf);
}

// The code page 932 bytes of one character, as capital hexadecimal.
std::u16string AnsiHex(char16_t c) {
    std::string hex;
    for (unsigned char b : platform::ToAnsi(std::u16string_view(&c, 1))) {
        char buf[4];
        snprintf(buf, sizeof buf, "%02X", b);
        hex += buf;
    }
    return FromAscii(hex);
}

struct Conversion {
    int32_t from, to;
    std::u16string code, expected;
};

template <size_t N>
void ExpectConversions(const Conversion (&cases)[N]) {
    for (const auto& c : cases) {
        EXPECT_EQ(CodeConv(c.from, c.to, c.code), c.expected)
            << c.from << "->" << c.to << " " << Show(c.code);
    }
}

TEST(CodeConvTest, WorkedExamples) {
    const Conversion cases[] = {
        {3, 1, u"82A0", u"2422"},
        {3, 2, u"82A0", u"A4A2"},
        {3, 0, u"82A0", u"0402"},
        {0, 3, u"0402", u"82A0"},
        {1, 3, u"3021", u"889F"},
        {3, 0, u"889F", u"1601"},
        {2, 1, u"B0A1", u"3021"},
        {0, 1, u"0101", u"2121"},
        {0, 3, u"8801", u"EC9F"},
        // Small letters read as hexadecimal too; characters past the fourth are ignored.
        {3, 0, u"82a0", u"0402"},
        {3, 0, u"82A0FFFF", u"0402"},
    };
    ExpectConversions(cases);
}

TEST(CodeConvTest, EveryGridCellRoundTripsThroughEveryKind) {
    for (int row = 1; row <= 94; ++row) {
        for (int cell = 1; cell <= 94; ++cell) {
            std::u16string codes[4];
            for (int kind = 0; kind < 4; ++kind) codes[kind] = CodeConv(0, kind, Kuten(row, cell));
            ASSERT_EQ(codes[0], Kuten(row, cell));
            for (int from = 0; from < 4; ++from) {
                ASSERT_EQ(codes[from].size(), 4u) << row << "-" << cell << " kind " << from;
                for (int to = 0; to < 4; ++to) {
                    ASSERT_EQ(CodeConv(from, to, codes[from]), codes[to])
                        << row << "-" << cell << " " << from << "->" << to;
                }
            }
        }
    }
}

TEST(CodeConvTest, ShiftJisFillsItsByteRangesInGridOrder) {
    // Shift_JIS lays the grid row by row over lead bytes 81-9F, E0-EF and
    // trail bytes 40-7E, 80-FC. A strictly rising sequence of 94 x 94 codes
    // inside those ranges, which hold exactly 94 x 94 pairs, is that layout.
    auto validLead = [](int b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF); };
    auto validTrail = [](int b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); };
    int previous = -1;
    for (int row = 1; row <= 94; ++row) {
        for (int cell = 1; cell <= 94; ++cell) {
            const std::u16string sjis = CodeConv(0, 3, Kuten(row, cell));
            const int code = std::stoi(detail::ToAscii(sjis), nullptr, 16);
            ASSERT_TRUE(validLead(code >> 8) && validTrail(code & 0xFF)) << Show(sjis);
            ASSERT_GT(code, previous) << row << "-" << cell;
            previous = code;
            // JIS and EUC-JP differ by the high bit of each byte.
            const int jis =
                std::stoi(detail::ToAscii(CodeConv(0, 1, Kuten(row, cell))), nullptr, 16);
            const int euc =
                std::stoi(detail::ToAscii(CodeConv(0, 2, Kuten(row, cell))), nullptr, 16);
            ASSERT_EQ(jis, ((row + 0x20) << 8) | (cell + 0x20));
            ASSERT_EQ(euc, jis | 0x8080);
        }
    }
}

TEST(CodeConvTest, AgreesWithTheCodePage) {
    struct Anchor {
        char16_t ch;
        int row, cell;
    };
    std::vector<Anchor> anchors = {
        {u'\u3000', 1, 1}, {u'А', 7, 1},   {u'亜', 16, 1}, {u'腕', 47, 51}, {u'弌', 48, 1},
        {u'滌', 62, 94},   {u'漾', 63, 1}, {u'燹', 64, 1}, {u'龠', 83, 94}, {u'熙', 84, 6},
    };
    // Runs of the grid whose characters follow each other in Unicode.
    for (int i = 0; i < 10; ++i) anchors.push_back({static_cast<char16_t>(u'０' + i), 3, 16 + i});
    for (int i = 0; i < 26; ++i) {
        anchors.push_back({static_cast<char16_t>(u'Ａ' + i), 3, 33 + i});
        anchors.push_back({static_cast<char16_t>(u'ａ' + i), 3, 65 + i});
    }
    for (int c = 1; c <= 83; ++c) anchors.push_back({static_cast<char16_t>(0x3040 + c), 4, c});
    for (int c = 1; c <= 86; ++c) anchors.push_back({static_cast<char16_t>(0x30A0 + c), 5, c});

    for (const auto& a : anchors) {
        const std::u16string sjis = AnsiHex(a.ch);
        EXPECT_EQ(CodeConv(0, 3, Kuten(a.row, a.cell)), sjis) << a.row << "-" << a.cell;
        EXPECT_EQ(CodeConv(3, 0, sjis), Kuten(a.row, a.cell)) << Show(sjis);
    }
}

TEST(CodeConvTest, CodesOutsideTheGrid) {
    const Conversion cases[] = {
        // Shift_JIS leads outside both ranges read as row 0, plus one for a high trail.
        {3, 0, u"A040", u"0001"},
        {3, 0, u"A0A0", u"0102"},
        {3, 0, u"F09F", u"0101"},
        {3, 0, u"817F", u"0100"},
        // Writing Shift_JIS for a row outside 1 to 94 gives the lead 0.
        {0, 3, u"0001", u"040"},
        {0, 3, u"9501", u"040"},
        {0, 3, u"0000", u"00"},
        {0, 3, u"0100", u"810"},
        // Unknown kinds: nothing out, row 0 and cell 0 in.
        {0, 4, u"0402", u""},
        {0, -1, u"0402", u""},
        {4, 0, u"82A0", u"0000"},
        {4, 1, u"82A0", u"2020"},
        // Rows and cells outside 0 to 99 keep at least two digits and their sign.
        {1, 0, u"1B1F", u"-05-01"},
        {1, 0, u"FFFF", u"223223"},
        {2, 0, u"0000", u"-160-160"},
        // Hexadecimal of a negative 16-bit value is its two's complement.
        {2, 1, u"0000", u"FF80FF80"},
        // A three-character code has a one-digit second byte.
        {3, 0, u"82A", u"0300"},
        {0, 0, u"040", u"0400"},
        // The decimal reading of hexadecimal letters stops at the letter.
        {0, 0, u"0A1B", u"0001"},
    };
    ExpectConversions(cases);
}

TEST(CodeConvTest, ShortOrNonHexadecimalCodeIsATypeMismatch) {
    for (int32_t kind : {0, 1, 2, 3, 7}) {
        for (const std::u16string code :
             {u"", u"8", u"82", u"G2A0", u"82G0", u"82AG", u" 2A0", u"-1A0", u"\uFF18\uFF12A0"}) {
            EXPECT_EQ(KindOf([&] { CodeConv(kind, 3, code); }), ErrorKind::TypeMismatch)
                << kind << " " << Show(code);
        }
    }
}

}  // namespace
}  // namespace gentoolcmd
