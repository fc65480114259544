// The small form the native backends' tests mirror (tests/qt, tests/win32):
// a control of each kind, in the layout language, and counters of what
// reached its handlers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/layout.h"
#include "platform/ui.h"

namespace probe {

// The lines every backend's probe has; a backend adds its own after them.
inline constexpr std::string_view kCommonLines = R"layout(
form     FrmProbe caption="プローブ" place=1500,1500,4110,3000 border=1 minbutton=0 maxbutton=0
menu     MnuFile caption="ﾌｧｲﾙ(&F)"
menu     MnuEnd in=MnuFile caption="終了(&X)"
label    LblTime caption="23" place=120,120,375,300 border=1 align=center backcolor=&H80000005 tooltip="時刻"
button   CmdGo caption="ＧＯ！" place=600,120,1215,495
checkbox ChkWave caption="サウンドを鳴らす" place=120,720,1695,255 value=1
frame    Frame(0) caption="モード" place=1900,600,2100,1000
option   OptMode(0) in=Frame(0) caption="お目覚め" place=120,240,1500,255 value=1
option   OptMode(1) in=Frame(0) caption="おやすみ" place=120,540,1500,255
textbox  TxtUser text="名前" place=120,1080,1695,300
vscroll  VscM place=1800,1080,255,300 min=0 max=59 value=58
combo    CmbMenu place=120,1500,1455,300 item="Windows終了" item="高速再起動" item="再起動" listindex=0
)layout";

class ProbeForm : public platform::Form {
  public:
    // `ownLines` holds the backend's own controls, the picture box PicMsg
    // among them.
    explicit ProbeForm(std::string_view ownLines)
        : Form(platform::ParseLayout(std::string(kCommonLines) + std::string(ownLines), "probe")) {
        CmdGo.OnClick([this] { ++clicks; });
        ChkWave.OnClick([this] { ++waveClicks; });
        OnResize([this] { states.push_back(WindowState()); });
    }
    platform::CommandButton& CmdGo = Get<platform::CommandButton>(u"CmdGo");
    platform::CheckBox& ChkWave = Get<platform::CheckBox>(u"ChkWave");
    platform::Label& LblTime = Get<platform::Label>(u"LblTime");
    platform::ControlArray<platform::OptionButton> OptMode =
        Array<platform::OptionButton>(u"OptMode");
    platform::TextBox& TxtUser = Get<platform::TextBox>(u"TxtUser");
    platform::VScrollBar& VscM = Get<platform::VScrollBar>(u"VscM");
    platform::ComboBox& CmbMenu = Get<platform::ComboBox>(u"CmbMenu");
    platform::PictureBox& PicMsg = Get<platform::PictureBox>(u"PicMsg");
    int clicks = 0, waveClicks = 0;
    std::vector<platform::WinState> states;
};

}  // namespace probe
