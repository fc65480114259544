// The request to end the session: log off, shut down or restart.
#include "gentoolcmd/gentoolcmd.h"
#include "platform/services.h"

namespace gentoolcmd {

void ExitWindows(int32_t Mode) {
    if (platform::RequestSessionEnd(Mode) == 1) return;
    platform::MsgBox(u"ｼｽﾃﾑｴﾗｰが発生しました。", platform::vb::Critical, u"ExitWindows");
}

}  // namespace gentoolcmd
