/*
 * Supplies the Windows side of the drive functions through the wide-character system calls.
 * CreateProbe keeps the contract DriveCheck depends on: 0 when the file was created, -1 when the
 * name is taken, otherwise an error number.
 */
#include "gentoolcmd/drivetable.h"
#include "gentoolcmd/nativefs.h"
#include "gentoolcmd/rules.h"

// After the module's headers, whose ExitWindows the system's macro would hide.
#include <windows.h>

namespace gentoolcmd {
namespace detail {

int CreateProbe(const std::u16string& name) {
    const NativeString native = ToNative(name);
    // CREATE_NEW fails if the name exists, so a user's file is neither opened nor emptied.
    HANDLE h = ::CreateFileW(native.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) return -1;
        return ErrorNumber(FileErrorKind(err));
    }
    return ::CloseHandle(h) ? 0 : ErrorNumber(FileErrorKind(::GetLastError()));
}

std::optional<uint64_t> DiskBytes(const NativeString& root, bool total) {
    ULARGE_INTEGER available{}, all{}, free{};
    if (!::GetDiskFreeSpaceExW(root.c_str(), &available, &all, &free)) return std::nullopt;
    // The available count respects the caller's disk quota, so it can be below the volume's free
    // space.
    return total ? all.QuadPart : available.QuadPart;
}

unsigned long CurrentProcessId() { return ::GetCurrentProcessId(); }

}  // namespace detail

std::u16string GetWindowsSysDir() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const UINT n = ::GetSystemDirectoryW(buffer, MAX_PATH + 1);
    // When the buffer is too small the call returns the size needed, so a large n means no path
    // was written.
    if (n == 0 || n > MAX_PATH) return {};
    return AddDirSep(detail::FromNative(std::wstring_view(buffer, n)));
}

}  // namespace gentoolcmd
