/*
 * Lists the drive letters Windows knows and ejects the medium of one of them. NativeDrives probes
 * A to Z and returns one entry for each letter that has a root, holding the root text and the
 * drive type. NativeEject takes such an entry and uses just the first character of its root to
 * open the volume.
 */
#include "gentoolcmd/drivetable.h"
#include "gentoolcmd/nativefs.h"

// After the module's headers, whose ExitWindows the system's macro would hide.
#include <windows.h>

namespace gentoolcmd::detail {

std::vector<DriveEntry> NativeDrives() {
    std::vector<DriveEntry> out;
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
        // GetDriveTypeW needs the root with its trailing backslash, as in "C:\".
        const wchar_t root[] = {letter, L':', L'\\', 0};
        const UINT type = ::GetDriveTypeW(root);
        if (type == DRIVE_NO_ROOT_DIR) continue;
        DriveEntry e;
        e.Root = FromNative(root);
        e.Type = static_cast<int32_t>(type);
        out.push_back(std::move(e));
    }
    return out;
}

void NativeEject(const DriveEntry& drive) {
    if (drive.Root.size() < 2) return;
    // "D:\" becomes "\\.\D:", without a trailing backslash: that form names the volume itself, not
    // its root folder.
    const wchar_t device[] = {L'\\', L'\\', L'.', L'\\', static_cast<wchar_t>(drive.Root[0]),
                              L':',  0};
    HANDLE h = ::CreateFileW(device, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    // DeviceIoControl requires this counter when no OVERLAPPED structure is passed, though its
    // value goes unused.
    DWORD bytes = 0;
    // FSCTL_LOCK_VOLUME, FSCTL_DISMOUNT_VOLUME, IOCTL_STORAGE_EJECT_MEDIA
    ::DeviceIoControl(h, 0x00090018, nullptr, 0, nullptr, 0, &bytes, nullptr);
    ::DeviceIoControl(h, 0x00090020, nullptr, 0, nullptr, 0, &bytes, nullptr);
    ::DeviceIoControl(h, 0x002D4808, nullptr, 0, nullptr, 0, &bytes, nullptr);
    ::CloseHandle(h);
}

}  // namespace gentoolcmd::detail
