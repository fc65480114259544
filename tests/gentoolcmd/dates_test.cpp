// Date texts: rewriting typed dates and checking them against today.
#include <gtest/gtest.h>

#include <string>

#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/rules.h"
#include "platform/system.h"
#include "text_test_support.h"

namespace gentoolcmd {
namespace {

using text_test::KindOf;
using text_test::Show;

struct ChangeCase {
    int32_t mode;
    std::u16string date;
    std::u16string mask;
    std::u16string expected;
};

TEST(ChangeDateTest, RewritesInEveryModeWithAndWithoutMask) {
    const ChangeCase cases[] = {
        {8, u"99/12/16", u"", u"19991216"},
        {6, u"1999-12-16", u"", u"991216"},
        {7, u"2001-02-03", u"", u"1010203"},
        {0, u"1989/01/08", u"", u"10108"},
        {8, u"0991216", u"/", u"1999/12/16"},
        {0, u"1989-01-08", u"-", u" 1-01-08"},
        {7, u"20000105", u"-", u"100-01-05"},
        {6, u"20000105", u"-", u"00-01-05"},
        // Blanks around the text go; the middle dot separates too.
        {8, u"  1999\uFF6512\uFF6516 ", u"", u"19991216"},
        // Other lengths are zero-filled or cut on the left to eight digits.
        {8, u"12345", u"", u"00012345"},
        {8, u"1234567890", u"", u"34567890"},
        {8, u"", u"", u"00000000"},
        // The date is not checked: month 13 passes.
        {8, u"19991316", u"", u"19991316"},
        {0, u"19991316", u"", u"111316"},
        // Era years of three digits spill in front of the first group; years
        // before the era give zero or negative era years.
        {0, u"20880101", u"-", u"100-01-01"},
        {0, u"19880101", u"-", u" 0-01-01"},
        {0, u"19000101", u"", u"-880101"},
        {0, u"19000101", u"-", u"-88-01-01"},
        // The separator text is literal, whatever it holds.
        {6, u"991216", u"@", u"99@12@16"},
        {8, u"19991216", u"年", u"1999年12年16"},
        // A mode-8 date is never read as a number.
        {8, u"abcdefgh", u"", u"abcdefgh"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChangeDate(c.mode, c.date, c.mask), c.expected)
            << "mode " << c.mode << " " << Show(c.date) << " mask " << Show(c.mask);
    }
}

TEST(ChangeDateTest, TwoDigitYearWindowAndCenturyDigitAgree) {
    EXPECT_EQ(ChangeDate(8, u"500101"), u"20500101");
    EXPECT_EQ(ChangeDate(8, u"510101"), u"19510101");
    // Every year of the window survives mode 7 and back.
    for (int year = 1951; year <= 2050; ++year) {
        const std::u16string full = detail::FromAscii(std::to_string(year) + "0615");
        const std::u16string seven = ChangeDate(7, full);
        ASSERT_EQ(seven.size(), 7u);
        EXPECT_EQ(ChangeDate(8, seven), full) << year;
        EXPECT_EQ(ChangeDate(8, ChangeDate(6, full)), full) << year;
    }
}

TEST(ChangeDateTest, DigitsThatAreNoNumberAreATypeMismatch) {
    EXPECT_EQ(KindOf([] { ChangeDate(0, u"abcdefgh"); }), ErrorKind::TypeMismatch);
    EXPECT_EQ(KindOf([] { ChangeDate(7, u"19ab1216"); }), ErrorKind::TypeMismatch);
    EXPECT_EQ(KindOf([] { ChangeDate(8, u"ab1216"); }), ErrorKind::TypeMismatch);
}

class CheckDateTest : public ::testing::Test {
  protected:
    void SetUp() override { platform::SetTodayOverride(platform::CivilDate{1999, 12, 16}); }
    void TearDown() override { platform::SetTodayOverride(std::nullopt); }
};

TEST_F(CheckDateTest, AnswersTodayBeforeAfterAndInvalid) {
    const std::pair<std::u16string, int16_t> cases[] = {
        // Today in every form.
        {u"1999/12/16", 1},
        {u"99-12-16", 1},
        {u"991216", 1},
        {u"0991216", 1},
        {u"19991216", 1},
        {u"99\uFF6512\uFF6516", 1},
        // Before and after, with the two-digit window and the century digit.
        {u"1998/01/01", 2},
        {u"2000/02/29", 0},
        {u"500101", 0},
        {u"510101", 2},
        {u"1991216", 0},
        {u"1999/12/15", 2},
        {u"1999/12/17", 0},
        // Month and day ranges, leap years.
        {u"1900/02/29", -1},
        {u"1999/04/31", -1},
        {u"1999/02/29", -1},
        {u"1996/02/29", 2},
        {u"2100/02/29", -1},
        {u"1999/13/01", -1},
        {u"1999/00/10", -1},
        {u"1999/01/00", -1},
        {u"1999/11/30", 2},
        {u"1999/12/31", 0},
        // Lengths: no trimming, so a blank counts.
        {u"12345", -2},
        {u"123456789", -2},
        {u" 1999/12/16", -2},
        // Zero is found before the length or the date is looked at.
        {u"0", -3},
        {u"000000", -3},
        {u"00/00/00", -3},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(CheckDate(text), expected) << Show(text);
    }
}

TEST_F(CheckDateTest, ReadsTodayFromTheSystemDate) {
    platform::SetTodayOverride(platform::CivilDate{2024, 2, 29});
    EXPECT_EQ(CheckDate(u"240229"), 1);
    EXPECT_EQ(CheckDate(u"2024-02-29"), 1);
    EXPECT_EQ(CheckDate(u"1999/12/16"), 2);
}

TEST_F(CheckDateTest, TextThatIsNoWholeNumberIsATypeMismatch) {
    for (const std::u16string text : {u"", u"abc", u"1999.12.16", u"1999 12 16", u"99121.5"}) {
        EXPECT_EQ(KindOf([&] { CheckDate(text); }), ErrorKind::TypeMismatch) << Show(text);
    }
}

}  // namespace
}  // namespace gentoolcmd
