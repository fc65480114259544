// The version window: the program's name, its version, the development
// history and the contact line. Shown modally from the main window's menu:
//
//     timer::FrmAbout about(*this);
//     about.ShowModal();   // returns when "閉じる" has unloaded it
//
// The version shown is the main window's tag, read on every load.
#pragma once

#include "platform/ui.h"

namespace timer {

class FrmAbout : public platform::Form {
  public:
    // Main: the window whose tag holds the version text.
    explicit FrmAbout(const platform::Form& Main);

    void Form_Load();
    void CmdEnd_Click();

    // --- Controls ---
    platform::Frame& Frame1 = Get<platform::Frame>(u"Frame1");
    platform::Image& Image1 = Get<platform::Image>(u"Image1");
    platform::PictureBox& Pic = Get<platform::PictureBox>(u"Pic");
    platform::Label& LblVersion = Get<platform::Label>(u"LblVersion");
    platform::CommandButton& CmdEnd = Get<platform::CommandButton>(u"CmdEnd");
    platform::TextBox& Text = Get<platform::TextBox>(u"Text");
    platform::ControlArray<platform::Label> Label = Array<platform::Label>(u"Label");
    platform::Line& Line1 = Get<platform::Line>(u"Line1");

  private:
    const platform::Form& main_;
};

}  // namespace timer
