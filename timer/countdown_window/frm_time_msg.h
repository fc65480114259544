// The countdown window: shown by the watch before a power-off, it counts the
// time left down to the target in large digits and offers "すぐに終了"
// (power off now, after a confirmation) and "やめる" (cancel the watch).
// It stays above all other windows while it shows.
#pragma once

#include <string>

#include "platform/ui.h"
#include "timer/countdown_window/shut_down_cancel.h"

namespace timer {

class FrmTimeMsg : public platform::Form {
  public:
    // Main: the window told of a cancel through SetShutDownCancelFlag.
    explicit FrmTimeMsg(ShutDownCancelTarget& Main);

    // Shows the window and counts down to EndTime (HH:MM:SS); returns when
    // the count reaches zero or "やめる" was pressed. At zero the window stays
    // open, showing "00:00:00". When the computer slept (or the clock was
    // set) past EndTime, it closes and sets CountDownMissedFlag instead.
    void ShutDownCount(const std::u16string& EndTime);

    void Form_Load();
    void CmdCancel_Click();
    void CmdSystemEnd_Click();

    // "やめる" was pressed since the window was last loaded.
    bool CountDownCancelFlag = false;
    // The last count ended because its end passed in a gap of time.
    bool CountDownMissedFlag = false;

    // --- Controls ---
    platform::Label& Label1 = Get<platform::Label>(u"Label1");
    platform::PictureBox& PicTime = Get<platform::PictureBox>(u"PicTime");
    platform::CommandButton& CmdSystemEnd = Get<platform::CommandButton>(u"CmdSystemEnd");
    platform::CommandButton& CmdCancel = Get<platform::CommandButton>(u"CmdCancel");

  private:
    ShutDownCancelTarget& main_;
};

}  // namespace timer
