// The stopwatch, the delay and the banner on the headless backend's clock.
#include <gtest/gtest.h>

#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/rules.h"
#include "platform/headless.h"

namespace gentoolcmd {
namespace {

using platform::headless::Action;

// Checks DebugWatch, Delay, DelayCancel and GenTool against a simulated clock, so long waits cost
// no real time and results are exact. Tests set or advance the clock and read the outcome from the
// recorded message boxes or from the difference of two Elapsed readings. DebugWatch keeps its
// start between calls, so Mode 0 has to come before Mode 1.
class StopwatchTest : public ::testing::Test {
  protected:
    void SetUp() override { s.SetClock({1999, 12, 16}, u"10:00:00"); }
    // Needs at least one recorded box, as there is no last element otherwise.
    const std::u16string& LastBox() const { return s.MessageBoxes().back().Text; }
    platform::headless::Session s;
};

TEST_F(StopwatchTest, MeasuresFromTheClosedStartBoxToTheStop) {
    // The start box stays open for 5 seconds, and the measurement begins when it closes, at
    // 10:00:05 and not 10:00:00.
    s.OnMessageBox(u"DebugWatch", platform::vb::OK, /*afterSeconds*/ 5);
    DebugWatch(0);
    ASSERT_EQ(s.MessageBoxes().size(), 1u);
    EXPECT_EQ(s.MessageBoxes()[0].Text, u"計測を開始します。");
    EXPECT_EQ(s.MessageBoxes()[0].Style, 0);
    s.Advance(60);
    DebugWatch(1);
    EXPECT_EQ(LastBox(),
              u" 開始 : 10:00:05\r\n 終了 : 10:01:05\r\n==============\r\n 経過 : 00:01:00");
    EXPECT_EQ(s.MessageBoxes().back().Title, u"DebugWatch");
    // The measurement is over: a second stop asks for a start.
    DebugWatch(1);
    EXPECT_EQ(LastBox(), u"開始モード( Mode = 0 )で始めて下さい。");
    EXPECT_EQ(s.MessageBoxes().size(), 3u);
}

TEST_F(StopwatchTest, ARestartBeginsAnewAndOtherModesDoNothing) {
    DebugWatch(0);
    s.Advance(30);
    DebugWatch(0);
    s.Advance(65);
    DebugWatch(2);
    DebugWatch(-1);
    // Only the two starts showed a box; modes 2 and -1 neither report nor end the measurement.
    EXPECT_EQ(s.MessageBoxes().size(), 2u);
    DebugWatch(1);
    // The second start replaces the first: from 10:00:30, 65 seconds on, the time is 1:05 and not
    // 1:35.
    EXPECT_NE(LastBox().find(u" 開始 : 10:00:30"), std::u16string::npos);
    EXPECT_NE(LastBox().find(u" 経過 : 00:01:05"), std::u16string::npos);
}

TEST_F(StopwatchTest, AMeasurementOverMidnightEndsOnTheNextDay) {
    s.SetTime(u"23:59:50");
    DebugWatch(0);
    s.Advance(20);
    DebugWatch(1);
    EXPECT_NE(LastBox().find(u" 終了 : 00:00:10"), std::u16string::npos);
    EXPECT_NE(LastBox().find(u" 経過 : 00:00:20"), std::u16string::npos) << LastBox().size();
}

TEST_F(StopwatchTest, DelayWaitsToTheWholeSecondWithoutSpinning) {
    struct Case {
        std::u16string Start;
        double Fraction;
        int16_t Seconds;
        double Waited;
    };
    // The wait ends at the rounded start plus the seconds. From 0.4 the start counts as 0, so 3
    // seconds end at 3.0 after 2.6; from 1.5 it counts as 2, so 2 seconds end at 4.0 after 2.5.
    // Zero or negative seconds return at once.
    const Case cases[] = {
        {u"10:00:00", 0.0, 3, 3.0}, {u"10:00:00", 0.4, 3, 2.6},  // the start is rounded down
        {u"10:00:00", 0.6, 3, 3.4},                              // and up
        {u"10:00:00", 0.5, 2, 1.5},                              // halves to even: 0
        {u"10:00:01", 0.5, 2, 2.5},                              // halves to even: 2
        {u"23:59:58", 0.7, 3, 3.3},                              // over midnight
        {u"10:00:00", 0.2, 0, 0.0}, {u"10:00:00", 0.0, -5, 0.0},
    };
    for (const Case& c : cases) {
        s.SetTime(c.Start);
        s.Advance(c.Fraction);
        const double before = s.Elapsed();
        Delay(c.Seconds);
        EXPECT_NEAR(s.Elapsed() - before, c.Waited, 1e-6)
            << detail::ToAscii(c.Start) << " " << c.Fraction;
    }
}

TEST_F(StopwatchTest, DelayStaysResponsiveAndEndsOnACancel) {
    int ran = 0;
    // Runs while Delay is waiting, which shows that events are still handled meanwhile.
    s.After(1, Action::Call([&] { ++ran; }));
    s.After(2, Action::Call([] { DelayCancel(); }));
    const double before = s.Elapsed();
    Delay(10);
    EXPECT_EQ(ran, 1);
    EXPECT_NEAR(s.Elapsed() - before, 2.0, 1e-6);
}

TEST_F(StopwatchTest, ACancelOutsideADelayDoesNotShortenTheNext) {
    // With no delay running the cancel is dropped; if it were remembered, the next Delay would end
    // at once.
    DelayCancel();
    const double before = s.Elapsed();
    Delay(2);
    EXPECT_NEAR(s.Elapsed() - before, 2.0, 1e-6);
}

TEST_F(StopwatchTest, ACancelInsideANestedDelayEndsBoth) {
    double innerEnded = 0;
    // The inner delay starts at second 1 and the cancel comes at second 2. Alone the inner one
    // would last until 6 and the outer until 10, yet both end at 2.
    s.After(1, Action::Call([&] {
                s.After(1, Action::Call([] { DelayCancel(); }));
                Delay(5);
                innerEnded = s.Elapsed();
            }));
    const double before = s.Elapsed();
    Delay(10);
    EXPECT_NEAR(innerEnded - before, 2.0, 1e-6);
    EXPECT_NEAR(s.Elapsed() - before, 2.0, 1e-6);
}

TEST(GenTool, ShowsTheBannerUnderTheProgramsTitle) {
    platform::headless::Session s;
    platform::SetAppTitle(u"Yudetama Timer");
    GenTool();
    ASSERT_EQ(s.MessageBoxes().size(), 1u);
    EXPECT_EQ(s.MessageBoxes()[0].Text, u"General Tool Library");
    EXPECT_EQ(s.MessageBoxes()[0].Style, 64);
    EXPECT_EQ(s.MessageBoxes()[0].Title, u"Yudetama Timer");
}

}  // namespace
}  // namespace gentoolcmd
