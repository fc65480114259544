// Numbers written with leading zeros or leading blanks.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/text_test_support.h"

namespace gentoolcmd {
namespace {

using text_test::KindOf;
using text_test::Show;

// Checks ItoS, LtoS and CtoS, which write a number as text from a length and an optional mask
// type. With the mask type left out they pad with zeros, and the length counts digits only, so a
// minus sign comes on top of it. The mask types passed here pad with blanks instead, and then the
// sign takes up room in the length. The length is a minimum, so longer numbers come out whole. Raw
// builds a Currency from a count of ten-thousandths, which reaches the values next to zero and at
// both ends of the range.
Currency Raw(int64_t raw) { return Currency::FromRaw(raw); }

TEST(MaskedNumberTest, WorkedExamples) {
    EXPECT_EQ(ItoS(5, 2), u"05");
    EXPECT_EQ(ItoS(123, 2), u"123");
    EXPECT_EQ(ItoS(-5, 3), u"-005");
    EXPECT_EQ(ItoS(5, 3, 1), u"  5");
    EXPECT_EQ(LtoS(123456, 8), u"00123456");
    EXPECT_EQ(LtoS(-42, 5, 1), u"  -42");
    EXPECT_EQ(LtoS(42, 0), u"42");
    // Zeros leave no place for a fraction: 12.5 is rounded to 13 and then padded, while the blank
    // mask below keeps 12.5 as it is.
    EXPECT_EQ(CtoS(12.5, 4), u"0013");
    EXPECT_EQ(CtoS(12.5, 6, 1), u"  12.5");
}

TEST(MaskedNumberTest, ZerosPadTheDigitsAndTheSignStandsOutside) {
    EXPECT_EQ(ItoS(-5, 2), u"-05");
    EXPECT_EQ(ItoS(0, 3), u"000");
    EXPECT_EQ(ItoS(7, 1), u"7");
    // The length 6 covers the five digits and one zero; the sign makes the text seven characters
    // long.
    EXPECT_EQ(ItoS(std::numeric_limits<int16_t>::min(), 6), u"-032768");
    EXPECT_EQ(ItoS(std::numeric_limits<int16_t>::max(), 2), u"32767");  // never cut
    EXPECT_EQ(LtoS(std::numeric_limits<int32_t>::min(), 12), u"-002147483648");
    EXPECT_EQ(LtoS(-123456, 3), u"-123456");
}

TEST(MaskedNumberTest, AnyOtherMaskTypeAlignsRightWithBlanks) {
    for (int32_t maskType : {1, 2, -1, std::numeric_limits<int32_t>::min()}) {
        EXPECT_EQ(ItoS(5, 3, maskType), u"  5") << maskType;
        EXPECT_EQ(LtoS(-7, 4, maskType), u"  -7") << maskType;
    }
    EXPECT_EQ(LtoS(123456, 3, 1), u"123456");  // never cut
    EXPECT_EQ(ItoS(-12, 3, 1), u"-12");
    EXPECT_EQ(ItoS(0, 1, 1), u"0");
}

TEST(MaskedNumberTest, EmptyMaskGivesThePlainText) {
    // Length 0 keeps the fraction even without a mask type, so nothing is rounded. Both ends of
    // the range must come out to the last of their four decimals.
    const std::pair<Currency, std::u16string> table[] = {
        {12.5, u"12.5"},
        {3, u"3"},
        {1.25, u"1.25"},
        {0.1, u"0.1"},
        {-0.05, u"-0.05"},
        {0, u"0"},
        {-7, u"-7"},
        {Raw(1), u"0.0001"},
        {Raw(std::numeric_limits<int64_t>::min()), u"-922337203685477.5808"},
        {Raw(std::numeric_limits<int64_t>::max()), u"922337203685477.5807"},
    };
    for (const auto& [value, text] : table) {
        EXPECT_EQ(CtoS(value, 0), text) << value.Raw();
        EXPECT_EQ(CtoS(value, 0, 1), text) << value.Raw();  // the mask type is moot
    }
    EXPECT_EQ(ItoS(-32768, 0), u"-32768");
    EXPECT_EQ(CtoS(-1.5, 6, 1), u"  -1.5");
    EXPECT_EQ(CtoS(1234.5678, 3, 1), u"1234.5678");
}

// The halves tell this from rounding to even, where 12.5 and 2.5 would give 12 and 2.
TEST(MaskedNumberTest, CurrencyWithZerosRoundsHalvesAwayFromZero) {
    const std::pair<Currency, std::u16string> table[] = {
        {12.5, u"013"},
        {13.5, u"014"},
        {2.5, u"003"},
        {12.4999, u"012"},
        {-12.5, u"-013"},
        {-2.5, u"-003"},
        {-12.4999, u"-012"},
        {0.5, u"001"},
        {-0.5, u"-001"},
        {1234.5, u"1235"},
        // Rounds to zero: written without a sign.
        {-0.4999, u"000"},
        {Raw(-1), u"000"},
        {0.4, u"000"},
        {Raw(std::numeric_limits<int64_t>::min()), u"-922337203685478"},
    };
    for (const auto& [value, text] : table) EXPECT_EQ(CtoS(value, 3), text) << value.Raw();
}

TEST(MaskedNumberTest, NegativeLengthIsAnInvalidArgument) {
    EXPECT_EQ(KindOf([] { ItoS(5, -1); }), ErrorKind::InvalidArgument);
    EXPECT_EQ(KindOf([] { LtoS(5, -1, 1); }), ErrorKind::InvalidArgument);
    EXPECT_EQ(KindOf([] { CtoS(5, std::numeric_limits<int16_t>::min()); }),
              ErrorKind::InvalidArgument);
}

TEST(MaskedNumberTest, LongestMaskIsFilled) {
    const std::u16string zeros = ItoS(1, 32767);
    ASSERT_EQ(zeros.size(), 32767u);
    EXPECT_EQ(zeros.find_first_not_of(u'0'), 32766u) << Show(zeros.substr(32760));
    // With blanks the sign counts, so the text is exactly as long as asked.
    EXPECT_EQ(LtoS(-1, 32767, 1).size(), 32767u);
}

}  // namespace
}  // namespace gentoolcmd
