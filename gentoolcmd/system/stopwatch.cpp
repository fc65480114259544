// A two-call stopwatch, a responsive delay and the module's banner. The two
// values below are the module's only state; they belong to the window
// system's thread.
#include <string>

#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/rules.h"
#include "platform/pump.h"
#include "platform/services.h"

namespace gentoolcmd {
namespace {

std::u16string DebugStartTime;
bool DelayCancelFlag = false;

constexpr int32_t kSecondsPerDay = 86400;

}  // namespace

void DebugWatch(int32_t Mode) {
    if (Mode == 0) {
        platform::MsgBox(u"計測を開始します。", platform::vb::OKOnly, u"DebugWatch");
        // The measurement starts when the user has closed the box.
        DebugStartTime = platform::TimeText();
        return;
    }
    if (Mode != 1) return;
    if (DebugStartTime.empty()) {
        platform::MsgBox(u"開始モード( Mode = 0 )で始めて下さい。", platform::vb::OKOnly,
                         u"DebugWatch");
        return;
    }
    const std::u16string end = platform::TimeText();
    std::u16string elapsed = TimeDiff(DebugStartTime, end);
    // A measurement that ran past midnight ends on the next day.
    const int32_t seconds = TimeToTimer(end) - TimeToTimer(DebugStartTime);
    if (seconds < 0) elapsed = TimerToTime(seconds + kSecondsPerDay);
    platform::MsgBox(u" 開始 : " + DebugStartTime + u"\r\n 終了 : " + end +
                         u"\r\n==============\r\n 経過 : " + elapsed,
                     platform::vb::OKOnly, u"DebugWatch");
    DebugStartTime.clear();
}

void Delay(int16_t DelayTime) {
    DelayCancelFlag = false;
    // The end is a whole second of the clock (the start rounded, halves to
    // even), counted on the monotonic clock so that midnight or a clock
    // change does not move it.
    const double now = platform::SecondsSinceMidnight();
    const double deadline = platform::MonotonicSeconds() +
                            (detail::RoundToInt32(now) + static_cast<double>(DelayTime) - now);
    platform::DoEvents();
    if (DelayCancelFlag) return;
    while (platform::MonotonicSeconds() < deadline) {
        platform::WaitForEventOrUntilMonotonic(deadline);
        platform::DoEvents();
        if (DelayCancelFlag) return;
    }
}

void DelayCancel() { DelayCancelFlag = true; }

void GenTool() { platform::MsgBox(u"General Tool Library", platform::vb::Information); }

}  // namespace gentoolcmd
