/*
 * Routes drive listing and ejecting to the native code unless an override is set. One mutex guards
 * both overrides, which live in function-local statics and so are built on first use.
 */
#include "gentoolcmd/drivetable.h"

#include <mutex>

namespace gentoolcmd::detail {
namespace {

std::mutex& SeamLock() {
    static std::mutex m;
    return m;
}
std::optional<std::vector<DriveEntry>>& TableOverride() {
    static std::optional<std::vector<DriveEntry>> t;
    return t;
}
std::function<void(const DriveEntry&)>& EjectOverride() {
    static std::function<void(const DriveEntry&)> f;
    return f;
}

}  // namespace

std::vector<DriveEntry> SystemDrives() {
    {
        std::lock_guard<std::mutex> lock(SeamLock());
        if (TableOverride()) return *TableOverride();
    }
    return NativeDrives();
}

void EjectDrive(const DriveEntry& drive) {
    std::function<void(const DriveEntry&)> eject;
    {
        std::lock_guard<std::mutex> lock(SeamLock());
        // The function is copied and called after the lock is released; an override that calls
        // back into these functions would otherwise deadlock.
        eject = EjectOverride();
    }
    if (eject)
        eject(drive);
    else
        NativeEject(drive);
}

// An empty vector still overrides and means no drives; nullopt brings the native table back.
void SetDriveTableOverride(std::optional<std::vector<DriveEntry>> drives) {
    std::lock_guard<std::mutex> lock(SeamLock());
    TableOverride() = std::move(drives);
}

void SetEjectOverride(std::function<void(const DriveEntry&)> eject) {
    std::lock_guard<std::mutex> lock(SeamLock());
    EjectOverride() = std::move(eject);
}

}  // namespace gentoolcmd::detail
