#include "timer/countdown_window/frm_time_msg.h"

#include <algorithm>
#include <cmath>

#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/rules.h"
#include "platform/power.h"
#include "platform/pump.h"
#include "platform/services.h"
#include "platform/time_of_day.h"

namespace timer {

namespace {

constexpr int32_t kFlat = 0;
constexpr int32_t kTopmost = -1;

}  // namespace

FrmTimeMsg::FrmTimeMsg(ShutDownCancelTarget& Main) : Form(u"FrmTimeMsg"), main_(Main) {
    OnLoad([this] { Form_Load(); });
    CmdCancel.OnClick([this] { CmdCancel_Click(); });
    CmdSystemEnd.OnClick([this] { CmdSystemEnd_Click(); });
}

void FrmTimeMsg::ShutDownCount(const std::u16string& EndTime) {
    const platform::StayAwake awake;
    CountDownMissedFlag = false;
    Show();
    const int32_t endSeconds = gentoolcmd::TimeToTimer(EndTime);
    platform::ClockWatch clock;
    for (;;) {
        platform::DoEvents();
        if (CountDownCancelFlag) return;

        // The computer slept, or the clock was set, past the end: powering
        // off now would come as a surprise.
        const platform::ClockWatch::Step step = clock.Read();
        if (step.Gap && step.To > platform::NextTimeOfDayAfter(endSeconds, step.From)) {
            CountDownMissedFlag = true;
            Unload();
            return;
        }
        const double left = platform::SecondsToTimeOfDay(endSeconds, step.TimeOfDay);
        // A pass after the end (a confirmation left open through the last
        // seconds) ends the count as zero would.
        const int32_t shown = std::max(0, gentoolcmd::detail::RoundToInt32(left));
        gentoolcmd::PrintMsg3D(PicTime, kFlat, gentoolcmd::TimerToTime(shown));
        if (shown == 0) return;

        // The shown value drops by one when `left` falls below shown - 0.5.
        const double untilFlip = left - (shown - 0.5) + platform::kPastFlip;
        platform::WaitForEventOrUntilMonotonic(platform::MonotonicSeconds() + untilFlip);
    }
}

void FrmTimeMsg::Form_Load() {
    CountDownCancelFlag = false;
    gentoolcmd::SetWindow(*this, kTopmost);
}

void FrmTimeMsg::CmdCancel_Click() {
    CountDownCancelFlag = true;
    main_.SetShutDownCancelFlag(true);
    Unload();
}

void FrmTimeMsg::CmdSystemEnd_Click() {
    const int32_t answer = platform::MsgBox(
        u"ほんとに終了しますか？",
        platform::vb::YesNo | platform::vb::Question | platform::vb::DefaultButton2, u"終了確認");
    if (answer == platform::vb::Yes) gentoolcmd::ExitWindows(platform::ewx::Shutdown);
}

}  // namespace timer
