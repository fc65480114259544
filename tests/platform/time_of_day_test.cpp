#include "platform/time_of_day.h"

#include <gtest/gtest.h>

namespace {

constexpr double kDay = platform::kSecondsPerDay;

TEST(TimeOfDay, SecondsToATimeOfDayWithinHalfADayEitherWay) {
    struct Case {
        double at, now, expected;
    };
    const Case cases[] = {
        {3600, 0, 3600},        {100, 50.5, 49.5},
        {0, 86000, 400},         // the small hours seen from the evening lie ahead
        {86000, 400, -800},      // passed just before midnight
        {43200, 0, 43200},       // half a day ahead stays ahead
        {0, 43200, 43200},       // and so does half a day behind
        {0, 43199.5, -43199.5},  // just under half a day behind has passed
        {86399, 43199, 43200},  {43199, 86399, 43200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::SecondsToTimeOfDay(c.at, c.now), c.expected)
            << "at " << c.at << " now " << c.now;
}

TEST(TimeOfDay, FirstTimeATimeOfDayComesAfterAReading) {
    struct Case {
        double at, reading, expected;
    };
    const Case cases[] = {
        {3600, 0, 3600},
        {3600, 3599.5, 3600},
        {3600, 3600, kDay + 3600},  // a reading at the time itself is not before it
        {3600, 3 * kDay + 100, 3 * kDay + 3600},
        {3600, 3 * kDay + 7200, 4 * kDay + 3600},
        {0, 5 * kDay - 0.5, 5 * kDay},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::NextTimeOfDayAfter(c.at, c.reading), c.expected)
            << "at " << c.at << " reading " << c.reading;
}

}  // namespace
