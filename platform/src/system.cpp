#include "platform/system.h"

#include <mutex>
#include <optional>
#include <string>

#include "internal.h"
#include "platform/backend.h"

namespace platform {
namespace {

std::mutex& SeamMutex() {
    static std::mutex m;
    return m;
}
std::optional<CivilDate>& TodayOverride() {
    static std::optional<CivilDate> v;
    return v;
}
std::optional<std::u16string>& FolderOverride() {
    static std::optional<std::u16string> v;
    return v;
}

}  // namespace

namespace detail {

CivilDate SystemToday() { return SystemClock().Date; }

}  // namespace detail

// The overrides win, then the installed backend (a fake clock in tests), then
// the real system.
CivilDate Today() {
    {
        std::lock_guard lock(SeamMutex());
        if (TodayOverride()) return *TodayOverride();
    }
    if (Backend* b = CurrentBackend()) return b->Today();
    return detail::SystemToday();
}

std::u16string ProgramFolder() {
    {
        std::lock_guard lock(SeamMutex());
        if (FolderOverride()) return *FolderOverride();
    }
    if (Backend* b = CurrentBackend()) return b->ProgramFolder();
    return detail::SystemProgramFolder();
}

void SetTodayOverride(std::optional<CivilDate> date) {
    std::lock_guard lock(SeamMutex());
    TodayOverride() = date;
}

void SetProgramFolderOverride(std::optional<std::u16string> folder) {
    std::lock_guard lock(SeamMutex());
    FolderOverride() = std::move(folder);
}

}  // namespace platform
