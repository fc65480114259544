/*
 * Hooks the version window's load and button events to handlers that fill in its texts and unload
 * it.
 */
#include "timer/version_window/frm_about.h"

#include "gentoolcmd/gentoolcmd.h"

namespace timer {

namespace {

constexpr int32_t kSunken = 2;

}  // namespace

// Main is kept by reference, so it must outlive this window.
FrmAbout::FrmAbout(const platform::Form& Main) : Form(u"FrmAbout"), main_(Main) {
    OnLoad([this] { Form_Load(); });
    CmdEnd.OnClick([this] { CmdEnd_Click(); });
}

void FrmAbout::Form_Load() {
    gentoolcmd::PrintMsg3D(Pic, kSunken, u"YudetamaTimer");
    LblVersion.SetCaption(u"Version " + main_.Tag());
}

void FrmAbout::CmdEnd_Click() { Unload(); }

}  // namespace timer
