// The noodle timer of the main window: the panel's show/hide button and the
// timed run with its progress bar, messages and alarm.
#include <algorithm>
#include <cmath>

#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/rules.h"
#include "platform/power.h"
#include "platform/pump.h"
#include "platform/services.h"
#include "platform/time_of_day.h"
#include "timer/main_window/frm_main.h"

namespace timer {

namespace {

using gentoolcmd::detail::RoundToInt32;

constexpr int32_t kFlat = 0;
constexpr const char16_t* kStopCaption = u"やめる";
constexpr const char16_t* kGoCaption = u"ＧＯ！";

// The run's length in seconds, from the first selected option.
int32_t RunSeconds(const FrmMain& frm) {
    if (frm.OptTimer(0).Value()) return 180;
    if (frm.OptTimer(1).Value()) return 240;
    if (frm.OptTimer(2).Value())
        return RoundToInt32(gentoolcmd::detail::LeadingNumber(frm.LblTimeM(2).Caption()) * 60);
    return 0;
}

// Seconds since the run's start, which is the whole second of the day nearest
// the press. Measured on the monotonic clock, so a run that spans midnight
// (or a clock set back) keeps counting.
class RunClock {
  public:
    RunClock() {
        const double timeOfDay = platform::SecondsSinceMidnight();
        origin_ = platform::MonotonicSeconds() - (timeOfDay - RoundToInt32(timeOfDay));
    }
    double Elapsed() const { return platform::MonotonicSeconds() - origin_; }

  private:
    double origin_ = 0;
};

// The displays and buttons of a run going on, or of none. A new back colour
// also clears the picture boxes.
void ShowRunning(FrmMain& frm, bool running) {
    const platform::Color back =
        running ? platform::sys_color::WindowBackground : platform::sys_color::ButtonFace;
    frm.PicMsg.SetBackColor(back);
    frm.PicMsg.SetForeColor(platform::sys_color::Highlight);
    frm.PicTime.SetBackColor(back);
    frm.CmdOmake.SetEnabled(!running);
    frm.CmdStart.SetEnabled(!running);
    frm.CmdGo.SetCaption(running ? kStopCaption : kGoCaption);
}

const char16_t* MessageAt(int32_t percent, const char16_t* previous) {
    if (percent < 30) return u"フタを確認してね！";
    if (percent == 30) return u"まだまだ。";
    if (percent == 60) return u"まだダメだよ！";
    if (percent == 90) return u"あと少し！";
    return previous;
}

}  // namespace

void FrmMain::CmdOmake_Click() {
    SetHeight(Height() == kFullHeight ? kCompactHeight : kFullHeight);
    gentoolcmd::CenterForm(*this);
}

void FrmMain::CmdGo_Click() {
    if (CmdGo.Caption() == kStopCaption) {
        GoCancelFlag = true;
        return;
    }

    GoCancelFlag = false;
    const platform::StayAwake awake;
    ShowRunning(*this, true);

    const int32_t duration = RunSeconds(*this);
    const RunClock clock;
    bool completed = true;
    // A run of no length has nothing to count (and no scale for its bar):
    // it completes at once.
    if (duration > 0) {
        const char16_t* message = u"";
        for (;;) {
            gentoolcmd::PrintMsg3D(
                PicTime, kFlat, gentoolcmd::TimerToTime(RoundToInt32(duration - clock.Elapsed())));
            const int32_t elapsed = RoundToInt32(clock.Elapsed());
            const auto percent =
                static_cast<int32_t>(std::floor(static_cast<double>(elapsed) / duration * 100));
            message = MessageAt(percent, message);
            gentoolcmd::ProgressBar(PicMsg, duration, elapsed, message);

            platform::DoEvents();
            if (GoCancelFlag) {
                completed = false;
                break;
            }
            const double now = clock.Elapsed();
            if (now >= duration) break;
            // Next change: the shown seconds flip half a second after a whole
            // second; the run ends at its full length.
            const double next = std::min(RoundToInt32(now) + 0.5, static_cast<double>(duration));
            platform::WaitForEventOrFor(std::max(0.0, next - now) + platform::kPastFlip);
        }
    }

    if (completed) {
        gentoolcmd::PrintMsg3D(PicTime, kFlat, u"00:00:00");
        const int32_t fullScale = std::max(duration, 1);
        gentoolcmd::ProgressBar(PicMsg, fullScale, fullScale, u"できた！");
        platform::DoEvents();
        // The alarm sounds whatever the sound option says.
        platform::SndPlaySound(LblWave.Tag(), platform::snd::Async | platform::snd::NoDefault);
        platform::MsgBox(TxtUser.Text() + u"さん、お待たせしました！さぁ食べましょう！",
                         platform::vb::Information, u"おっけー！");
    }

    ShowRunning(*this, false);
}

}  // namespace timer
