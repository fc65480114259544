// Copy, move and delete through the shell's file operation.
#include <string>

#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/nativefs.h"
#include "system/shellfileop.h"

namespace gentoolcmd {

int16_t Copy(const platform::Form& Frm, int32_t CopyMode, std::u16string& FileName,
             const std::u16string& DestPath) {
    // A folder is named without its trailing separator.
    if (!FileName.empty() && detail::IsPathSeparator(FileName.back())) FileName.pop_back();
    std::u16string dest = DestPath;
    DirMake(dest);

    detail::ShellFileOp op;
    op.Owner = &Frm;
    op.From = FileName;
    op.To = DestPath;
    switch (CopyMode) {
        case 0:
            op.Func = detail::fo::Copy,
            op.Flags = detail::fof::Silent | detail::fof::NoConfirmation;
            break;
        case 1:
            op.Func = detail::fo::Move,
            op.Flags = detail::fof::Silent | detail::fof::NoConfirmation;
            break;
        case 2:
            op.Func = detail::fo::Copy, op.Flags = detail::fof::NoConfirmation;
            break;
        case 3:
            op.Func = detail::fo::Move, op.Flags = detail::fof::NoConfirmation;
            break;
        case 4:
            op.Func = detail::fo::Copy;
            break;
        case 5:
            op.Func = detail::fo::Move;
            break;
        default:
            break;  // no operation: the service's answer decides
    }
    const detail::ShellFileOpResult r = detail::RunShellFileOp(op);
    if (r.Aborted) return -9;
    return r.Result != 0 ? -1 : 1;
}

int16_t Trash(const platform::Form& Frm, int32_t TrashMode, bool MsgFlag,
              const std::u16string& FileName) {
    detail::ShellFileOp op;
    op.Owner = &Frm;
    op.Func = detail::fo::Delete;
    op.From = FileName;
    switch (TrashMode) {
        case 0:
            op.Flags = detail::fof::FilesOnly;
            break;
        case 1:
            op.Flags = detail::fof::FilesOnly | detail::fof::AllowUndo;
            break;
        case 3:
            op.Flags = detail::fof::AllowUndo;
            break;
        default:
            break;  // 2 and anything else: for good, folders included
    }
    if (!MsgFlag) op.Flags |= detail::fof::NoConfirmation;
    const detail::ShellFileOpResult r = detail::RunShellFileOp(op);
    // Weighed in the opposite order to Copy: a failure outranks an abort.
    if (r.Result != 0) return -1;
    return r.Aborted ? -9 : 1;
}

}  // namespace gentoolcmd
