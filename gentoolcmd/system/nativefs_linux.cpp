/*
 * Carries out the native name and file steps with POSIX calls. Names arrive as UTF-16 and go to
 * the system as UTF-8, and failures come back as errno values that FileErrorKind sorts into the
 * module's error kinds.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "gentoolcmd/nativefs.h"
#include "platform/codepage.h"

namespace gentoolcmd::detail {

NativeString ToNative(std::u16string_view text) { return platform::ToUtf8(text); }

std::u16string FromNative(std::string_view text) { return platform::FromUtf8(text); }

bool IsPathSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// "a/b" goes on with "/", while "a\b", "a/b\c" and a bare "name" go on with "\".
char16_t DirSepFor(std::u16string_view text) {
    // A native path with "/" and no "\\" goes on with "/".
    const bool native = text.find(u'/') != std::u16string_view::npos &&
                        text.find(u'\\') == std::u16string_view::npos;
    return native ? u'/' : u'\\';
}

// "/opt/app" has no colon in second place and gives true; "C:\app" gives false.
bool FolderWithoutDrive(std::u16string_view folder) {
    return folder.size() < 2 || folder[1] != u':';
}

ErrorKind FileErrorKind(unsigned long err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
        case ELOOP:
            return ErrorKind::PathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
            return ErrorKind::PermissionDenied;
        case ENOMEDIUM:
        case ENXIO:
        case ENODEV:
        case EIO:
            return ErrorKind::DiskNotReady;
        case ENAMETOOLONG:
        case EINVAL:
        case EILSEQ:
            return ErrorKind::BadFileName;
        default:
            return ErrorKind::PathFileAccess;
    }
}

bool OpensAsFile(const NativeString& native) {
    // Non-blocking, so that a pipe without a writer does not hang the answer.
    const int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    // A folder can be opened for reading as well, so the type has to be checked on the open
    // descriptor.
    struct stat st {};
    bool found = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    if (::close(fd) != 0) found = false;
    return found;
}

// Returns 0 on success, otherwise the errno value. For a symbolic link, unlink removes the link
// and not its target.
unsigned long DeleteOneFile(const NativeString& native) {
    return ::unlink(native.c_str()) == 0 ? 0 : static_cast<unsigned long>(errno);
}

bool MakeOneFolder(std::u16string_view path) {
    const NativeString native = ToNative(path);
    // c_str() would end at an embedded NUL, and a folder with a shortened name would be created.
    if (native.empty() || native.find('\0') != NativeString::npos) return false;
    return ::mkdir(native.c_str(), 0777) == 0;
}

}  // namespace gentoolcmd::detail
