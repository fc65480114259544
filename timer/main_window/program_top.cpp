/*
 * Runs the main window on an installed backend and words the error box for an exception that
 * escapes. RunProgramOn wraps RunTimer, which hands platform::RunReportingFailure the start-up and
 * a failure handler; that handler gets its text from FailureText.
 */
#include "timer/main_window/program_top.h"

#include <new>
#include <string>

#include "gentoolcmd/gentoolcmd.h"
#include "platform/backend.h"
#include "platform/codepage.h"
#include "platform/pump.h"
#include "platform/services.h"
#include "timer/main_window/frm_main.h"

namespace timer {

std::u16string FailureText(const std::exception_ptr& failure) {
    std::u16string text = u"エラーが発生したため、Yudetama Timer を終了します。\r\n\r\n";
    // Rethrowing recovers the exception's type, so failure must not be null. The handlers run from
    // specific to general: std::bad_alloc is also a std::exception and would be caught there if
    // the order changed.
    try {
        std::rethrow_exception(failure);
    } catch (const gentoolcmd::Error& e) {
        text += u"実行時エラー '" + platform::FromUtf8(std::to_string(e.number())) + u"':\r\n";
        text += platform::FromUtf8(e.what());
    } catch (const std::bad_alloc&) {
        text += u"メモリが不足しています。";
    } catch (const std::exception& e) {
        text += platform::FromUtf8(e.what());
    } catch (...) {
        text += u"原因は不明です。";
    }
    return text;
}

int RunTimer(FrmMain& frm) {
    return platform::RunReportingFailure(
        [&frm] { frm.Form_Initialize(); },
        [](const std::exception_ptr& failure) {
            platform::MsgBox(FailureText(failure), platform::vb::Critical, u"Yudetama Timer");
        });
}

int RunProgramOn(platform::Backend& backend) {
    platform::InstallBackend(&backend);
    // Declared outside the block, whose end destroys the window while the backend is still
    // installed.
    int code = 0;
    {
        FrmMain frm;
        code = RunTimer(frm);
    }
    platform::InstallBackend(nullptr);
    return code;
}

}  // namespace timer
