// The main window of Yudetama Timer: mode and time entry, the watch, the
// Windows functions, the sound options and (in noodle.cpp) the noodle timer.
// Its controls are at the same time the settings model that the settings
// file stores.
//
// Entry: construct the window, then run its start-up inside the event loop:
//
//     timer::FrmMain frm;
//     return platform::Run([&] { frm.Form_Initialize(); });
//
// Form_Initialize() is the start-up sequence. It may end the program
// (another instance runs), show the window, or start a watch at once, in which
// case it returns only when that watch has ended. The program ends through
// EndProgram (the quit button and menu item), through closing the window's
// frame, or through the answer No to the wake-up question.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui.h"
#include "timer/countdown_window/shut_down_cancel.h"

namespace timer {

class FrmAbout;
class FrmTimeMsg;
namespace settings_file {
enum class Key : int;
}

class FrmMain : public platform::Form, public ShutDownCancelTarget {
  public:
    FrmMain();
    ~FrmMain() override;

    // Start-up: call once, inside platform::Run.
    void Form_Initialize();

    // Called by the countdown window's cancel button.
    void SetShutDownCancelFlag(bool CancelFlag) override;

    // The countdown window and the version window, created on first use.
    FrmTimeMsg& TimeMsg();
    FrmAbout& About();

    // The settings file "Yudetama Timer.Ini": beside the program, or in the
    // user's settings folder for an installed copy; chosen at start-up.
    const std::u16string& SettingsFilePath() const { return settingsPath_; }

    // --- Handlers ---
    void Form_Resize();
    void CmdStart_Click();
    void CmdEnd_Click();
    void MnuEnd_Click();
    void MnuVersion_Click();
    void OptMode_Click(int16_t Index);
    void VscH_Change(int16_t Index);
    void VscM_Change(int16_t Index);
    void ChkWave_Click();
    void CmdWave_Click();
    void CmdTest_Click();
    void ChkWin_Click();
    void CmdExitWin_Click();
    // The noodle timer (noodle.cpp).
    void CmdOmake_Click();
    void CmdGo_Click();

    // --- Module-level state (set only by the window's own code) ---
    // Target of the current watch, HH:MM:SS; empty when no mode was selected.
    std::u16string TargetTime;
    // The window was restored: the watch loop must end.
    bool WatchStopFlag = false;
    // The pre-shutdown notice has shown since start-up or the last cancel.
    bool NoticeShownFlag = false;
    // The countdown window's cancel button was pressed.
    bool ShutDownCancelFlag = false;
    // A press of the noodle timer's button while a run goes on.
    bool GoCancelFlag = false;

    // --- Controls ---
    platform::TextBox& TxtUser = Get<platform::TextBox>(u"TxtUser");
    platform::ControlArray<platform::Frame> Frame = Array<platform::Frame>(u"Frame");
    platform::ControlArray<platform::OptionButton> OptMode =
        Array<platform::OptionButton>(u"OptMode");
    platform::ControlArray<platform::Label> LblTimeH = Array<platform::Label>(u"LblTimeH");
    platform::ControlArray<platform::VScrollBar> VscH = Array<platform::VScrollBar>(u"VscH");
    platform::ControlArray<platform::Label> LblTimeM = Array<platform::Label>(u"LblTimeM");
    platform::ControlArray<platform::VScrollBar> VscM = Array<platform::VScrollBar>(u"VscM");
    platform::CheckBox& ChkSaveSet = Get<platform::CheckBox>(u"ChkSaveSet");
    platform::CheckBox& ChkCountDown = Get<platform::CheckBox>(u"ChkCountDown");
    platform::CheckBox& ChkStart = Get<platform::CheckBox>(u"ChkStart");
    platform::CheckBox& ChkWave = Get<platform::CheckBox>(u"ChkWave");
    platform::Label& LblWave = Get<platform::Label>(u"LblWave");
    platform::CommandButton& CmdTest = Get<platform::CommandButton>(u"CmdTest");
    platform::CommandButton& CmdWave = Get<platform::CommandButton>(u"CmdWave");
    platform::CheckBox& ChkWin = Get<platform::CheckBox>(u"ChkWin");
    platform::ComboBox& CmbMenu = Get<platform::ComboBox>(u"CmbMenu");
    platform::CommandButton& CmdExitWin = Get<platform::CommandButton>(u"CmdExitWin");
    platform::CommandButton& CmdStart = Get<platform::CommandButton>(u"CmdStart");
    platform::CommandButton& CmdOmake = Get<platform::CommandButton>(u"CmdOmake");
    platform::CommandButton& CmdEnd = Get<platform::CommandButton>(u"CmdEnd");
    platform::Line& Line1 = Get<platform::Line>(u"Line1");
    platform::ControlArray<platform::OptionButton> OptTimer =
        Array<platform::OptionButton>(u"OptTimer");
    platform::CommandButton& CmdGo = Get<platform::CommandButton>(u"CmdGo");
    platform::PictureBox& PicMsg = Get<platform::PictureBox>(u"PicMsg");
    platform::PictureBox& PicTime = Get<platform::PictureBox>(u"PicTime");
    platform::Menu& MnuFile = Get<platform::Menu>(u"MnuFile");
    platform::Menu& MnuEnd = Get<platform::Menu>(u"MnuEnd");
    platform::Menu& MnuHelp = Get<platform::Menu>(u"MnuHelp");
    platform::Menu& MnuVersion = Get<platform::Menu>(u"MnuVersion");

  private:
    // The window's height without and with the noodle timer below.
    static constexpr double kCompactHeight = 6255;
    static constexpr double kFullHeight = 8550;

    // The start-up sequence; Form_Initialize shows the window after it.
    void StartUp();
    // False when the file could not be written (the user was told).
    bool SaveSettings();
    [[noreturn]] void EndProgram();

    void ApplySetting(settings_file::Key key, const std::u16string& value);
    void SelectModeFromFile(int16_t Index, const std::u16string& value);
    // Sets the sound file's path and shows it shortened in its label.
    void SetWavePath(const std::u16string& path);

    void WatchLoop();
    // The watch's passes, until the watch ends.
    enum class WatchEnd { Stopped, Cancelled, Missed };
    WatchEnd Watch();
    // Waits from `now` (seconds since midnight) until the next moment a
    // check of the watch can succeed, input, or a jump of the clock.
    void WaitForNextCheck(double now);
    // What the pre-shutdown notice inside a pass leaves to do: go on to the
    // target check, end the pass (the countdown was cancelled), or end the
    // watch (the countdown's end passed while the computer slept).
    enum class Notice { GoOn, EndPass, Missed };
    Notice NoticeStep();
    void WakeUp();
    void CancelWatch();
    // The target passed unseen (a sleep or a clock change): restore and tell.
    void MissedTarget();
    class WakeTimer;

    void ChooseSettingsFile();

    bool settingsUnread_ = false;  // a settings file was there but could not be read
    std::u16string settingsPath_;
    bool toldUnwatched_ = false;  // told that this window system lets no watch run
    std::unique_ptr<FrmTimeMsg> timeMsg_;
    std::unique_ptr<FrmAbout> about_;
};

}  // namespace timer
