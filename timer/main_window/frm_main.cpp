// The main window: start-up, quitting, the watch, mode and time entry, the
// sound options and the Windows functions.
#include "timer/main_window/frm_main.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/rules.h"
#include "platform/codepage.h"
#include "platform/power.h"
#include "platform/pump.h"
#include "platform/services.h"
#include "platform/system.h"
#include "platform/time_of_day.h"
#include "timer/countdown_window/frm_time_msg.h"
#include "timer/settings_file/settings_file.h"
#include "timer/version_window/frm_about.h"

namespace timer {
namespace {

using platform::kSecondsPerDay;
using platform::sys_color::ButtonFace;
using platform::sys_color::WindowBackground;
using settings_file::Key;

constexpr std::u16string_view kAppTitle = u"Yudetama Timer";
// The build's project version.
constexpr std::u16string_view kVersion = u"" YT_VERSION;
constexpr int16_t kWaveLabelBytes = 24;

std::u16string NumberText(int32_t n) { return gentoolcmd::detail::FromAscii(std::to_string(n)); }

std::u16string TwoDigits(int32_t n) {
    std::u16string s = NumberText(n);
    return s.size() < 2 ? u"0" + s : s;
}

// The number a time label shows.
int32_t LabelNumber(const platform::Label& label) {
    return gentoolcmd::detail::RoundToInt32(gentoolcmd::detail::LeadingNumber(label.Caption()));
}

// A time of day HH:MM:SS moved by some minutes, on the 24-hour clock.
std::u16string AddMinutes(const std::u16string& time, int32_t minutes) {
    int32_t seconds = (gentoolcmd::TimeToTimer(time) + minutes * 60) % kSecondsPerDay;
    if (seconds < 0) seconds += kSecondsPerDay;
    return gentoolcmd::TimerToTime(seconds);
}

// The clock as HH:MM:SS for a reading of the seconds since midnight.
std::u16string ClockText(double secondsSinceMidnight) {
    return gentoolcmd::TimerToTime(static_cast<int32_t>(std::floor(secondsSinceMidnight)) %
                                   kSecondsPerDay);
}

// Until the clock's next whole second after a reading, or an event.
void WaitForNextSecond(double reading) {
    platform::WaitForEventOrUntilTimeOfDay(std::fmod(std::floor(reading) + 1, kSecondsPerDay));
}

bool EndsWith(std::u16string_view text, std::u16string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::u16string DefaultWavePath() {
    const std::u16string drive = gentoolcmd::AddCurDrive(u"");
    // A program folder without a drive letter: the path in native form.
    std::u16string path = drive == u"/" ? drive + u"Program Files/Icq/Sounds/Message.Wav"
                                        : drive + u"Program Files\\Icq\\Sounds\\Message.Wav";
    // Where that file is missing (always on a Linux desktop), a first start
    // would have a silent alarm: the platform may offer the program's own.
    if (!gentoolcmd::ExistFile(path))
        if (std::u16string own = platform::OwnAlarmSoundFile(); !own.empty()) return own;
    return path;
}

void TellSettingsFailure(std::u16string_view what, const std::u16string& path) {
    std::u16string text(what);
    text += u"\r\n\r\n";
    text += path;
    platform::MsgBox(text, platform::vb::Exclamation, kAppTitle);
}

}  // namespace

FrmMain::FrmMain() : Form(u"FrmMain") {
    OnResize([this] { Form_Resize(); });
    // Closing through the frame ends the program without writing the
    // settings, also while a watch runs.
    OnUnload([](bool&) { platform::End(); });
    CmdStart.OnClick([this] { CmdStart_Click(); });
    CmdEnd.OnClick([this] { CmdEnd_Click(); });
    MnuEnd.OnClick([this] { MnuEnd_Click(); });
    MnuVersion.OnClick([this] { MnuVersion_Click(); });
    OptMode.OnClick([this](int16_t Index) { OptMode_Click(Index); });
    VscH.OnChange([this](int16_t Index) { VscH_Change(Index); });
    VscM.OnChange([this](int16_t Index) { VscM_Change(Index); });
    ChkWave.OnClick([this] { ChkWave_Click(); });
    CmdWave.OnClick([this] { CmdWave_Click(); });
    CmdTest.OnClick([this] { CmdTest_Click(); });
    ChkWin.OnClick([this] { ChkWin_Click(); });
    CmdExitWin.OnClick([this] { CmdExitWin_Click(); });
    CmdOmake.OnClick([this] { CmdOmake_Click(); });
    CmdGo.OnClick([this] { CmdGo_Click(); });
}

FrmMain::~FrmMain() = default;

FrmTimeMsg& FrmMain::TimeMsg() {
    if (!timeMsg_) timeMsg_ = std::make_unique<FrmTimeMsg>(*this);
    return *timeMsg_;
}

FrmAbout& FrmMain::About() {
    if (!about_) about_ = std::make_unique<FrmAbout>(*this);
    return *about_;
}

// ---------------------------------------------------------------------------
// Start-up and quitting
// ---------------------------------------------------------------------------

void FrmMain::Form_Initialize() {
    StartUp();
    // A watch started at launch has shown the window already.
    if (!Visible()) Show();
}

void FrmMain::StartUp() {
    platform::SetAppTitle(std::u16string(kAppTitle));
    if (!platform::AcquireSingleInstance(u"YudetamaTimer")) platform::End();
    Load();

    TargetTime.clear();
    ShutDownCancelFlag = false;
    NoticeShownFlag = false;

    using gentoolcmd::detail::RoundToInt32;
    gentoolcmd::DrawLine3D(*this, RoundToInt32(Line1.X1()), RoundToInt32(Line1.Y1()),
                           RoundToInt32(Line1.X2()), RoundToInt32(Line1.Y2()));
    gentoolcmd::DrawMenuUnderLine(*this);

    SetTag(std::u16string(kVersion));
    SetCaption(u"Yudetama Timer  - Version " + Tag());
    SetHeight(kCompactHeight);
    gentoolcmd::CenterForm(*this);
    CmbMenu.SetListIndex(0);

    ChooseSettingsFile();
    const std::u16string& path = settingsPath_;
    settings_file::RemoveLeftovers(path);
    settings_file::ReadResult file = settings_file::Read(path);
    if (file.status == settings_file::ReadStatus::Failed) {
        settingsUnread_ = true;
        TellSettingsFailure(u"設定ファイルを読み込めませんでした。初期設定で起動します。", path);
    }
    if (file.status != settings_file::ReadStatus::Read) {
        SetWavePath(DefaultWavePath());
        return;
    }
    for (const settings_file::Entry& entry : file.entries) ApplySetting(entry.key, entry.value);

    if (ChkStart.Value() == 1) CmdStart_Click();
}

// Once a run: a folder that becomes writable later does not move the file.
void FrmMain::ChooseSettingsFile() {
    settingsPath_ = platform::SettingsFolder(settings_file::kFileName);
    settingsPath_ += platform::NativePathSeparator();
    settingsPath_ += settings_file::kFileName;
}

// One case per key of the file, each a line or two: one switch reads best.
void FrmMain::ApplySetting(Key key, const std::u16string& value) {
    const auto setBar = [&value](platform::VScrollBar& bar) {
        const int32_t low = std::min(bar.Min(), bar.Max());
        const int32_t high = std::max(bar.Min(), bar.Max());
        if (auto n = settings_file::NumberValue(value, low, high)) bar.SetValue(*n);
    };
    const auto setCheck = [&value](platform::CheckBox& box) {
        if (auto n = settings_file::NumberValue(value, 0, 2)) box.SetValue(*n);
    };
    switch (key) {
        case Key::UserName:
            TxtUser.SetText(value);
            break;
        case Key::Ohayo:
            SelectModeFromFile(0, value);
            break;
        case Key::TimeH0:
            setBar(VscH(0));
            break;
        case Key::TimeM0:
            setBar(VscM(0));
            break;
        case Key::Oyasumi:
            SelectModeFromFile(1, value);
            break;
        case Key::TimeH1:
            setBar(VscH(1));
            break;
        case Key::TimeM1:
            setBar(VscM(1));
            break;
        case Key::Start:
            setCheck(ChkStart);
            break;
        case Key::Wave:
            setCheck(ChkWave);
            break;
        case Key::WaveFile:
            // A path too long for the label's shortening is none the writer
            // produces: keep the one there is.
            try {
                SetWavePath(value);
            } catch (const gentoolcmd::Error&) {
            }
            break;
        case Key::TimeChk:
            setCheck(ChkCountDown);
            break;
        case Key::ChkCount:
            setBar(VscM(3));
            break;
        case Key::CountDwn:
            SelectModeFromFile(2, value);
            break;
        case Key::TimeM4:
            setBar(VscM(4));
            break;
        case Key::SaveSet:
            setCheck(ChkSaveSet);
            break;
    }
}

void FrmMain::SelectModeFromFile(int16_t Index, const std::u16string& value) {
    const std::optional<bool> selected = settings_file::BooleanValue(value);
    if (!selected) return;
    if (*selected) {
        OptMode(Index).SetValue(true);
    } else if (OptMode(Index).Value()) {
        OptMode(Index).SetValue(false);
    }
}

bool FrmMain::SaveSettings() {
    using settings_file::BooleanText;
    std::vector<settings_file::Entry> entries = {
        {Key::UserName, TxtUser.Text()},
        {Key::Ohayo, BooleanText(OptMode(0).Value())},
        {Key::TimeH0, LblTimeH(0).Caption()},
        {Key::TimeM0, LblTimeM(0).Caption()},
        {Key::Oyasumi, BooleanText(OptMode(1).Value())},
        {Key::TimeH1, LblTimeH(1).Caption()},
        {Key::TimeM1, LblTimeM(1).Caption()},
        {Key::Start, NumberText(ChkStart.Value())},
        {Key::Wave, NumberText(ChkWave.Value())},
        {Key::WaveFile, LblWave.Tag()},
        {Key::TimeChk, NumberText(ChkCountDown.Value())},
        {Key::ChkCount, LblTimeM(3).Caption()},
    };
    if (OptMode(2).Value() && ChkSaveSet.Value() == 1)
        entries.push_back({Key::CountDwn, BooleanText(true)});
    entries.push_back({Key::TimeM4, LblTimeM(4).Caption()});
    entries.push_back({Key::SaveSet, NumberText(ChkSaveSet.Value())});

    if (settingsPath_.empty()) ChooseSettingsFile();
    const std::u16string& path = settingsPath_;
    // The file we could not read at start-up holds settings we never saw:
    // it is not replaced while it is there, even once it could be read.
    const bool keep =
        settingsUnread_ && settings_file::Read(path).status != settings_file::ReadStatus::Missing;
    if (keep || !settings_file::Write(path, entries)) {
        TellSettingsFailure(u"設定ファイルを保存できませんでした。", path);
        return false;
    }
    return true;
}

void FrmMain::EndProgram() {
    SaveSettings();
    platform::End();
}

void FrmMain::CmdEnd_Click() { EndProgram(); }

void FrmMain::MnuEnd_Click() { EndProgram(); }

void FrmMain::MnuVersion_Click() { About().ShowModal(); }

void FrmMain::SetShutDownCancelFlag(bool CancelFlag) { ShutDownCancelFlag = CancelFlag; }

// ---------------------------------------------------------------------------
// The watch
// ---------------------------------------------------------------------------

void FrmMain::CmdStart_Click() {
    SaveSettings();

    std::u16string word;
    if (OptMode(0).Value()) {
        word = u"お目覚め";
        TargetTime = TwoDigits(LabelNumber(LblTimeH(0))) + u":" +
                     TwoDigits(LabelNumber(LblTimeM(0))) + u":00";
    } else if (OptMode(1).Value()) {
        word = u"おやすみ";
        TargetTime = TwoDigits(LabelNumber(LblTimeH(1))) + u":" +
                     TwoDigits(LabelNumber(LblTimeM(1))) + u":00";
    } else if (OptMode(2).Value()) {
        word = u"ｶｳﾝﾄﾀﾞｳﾝ";
        TargetTime = AddMinutes(platform::TimeText(), LabelNumber(LblTimeM(4)));
    } else {
        word = u"タイマー監視なし";
    }
    SetCaption(word + u" - " + TargetTime.substr(0, 5));

    WatchStopFlag = false;
    // Where the window system never says that the window was minimised, the
    // watch ends the moment it starts: the user hears why, once.
    if (!platform::WindowStatesReported() && !toldUnwatched_) {
        toldUnwatched_ = true;
        platform::MsgBox(
            u"この画面環境（Wayland）では、ウィンドウが最小化されたことをタイマーが知ることが"
            u"できないため、監視はすぐに中断されます。\r\n\r\n"
            u"X11 の画面（Wayland のデスクトップでは XWayland）で起動してください。",
            platform::vb::Exclamation, kAppTitle);
    }
    SetWindowState(platform::WinState::Minimized);
}

void FrmMain::Form_Resize() {
    switch (WindowState()) {
        case platform::WinState::Normal:
            WatchStopFlag = true;
            if (!TargetTime.empty() && !EndsWith(Caption(), u"中断中"))
                SetCaption(Caption() + u" - 中断中");
            break;
        case platform::WinState::Minimized:
            WatchLoop();
            break;
        case platform::WinState::Maximized:
            break;
    }
}

// While a wake-up watch is armed, a wake timer set at the next target minute
// wakes the computer for it where the system allows that.
class FrmMain::WakeTimer {
  public:
    explicit WakeTimer(bool wanted) : wanted_(wanted) {}
    ~WakeTimer() {
        if (armed_) platform::SetWakeTimer(std::nullopt);
    }
    WakeTimer(const WakeTimer&) = delete;
    WakeTimer& operator=(const WakeTimer&) = delete;
    // A new due time, or the same after the clock jumped: the system's timer
    // may count on another clock than ours.
    void Arm(double localClockSeconds, bool gap) {
        if (!wanted_ || (armed_ && !gap && due_ == localClockSeconds)) return;
        platform::SetWakeTimer(localClockSeconds);
        armed_ = true;
        due_ = localClockSeconds;
    }

