// Drives: finding one of a kind, testing it for writing, its size and free
// space, ejecting its medium; the system folder.
#include <string>

#include "gentoolcmd/gentoolcmd.h"
#include "shared/rules.h"
#include "system/drivetable.h"
#include "system/nativefs.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace gentoolcmd {
namespace {

std::optional<detail::DriveEntry> FindDrive(int32_t DriveType) {
    // 1 and 2 ask for the first and the second removable drive.
    const int32_t wanted = DriveType == 1 ? detail::drive_type::Removable : DriveType;
    int seen = 0;
    for (const detail::DriveEntry& d : detail::SystemDrives()) {
        if (d.Type != wanted) continue;
        if (DriveType == 2 && ++seen < 2) continue;
        return d;
    }
    return std::nullopt;
}

// Creates a new empty file, never opening one that is there: 0, an error
// number, or -1 when the name is taken.
int CreateProbe(const std::u16string& name) {
    const detail::NativeString native = detail::ToNative(name);
#ifdef _WIN32
    HANDLE h = ::CreateFileW(native.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) return -1;
        return ErrorNumber(detail::FileErrorKind(err));
    }
    return ::CloseHandle(h) ? 0 : ErrorNumber(detail::FileErrorKind(::GetLastError()));
#else
    const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return errno == EEXIST ? -1 : ErrorNumber(detail::FileErrorKind(errno));
    return ::close(fd) == 0 ? 0 : ErrorNumber(detail::FileErrorKind(errno));
#endif
}

}  // namespace

std::u16string GetDrive(int32_t DriveType) {
    const auto d = FindDrive(DriveType);
    return d ? d->Root : std::u16string();
}

int16_t DriveCheck(const std::u16string& Drive) {
    const std::u16string root = AddDirSep(Drive);
    // The probe is a file of our own: a Check.Txt the user keeps is neither
    // emptied nor deleted, another name is taken instead.
#ifdef _WIN32
    const unsigned long id = ::GetCurrentProcessId();
#else
    const unsigned long id = static_cast<unsigned long>(::getpid());
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::u16string probe =
            root + (attempt == 0 ? u"Check.Txt"
                                 : u"Check-" + detail::FromAscii(std::to_string(id)) + u"-" +
                                       detail::FromAscii(std::to_string(attempt)) + u".Txt");
        const int result = CreateProbe(probe);
        if (result < 0) continue;
        if (result == 0) {
            try {
                ExistKill(probe);
            } catch (const Error&) {
                // The drive could be written; a probe left behind changes nothing.
            }
        }
        return static_cast<int16_t>(result);
    }
    return static_cast<int16_t>(ErrorNumber(ErrorKind::PathFileAccess));
}

std::u16string GetDiskSpace(int32_t GetMode, const std::u16string& Drive) {
    const detail::NativeString root = detail::ToNative(AddDirSep(Drive));
    if (root.find(detail::NativeString::value_type{0}) != detail::NativeString::npos) return {};
    // Unsigned 64-bit: the byte count of any drive fits.
    uint64_t bytes = 0;
#ifdef _WIN32
    ULARGE_INTEGER available{}, total{}, free{};
    if (!::GetDiskFreeSpaceExW(root.c_str(), &available, &total, &free)) return {};
    bytes = GetMode == 1 ? total.QuadPart : available.QuadPart;
#else
    struct statvfs st {};
    if (::statvfs(root.c_str(), &st) != 0) return {};
    const uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    bytes = unit * static_cast<uint64_t>(GetMode == 1 ? st.f_blocks : st.f_bavail);
#endif
    return detail::FromAscii(std::to_string(bytes));
}

void MediaEject(int32_t DriveType) {
    // No drive of that kind: there is nothing to eject.
    if (const auto d = FindDrive(DriveType)) detail::EjectDrive(*d);
}

std::u16string GetWindowsSysDir() {
#ifdef _WIN32
    wchar_t buffer[MAX_PATH + 1] = {};
    const UINT n = ::GetSystemDirectoryW(buffer, MAX_PATH + 1);
    if (n == 0 || n > MAX_PATH) return {};
    return AddDirSep(detail::FromNative(std::wstring_view(buffer, n)));
#else
    // The folder of the system's shared libraries, as the system folder is on Windows.
    for (const char* folder : {"/usr/lib", "/lib"}) {
        struct stat st {};
        if (::stat(folder, &st) == 0 && S_ISDIR(st.st_mode))
            return detail::FromAscii(folder) + u"/";
    }
    return {};
#endif
}

}  // namespace gentoolcmd
