// File existence, deletion and folder creation.
#include <string>

#include "gentoolcmd/gentoolcmd.h"
#include "platform/pump.h"
#include "platform/services.h"
#include "shared/rules.h"
#include "system/nativefs.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace gentoolcmd {

bool ExistFile(const std::u16string& PathName) {
    if (PathName.empty() || detail::HasWildcards(PathName)) return false;
    const detail::NativeString native = detail::ToNative(PathName);
    if (native.find(detail::NativeString::value_type{0}) != detail::NativeString::npos)
        return false;
#ifdef _WIN32
    // Opening as a reader does: a file others hold exclusively counts as missing.
    HANDLE h = ::CreateFileW(native.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    return ::CloseHandle(h) != 0;
#else
    // Non-blocking, so that a pipe without a writer does not hang the answer.
    const int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool found = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    if (::close(fd) != 0) found = false;
    return found;
#endif
}

void ExistKill(const std::u16string& FileName) {
    if (!ExistFile(FileName)) return;
    const detail::NativeString native = detail::ToNative(FileName);
#ifdef _WIN32
    if (!::DeleteFileW(native.c_str()))
        detail::Fail(detail::FileErrorKind(::GetLastError()), "The file could not be deleted");
#else
    if (::unlink(native.c_str()) != 0)
        detail::Fail(detail::FileErrorKind(errno), "The file could not be deleted");
#endif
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
