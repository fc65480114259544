// Numeric fields as text: leading zeros against blanks, and grouped amounts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/text_test_support.h"

namespace gentoolcmd {
namespace {

using text_test::KindOf;
using text_test::kTooLong;
using text_test::Show;

// Checks Lconv, which rewrites the blanks and zeros at the front of a text, and ChangeNum, which
// sets a numeric text as a grouped amount in a field of fixed width. Each table row is one call,
// with the mode choosing the variant. Failing calls are tested apart, by the kind of error that
// KindOf reports.
TEST(LconvTest, ChangesOnlyTheLeadingRun) {
    // Modes 0 and 5 blank the leading zeros; 1, 2 and 4 write zeros over the leading blanks. On a
    // text of zeros, 0 and 2 leave only blanks, while 4 and 5 keep one 0 in the last place. Mode 3
    // removes the run, yet "0 0" keeps its last zero. Modes 6 and -1 change nothing.
    const struct {
        int32_t mode;
        std::u16string text, expected;
    } table[] = {
        {0, u"0012", u"  12"}, {1, u"  12", u"0012"}, {2, u"  0", u"   "},
        {3, u" 0012", u"12"},  {4, u"   ", u"  0"},   {5, u"000", u"  0"},
        {0, u"0 1", u"  1"},   {0, u"0100", u" 100"}, {0, u"000", u"   "},
        {1, u" 1 2", u"01 2"}, {2, u"  12", u"0012"}, {2, u"0", u" "},
        {2, u"", u""},         {3, u"0", u""},        {3, u"  000", u""},
        {3, u"0 0", u"0"},     {3, u"", u""},         {4, u"0", u"0"},
        {4, u" 12", u"012"},   {4, u"000", u"  0"},   {5, u"0012", u"  12"},
        {5, u" ", u"0"},       {5, u"   ", u"  0"},   {6, u" 0012", u" 0012"},
        {-1, u"00", u"00"},    {0, u"-012", u"-012"},
    };
    for (const auto& c : table) {
        EXPECT_EQ(Lconv(c.mode, c.text), c.expected) << "mode " << c.mode << " " << Show(c.text);
    }
}

TEST(LconvTest, Failures) {
    // Modes 4 and 5 need a last place for their 0, which an empty text lacks.
    EXPECT_EQ(KindOf([] { Lconv(4, u""); }), ErrorKind::InvalidArgument);
    EXPECT_EQ(KindOf([] { Lconv(5, u""); }), ErrorKind::InvalidArgument);
    EXPECT_EQ(KindOf([] { Lconv(0, kTooLong); }), ErrorKind::Overflow);
}

TEST(ChangeNumTest, GroupsMarksAndAligns) {
    // Old commas and leading zeros go before the digits are grouped anew. Mode 2 marks positive
    // amounts only, 3 puts the sign behind, and 4 blanks a zero. In 1234.5 the point counts as a
    // place, so six places split into 123 and 4.5.
    const struct {
        int32_t mode;
        int16_t length;
        std::u16string text, expected;
    } table[] = {
        {0, 10, u"1234567", u" 1,234,567"},
        {1, 8, u"-0012,345", u" -12,345"},
        {2, 10, u"12345", u"   \\12,345"},
        {2, 6, u"-1000", u"-1,000"},
        {3, 10, u"12345", u"   12,345+"},
        {3, 10, u"-12345", u"   12,345-"},
        {4, 5, u"0", u"     "},
        {0, 5, u" 0,000 ", u"    0"},
        {2, 8, u"1 234", u" \\10,234"},
        {0, 6, u"-123456", u"23,456"},      // the field cuts from the left
        {0, 10, u"1234.5", u"   123,4.5"},  // a fraction is grouped like digits
        {0, 5, u"123", u"  123"},
        {0, 5, u"-123", u" -123"},
        {0, 6, u"1234", u" 1,234"},
        {0, 8, u"-123456", u"-123,456"},
        {0, 5, u"abc", u"    0"},
        {2, 5, u"0", u"    0"},
        {3, 5, u"-0", u"    0"},
        {1, 4, u"000", u"   0"},
        {4, 3, u"", u"   "},
        {3, 4, u"-5", u"  5-"},
        {2, 4, u"7", u"  \\7"},
        {9, 8, u"1,2,3,4", u"   1,234"},
        {0, 4, u"0012", u"  12"},
        {0, 0, u"12", u""},
        {4, 0, u"0", u""},
    };
    for (const auto& c : table) {
        EXPECT_EQ(ChangeNum(c.mode, c.length, c.text), c.expected)
            << "mode " << c.mode << " width " << c.length << " " << Show(c.text);
    }
}

TEST(ChangeNumTest, Failures) {
    EXPECT_EQ(KindOf([] { ChangeNum(0, -1, u"12"); }), ErrorKind::InvalidArgument);
    EXPECT_EQ(KindOf([] { ChangeNum(4, -1, u"0"); }), ErrorKind::InvalidArgument);
    // A zero value needs a place for its 0, so width 0 fails, although 12 in width 0 is merely cut
    // to nothing.
    EXPECT_EQ(KindOf([] { ChangeNum(0, 0, u"0"); }), ErrorKind::InvalidArgument);
    EXPECT_EQ(KindOf([] { ChangeNum(2, 0, u"abc"); }), ErrorKind::InvalidArgument);
    EXPECT_EQ(KindOf([] { ChangeNum(0, 10, kTooLong); }), ErrorKind::Overflow);
}

}  // namespace
}  // namespace gentoolcmd
