/*
 * Supplies the Linux side of the drive functions: creating the write probe, measuring a file
 * system and finding the system library folder. DriveCheck acts on CreateProbe's result: 0 for
 * created, -1 for a name already taken, otherwise an error number.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "gentoolcmd/drivetable.h"
#include "gentoolcmd/nativefs.h"
#include "gentoolcmd/rules.h"

namespace gentoolcmd {
namespace detail {

int CreateProbe(const std::u16string& name) {
    const NativeString native = ToNative(name);
    // O_EXCL makes the test for an existing file and the creation one step, so a user's file is
    // not opened.
    const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return errno == EEXIST ? -1 : ErrorNumber(FileErrorKind(errno));
    return ::close(fd) == 0 ? 0 : ErrorNumber(FileErrorKind(errno));
}

std::optional<uint64_t> DiskBytes(const NativeString& root, bool total) {
    struct statvfs st {};
    if (::statvfs(root.c_str(), &st) != 0) return std::nullopt;
    // statvfs counts blocks in f_frsize units; f_bavail leaves out space reserved for privileged
    // users.
    const uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    return unit * static_cast<uint64_t>(total ? st.f_blocks : st.f_bavail);
}

unsigned long CurrentProcessId() { return static_cast<unsigned long>(::getpid()); }

}  // namespace detail

std::u16string GetWindowsSysDir() {
    // The folder of the system's shared libraries, as the system folder is on Windows.
    for (const char* folder : {"/usr/lib", "/lib"}) {
        struct stat st {};
        if (::stat(folder, &st) == 0 && S_ISDIR(st.st_mode))
            return detail::FromAscii(folder) + u"/";
    }
    return {};
}

}  // namespace gentoolcmd
