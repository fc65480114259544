// Time between two texts and the weekday of a date.
#include <gtest/gtest.h>

#include <string>

#include "gentoolcmd/gentoolcmd.h"
#include "text_test_support.h"

namespace gentoolcmd {
namespace {

using text_test::KindOf;
using text_test::Show;

// Hours, minutes and seconds each carry their own sign, so a difference of -65 seconds reads
// 00:-01:-05: the zero hour has no sign, the other two do. Hours are not folded into days, as the
// 48:00:00 row shows.
TEST(TimeDiffTest, CountsSecondsFromStartToEnd) {
    struct Case {
        std::u16string start, end, expected;
    };
    // 2000 has a leap day, so 02/28 to 03/01 gives 48 hours; 1900 has none and gives 24. From
    // 1930/01/01 to 2029/01/01 are 36160 days, and times 24 that is 867840 hours. The longest span
    // is about 312 billion seconds, far beyond a 32-bit count.
    const Case cases[] = {
        {u"10:00:00", u"10:01:05", u"00:01:05"},
        {u"10:01:05", u"10:00:00", u"00:-01:-05"},
        {u"23:59:50", u"00:00:10", u"-23:-59:-40"},
        {u"9:05", u"10:00", u"00:55:00"},
        {u"  10:00:00 ", u"10:00:00", u"00:00:00"},
        // Dates with and without times.
        {u"1999/12/31 23:59:50", u"2000/01/01 00:00:10", u"00:00:20"},
        {u"2000/02/28", u"2000/03/01", u"48:00:00"},
        {u"1900-02-28", u"1900-03-01", u"24:00:00"},
        {u"99/12/16 12:00", u"1999-12-17  12:00:00", u"24:00:00"},
        {u"1999/1/2", u"1999/01/02 0:00:01", u"00:00:01"},
        // A time alone lies on 1899/12/30.
        {u"12:00", u"1899/12/30 13:00", u"01:00:00"},
        {u"1899/12/29", u"0:00", u"24:00:00"},
        {u"1900/01/01", u"12:00", u"-36:00:00"},
        // The two-digit window: 29 is 2029, 30 is 1930.
        {u"30/01/01", u"29/01/01", u"867840:00:00"},
        // Far apart dates do not overflow.
        {u"0100/01/01", u"9999/12/31 23:59:59", u"86781599:59:59"},
        {u"9999/12/31 23:59:59", u"0100/01/01", u"-86781599:-59:-59"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeDiff(c.start, c.end), c.expected) << Show(c.start) << " " << Show(c.end);
    }
}

// Near misses mark the edges of the accepted forms: minutes need two digits (10:5 fails, 9:05
// passes), a two-digit year goes with slashes but not with dashes, and the two separators must
// match.
const std::u16string kNoDates[] = {
    u"",
    u"abc",
    u"25:00",
    u"24:00:00",
    u"10:60",
    u"10:00:60",
    u"10:5",
    u"100:00",
    u"10:00:00:00",
    u"10:00 x",
    u"1999/02/29",
    u"1900/02/29",
    u"1999/13/01",
    u"1999/00/01",
    u"1999/01/32",
    u"1999/04/31",
    u"99-12-16",
    u"1999/12-16",
    u"0099/01/01",
    u"199/01/01",
    u"19991216",
    u"1999/12/16x",
    u"1999/12/16T10:00",
    u"1999/012/16",
    u"12345/01/01",
    u"１９９９/12/16",
};

TEST(TimeDiffTest, TextThatIsNoDateIsATypeMismatch) {
    for (const auto& text : kNoDates) {
        // Each bad text is tried in both positions beside a good time, so neither argument can
        // skip the check. KindOf returns TypeMismatch even when nothing was thrown, but records a
        // failure first.
        EXPECT_EQ(KindOf([&] { TimeDiff(text, u"10:00:00"); }), ErrorKind::TypeMismatch)
            << Show(text);
        EXPECT_EQ(KindOf([&] { TimeDiff(u"10:00:00", text); }), ErrorKind::TypeMismatch)
            << Show(text);
    }
}

TEST(GetWeekTest, NamesTheWeekday) {
    // A time alone lies on 1899/12/30, a Saturday, which is why 10:00:00 gives 土.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"1999/12/16", u"木"},          {u"1999/12/19", u"日"}, {u"1999/12/20", u"月"},
        {u"1999/12/21", u"火"},          {u"1999/12/22", u"水"}, {u"1999/12/17", u"金"},
        {u"1999/12/18", u"土"},          {u"2000-02-29", u"火"}, {u"99/12/16", u"木"},
        {u"1999/12/16 23:59:59", u"木"}, {u"1900/01/01", u"月"}, {u"1899/12/29", u"金"},
        {u"0100/03/01", u"月"},          {u"9999/12/31", u"金"}, {u"10:00:00", u"土"},
    };
    for (const auto& [date, expected] : cases) EXPECT_EQ(GetWeek(date), expected) << Show(date);
}

TEST(GetWeekTest, TextThatIsNoDateGivesTheEmptyText) {
    for (const auto& text : kNoDates) EXPECT_EQ(GetWeek(text), u"") << Show(text);
}

}  // namespace
}  // namespace gentoolcmd