  private:
    bool wanted_;
    bool armed_ = false;
    double due_ = 0;
};

namespace {

// The first start of the target minute after a reading (LocalClockSeconds).
double NextMinuteStart(const std::u16string& targetTime, double reading) {
    const double minute = gentoolcmd::TimeToTimer(targetTime.substr(0, 5) + u":00");
    return platform::NextTimeOfDayAfter(minute, reading);
}

// Seconds from a time of day to the next time `at` comes, in (0, 1 day].
double SecondsUntil(double at, double now) {
    double delta = std::fmod(at - now, kSecondsPerDay);
    if (delta <= 0) delta += kSecondsPerDay;
    return delta;
}

// The time zone (and summer time) may move the clock at any quarter hour
// without the system telling: a wait never goes past the next one.
constexpr double kLongestWait = 900;

}  // namespace

void FrmMain::WatchLoop() {
    // The keep-awake request and the wake timer end with the watch, before
    // its window or message shows.
    switch (Watch()) {
        case WatchEnd::Stopped:
            SetWindowState(platform::WinState::Normal);
            break;
        case WatchEnd::Cancelled:
            CancelWatch();
            break;
        case WatchEnd::Missed:
            MissedTarget();
            break;
    }
}

FrmMain::WatchEnd FrmMain::Watch() {
    // A watch with no target has nothing to keep the computer up for.
    std::optional<platform::StayAwake> awake;
    if (!TargetTime.empty()) awake.emplace();
    WakeTimer wake(!TargetTime.empty() && OptMode(0).Value());
    platform::ClockWatch clock;
    for (;;) {
        if (WatchStopFlag) return WatchEnd::Stopped;
        platform::DoEvents();
        if (ShutDownCancelFlag) return WatchEnd::Cancelled;
        std::optional<double> checked;
        if (!TargetTime.empty()) {
            const platform::ClockWatch::Step step = clock.Read();
            const bool wakeUp = OptMode(0).Value();
            // The computer slept, or the clock was set, across the whole
            // target minute: the set time has passed unseen.
            if (step.Gap && step.To >= NextMinuteStart(TargetTime, step.From) + 60) {
                if (!wakeUp) return WatchEnd::Missed;
                WakeUp();  // the user still wants to be woken
            } else {
                switch (NoticeStep()) {
                    case Notice::EndPass:
                        continue;
                    case Notice::Missed:
                        return WatchEnd::Missed;
                    case Notice::GoOn:
                        break;
                }
                checked = platform::SecondsSinceMidnight();
                if (ClockText(*checked).substr(0, 5) == TargetTime.substr(0, 5)) {
                    if (wakeUp) {
                        WakeUp();
                    } else {
                        gentoolcmd::ExitWindows(platform::ewx::Shutdown);
                    }
                }
            }
            wake.Arm(NextMinuteStart(TargetTime, platform::LocalClockSeconds()), step.Gap);
            if (!checked) checked = platform::SecondsSinceMidnight();
        }
        // A restore or cancel seen in this pass is handled by the next one
        // at once; otherwise only input, a jump of the clock, or the next
        // moment a check can succeed can change anything.
        if (WatchStopFlag || ShutDownCancelFlag) continue;
        if (checked) {
            WaitForNextCheck(*checked);
        } else {
            platform::WaitForEvent();
        }
    }
}

void FrmMain::WaitForNextCheck(double now) {
    const std::u16string clock = ClockText(now);
    // Inside the target minute each second repeats the action (a failed
    // exit request is asked again).
    if (clock.substr(0, 5) == TargetTime.substr(0, 5)) return WaitForNextSecond(now);
    double wait =
        std::min(kLongestWait - std::fmod(now, kLongestWait),
                 SecondsUntil(gentoolcmd::TimeToTimer(TargetTime.substr(0, 5) + u":00"), now));
    if (!OptMode(0).Value() && ChkCountDown.Value() == 1 && !NoticeShownFlag) {
        std::u16string notice = AddMinutes(TargetTime, -LabelNumber(LblTimeM(3)));
        if (OptMode(1).Value()) notice = notice.substr(0, 5) + u":00";
        wait = std::min(wait, SecondsUntil(gentoolcmd::TimeToTimer(notice), now));
    }
    platform::WaitForEventOrUntilTimeOfDay(std::fmod(now + wait, kSecondsPerDay));
}

FrmMain::Notice FrmMain::NoticeStep() {
    if (OptMode(0).Value() || ChkCountDown.Value() != 1 || NoticeShownFlag) return Notice::GoOn;
    const std::u16string notice = AddMinutes(TargetTime, -LabelNumber(LblTimeM(3)));
    const std::u16string now = ClockText(platform::SecondsSinceMidnight());
    const bool sameHour = now.substr(0, 2) == notice.substr(0, 2);
    bool due = false;
    if (OptMode(1).Value()) {
        due = sameHour && now.substr(0, 5) >= notice.substr(0, 5);
    } else if (OptMode(2).Value()) {
        due = sameHour && now >= notice;
    }
    if (!due) return Notice::GoOn;

    NoticeShownFlag = true;
    platform::SndPlaySound(LblWave.Tag(), platform::snd::Async);
    TimeMsg().ShutDownCount(TargetTime);
    if (ShutDownCancelFlag) return Notice::EndPass;
    if (TimeMsg().CountDownMissedFlag) return Notice::Missed;

    // The count ends as its time left rounds to zero, up to half a second
    // before the target. A target on a whole minute is then not yet due, and
    // a restore before it would end the watch without the power-off: wait
    // for the target itself, taking a cancel meanwhile.
    const double end = gentoolcmd::TimeToTimer(TargetTime);
    for (;;) {
        const double clock = platform::SecondsSinceMidnight();
        const double left = platform::SecondsToTimeOfDay(end, clock);
        if (left <= 0 || left >= 1 || ClockText(clock).substr(0, 5) == TargetTime.substr(0, 5))
            return Notice::GoOn;
        if (platform::WaitForEventOrUntilTimeOfDay(end)) {
            platform::DoEvents();
            if (ShutDownCancelFlag) return Notice::EndPass;
        }
    }
}

void FrmMain::WakeUp() {
    using platform::snd::Async;
    if (ChkWave.Value() == 1)
        platform::SndPlaySound(LblWave.Tag(),
                               Async | platform::snd::NoDefault | platform::snd::Loop);
    platform::DoEvents();
    platform::MsgBox(TxtUser.Text() + u"さん、時間ですよ！ 起きて～！", platform::vb::Information,
                     u"お目覚めタイマー");
    if (ChkWave.Value() == 1) platform::SndPlaySound(u"", Async);
    const int32_t answer = platform::MsgBox(
        u"このまま電源を落としますか？\r\n\r\n[はい] --- ＰＣの電源を落とします。\r\n\r\n"
        u"[いいえ] - Yudetama Timer を終了します。",
        platform::vb::YesNo | platform::vb::Question | platform::vb::DefaultButton2, u"終了確認");
    if (answer == platform::vb::Yes) {
        gentoolcmd::ExitWindows(platform::ewx::Shutdown);
    } else {
        platform::End();
    }
}

void FrmMain::MissedTarget() {
    // Like a cancel, the watch ends without the power-off: the next one shows
    // its notice again.
    NoticeShownFlag = false;
    SetWindowState(platform::WinState::Normal);
    platform::MsgBox(
        u"ＰＣがスリープしている間か時計が変更されたときに、設定時刻が過ぎてしまいました。"
        u"電源は落とさずに、監視を中断します。",
        platform::vb::Information, kAppTitle);
}

void FrmMain::CancelWatch() {
    NoticeShownFlag = false;
    ShutDownCancelFlag = false;
    platform::MsgBox(u"カウントダウンは中止されました。", platform::vb::Information, kAppTitle);
    SetWindowState(platform::WinState::Normal);
}

// ---------------------------------------------------------------------------
// Mode and time entry
// ---------------------------------------------------------------------------

void FrmMain::OptMode_Click(int16_t Index) {
    const auto setLabel = [](platform::Label& label, bool on) {
        label.SetBackColor(on ? WindowBackground : ButtonFace);
        label.SetEnabled(on);
    };
    for (int16_t row : {0, 1}) {
        setLabel(LblTimeH(row), false);
        setLabel(LblTimeM(row), false);
        VscH(row).SetEnabled(false);
        VscM(row).SetEnabled(false);
    }
    setLabel(LblTimeM(4), false);
    VscM(4).SetEnabled(false);
    ChkSaveSet.SetEnabled(false);

    if (Index == 0 || Index == 1) {
        setLabel(LblTimeH(Index), true);
        setLabel(LblTimeM(Index), true);
        VscH(Index).SetEnabled(true);
        VscM(Index).SetEnabled(true);
    } else if (Index == 2) {
        setLabel(LblTimeM(4), true);
        VscM(4).SetEnabled(true);
        ChkSaveSet.SetEnabled(true);
    }
}

void FrmMain::VscH_Change(int16_t Index) {
    LblTimeH(Index).SetCaption(NumberText(VscH(Index).Value()));
}

void FrmMain::VscM_Change(int16_t Index) {
    LblTimeM(Index).SetCaption(NumberText(VscM(Index).Value()));
}

// ---------------------------------------------------------------------------
// Sound options
// ---------------------------------------------------------------------------

void FrmMain::SetWavePath(const std::u16string& path) {
    std::u16string caption = gentoolcmd::FormatPathName(kWaveLabelBytes, path);
    LblWave.SetTag(path);
    LblWave.SetCaption(std::move(caption));
}

void FrmMain::ChkWave_Click() {
    const bool on = ChkWave.Value() == 1;
    LblWave.SetBackColor(on ? WindowBackground : ButtonFace);
    CmdWave.SetEnabled(on);
}

void FrmMain::CmdWave_Click() {
    using namespace std::string_view_literals;
    const std::u16string filter(u"ｻｳﾝﾄﾞﾌｧｲﾙ (*.wav)\0*.wav\0すべてのﾌｧｲﾙ (*.*)\0*.*"sv);
    const std::u16string chosen =
        gentoolcmd::ShowOpenFile(*this, filter, platform::ProgramFolder());
    if (chosen.empty()) return;
    std::u16string ext = gentoolcmd::GetFileExt(chosen);
    std::ranges::transform(ext, ext.begin(), platform::AsciiUpper);
    if (ext != u"WAV") return;
    SetWavePath(chosen);
}

void FrmMain::CmdTest_Click() {
    platform::SndPlaySound(LblWave.Tag(), platform::snd::Async | platform::snd::NoDefault);
}

// ---------------------------------------------------------------------------
// Windows functions
// ---------------------------------------------------------------------------

void FrmMain::ChkWin_Click() {
    const bool on = ChkWin.Value() == 1;
    CmbMenu.SetBackColor(on ? WindowBackground : ButtonFace);
    CmbMenu.SetEnabled(on);
    CmdExitWin.SetEnabled(on);
}

void FrmMain::CmdExitWin_Click() {
    Hide();
    // Once the request is taken, the system may end the program at any
    // moment (logind's reply is followed by SIGTERM within milliseconds):
    // the settings are written before it, and once more as the program ends.
    const bool saved = SaveSettings();
    switch (CmbMenu.ListIndex()) {
        case 0:
            gentoolcmd::ExitWindows(1);
            break;
        case 1:
            gentoolcmd::ExitWindows(0);
            break;
        case 2:
            gentoolcmd::ExitWindows(2);
            break;
        default:
            break;
    }
    if (!saved) platform::End();  // the user heard of it once
    EndProgram();
}

}  // namespace timer
