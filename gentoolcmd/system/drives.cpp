// Drives: finding one of a kind, testing it for writing, its size and free
// space, ejecting its medium; the system folder.
#include <string>

#include "gentoolcmd/drivetable.h"
#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/nativefs.h"
#include "gentoolcmd/rules.h"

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

}  // namespace

std::u16string GetDrive(int32_t DriveType) {
    const auto d = FindDrive(DriveType);
    return d ? d->Root : std::u16string();
}

int16_t DriveCheck(const std::u16string& Drive) {
    const std::u16string root = AddDirSep(Drive);
    // The probe is a file of our own: a Check.Txt the user keeps is neither
    // emptied nor deleted, another name is taken instead.
    const unsigned long id = detail::CurrentProcessId();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::u16string probe =
            root + (attempt == 0 ? u"Check.Txt"
                                 : u"Check-" + detail::FromAscii(std::to_string(id)) + u"-" +
                                       detail::FromAscii(std::to_string(attempt)) + u".Txt");
        const int result = detail::CreateProbe(probe);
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
    const std::optional<uint64_t> bytes = detail::DiskBytes(root, GetMode == 1);
    if (!bytes) return {};
    return detail::FromAscii(std::to_string(*bytes));
}

void MediaEject(int32_t DriveType) {
    // No drive of that kind: there is nothing to eject.
    if (const auto d = FindDrive(DriveType)) detail::EjectDrive(*d);
}

}  // namespace gentoolcmd
