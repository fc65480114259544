// File existence, deletion and folder creation.
#include <string>

#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/nativefs.h"
#include "gentoolcmd/rules.h"
#include "platform/pump.h"
#include "platform/services.h"

namespace gentoolcmd {

bool ExistFile(const std::u16string& PathName) {
    if (PathName.empty() || detail::HasWildcards(PathName)) return false;
    const detail::NativeString native = detail::ToNative(PathName);
    if (native.find(detail::NativeString::value_type{0}) != detail::NativeString::npos)
        return false;
    return detail::OpensAsFile(native);
}

void ExistKill(const std::u16string& FileName) {
    if (!ExistFile(FileName)) return;
    const detail::NativeString native = detail::ToNative(FileName);
    if (const unsigned long err = detail::DeleteOneFile(native))
        detail::Fail(detail::FileErrorKind(err), "The file could not be deleted");
}

void FileFound(const std::u16string& FileName) {
    if (ExistFile(FileName)) return;
    platform::MsgBox(u"[ " + detail::UpperCase(FileName) + u" ] が見つかりません。",
                     platform::vb::Critical, u"警告");
}

void DirMake(std::u16string& MakeDir) {
    MakeDir = AddDirSep(MakeDir);
    // A drive's root: nothing to create.
    if (MakeDir.size() <= 3) return;
    // One pass per folder level, outermost first, with the window system's
    // events processed before each; the separator after a drive's colon is
    // no level. Every level is tried, however deep, and failures (the folder
    // exists, no right to write, a name not allowed) are ignored.
    const size_t last = MakeDir.size() - 1;
    for (size_t i = 0; i < MakeDir.size(); ++i) {
        if (MakeDir[i] == u':') {
            ++i;
            continue;
        }
        if (!detail::IsPathSeparator(MakeDir[i])) continue;
        platform::DoEvents();
        detail::MakeOneFolder(std::u16string_view(MakeDir).substr(0, i));
        if (i == last) return;
    }
    // The last separator followed a colon: a final pass finds no level.
    platform::DoEvents();
}

}  // namespace gentoolcmd
