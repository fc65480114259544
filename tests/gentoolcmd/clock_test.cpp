// Clock strings: HH:MM:SS and seconds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "gentoolcmd/gentoolcmd.h"
#include "text_test_support.h"

namespace gentoolcmd {
namespace {

using text_test::Show;

TEST(TimeToTimerTest, ReadsFixedPositions) {
    const std::pair<std::u16string, int32_t> cases[] = {
        {u"00:00:00", 0},
        {u"23:59:59", 86399},
        {u"24:00:00", 86400},
        {u"", 0},
        {u"12:34", 45274},     // the last two characters are the seconds
        {u"9:35:30", 32730},   // one-digit hour: minutes from the fourth character
        {u"25:61:99", 93759},  // no range checks
        {u"12", 12 * 3600 + 12},
        {u"1", 3601},
        {u"ab:cd:ef", 0},
        {u" 1:02:03", 3600 + 2 * 60 + 3},  // the blank is skipped
        {u"-1:-2:-3", -3600 - 2 * 60 - 3},
        {u"1x:2y:3z", 3600 + 2 * 60 + 3},  // the number stops at the letter
        {u"01.02.03", 3600 + 2 * 60 + 3},  // separators are never looked at
        {u".5:.5:.5", 0},                  // halves round to even
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(TimeToTimer(text), expected) << Show(text);
}

TEST(TimerToTimeTest, WritesHoursMinutesSecondsWithoutWrapping) {
    const std::pair<int32_t, std::u16string> cases[] = {
        {0, u"00:00:00"},
        {86399, u"23:59:59"},
        {86400, u"24:00:00"},
        {360000, u"100:00:00"},
        {-1, u"00:00:-01"},
        {-3661, u"-01:-01:-01"},
        {-60, u"00:-01:00"},
        {3600 * 10 - 1, u"09:59:59"},
        {INT32_MAX, u"596523:14:07"},
        {INT32_MIN, u"-596523:-14:-08"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(TimerToTime(value), expected) << value;
}

TEST(ClockStringTest, EverySecondOfTheDayRoundTrips) {
    for (int32_t v = 0; v <= 86399; ++v) {
        const std::u16string text = TimerToTime(v);
        ASSERT_EQ(text.size(), 8u) << v;
        ASSERT_EQ(TimeToTimer(text), v) << Show(text);
    }
}

}  // namespace
}  // namespace gentoolcmd
