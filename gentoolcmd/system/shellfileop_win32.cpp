// The shell's own file operation.
#include <string>

#include "gentoolcmd/nativefs.h"
#include "platform/services.h"
#include "system/shellfileop.h"

// After the module's header, whose ExitWindows the system's macro would hide.
#include <windows.h>
// Needs the types of windows.h.
#include <shellapi.h>

namespace gentoolcmd::detail {

ShellFileOpResult RunShellFileOp(const ShellFileOp& op) {
    // Each list of names ends with a second NUL.
    std::wstring from = ToNative(op.From);
    from.append(2, L'\0');
    std::wstring to = ToNative(op.To);
    to.append(2, L'\0');

    SHFILEOPSTRUCTW s{};
    s.hwnd = op.Owner ? static_cast<HWND>(platform::NativeWindowHandle(*op.Owner)) : nullptr;
    s.wFunc = op.Func;
    s.pFrom = from.c_str();
    s.pTo = op.Func == fo::Delete ? nullptr : to.c_str();
    s.fFlags = static_cast<FILEOP_FLAGS>(op.Flags);
    s.fAnyOperationsAborted = FALSE;
    const int r = ::SHFileOperationW(&s);
    return {r, s.fAnyOperationsAborted != FALSE};
}

}  // namespace gentoolcmd::detail
