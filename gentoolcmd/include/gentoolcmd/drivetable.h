// The system's drives in the order they are searched, each with its kind as
// the drive-type codes number them. On Windows the letters A to Z; elsewhere
// the mounted file systems, by the paths of their mount points.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gentoolcmd::detail {

namespace drive_type {
inline constexpr int32_t Unknown = 0;
inline constexpr int32_t NoRoot = 1;
inline constexpr int32_t Removable = 2;
inline constexpr int32_t Fixed = 3;
inline constexpr int32_t Remote = 4;
inline constexpr int32_t CdRom = 5;
inline constexpr int32_t RamDisk = 6;
}  // namespace drive_type

struct DriveEntry {
    std::u16string Root;  // ending in a separator: "A:\", "/media/usb/"
    int32_t Type = drive_type::Unknown;
    std::string Device;  // the mounted device ("/dev/sr0"), where there is one
};

std::vector<DriveEntry> SystemDrives();

// Reads a mount table in the form of /proc/self/mountinfo and tells the kinds
// apart with the block devices' facts under `sysRoot` (normally "/sys").
// Mount points that are no folders are left out.
// (Not on Windows, whose drives are letters.)
std::vector<DriveEntry> ReadDriveTable(std::string_view mountinfo, const std::string& sysRoot);

// Test seams: while set, they answer instead of the system.
void SetDriveTableOverride(std::optional<std::vector<DriveEntry>> drives);
// Receives each eject request instead of the system's eject service.
void SetEjectOverride(std::function<void(const DriveEntry&)> eject);

// Ejects the medium of the drive through the system's service, ignoring every failure.
void EjectDrive(const DriveEntry& drive);

// The system's answers behind the seams above.
std::vector<DriveEntry> NativeDrives();
void NativeEject(const DriveEntry& drive);

// Creates a new empty file, never opening one that is there: 0, an error
// number, or -1 when the name is taken.
int CreateProbe(const std::u16string& name);
// The bytes of the drive at `root` (a folder in native form): all of them, or
// those available to the user.
std::optional<uint64_t> DiskBytes(const std::filesystem::path::string_type& root, bool total);
unsigned long CurrentProcessId();

}  // namespace gentoolcmd::detail
