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

std::u16string UserFolder(UserFolderKind kind) {
    if (Backend* b = CurrentBackend()) return b->UserFolder(kind);
    return detail::SystemUserFolder(kind);
}

bool FolderWritable(std::u16string_view folder) { return detail::SystemFolderWritable(folder); }

bool MakeUserFolder(std::u16string_view folder) { return detail::SystemMakeUserFolder(folder); }

std::u16string SettingsFolder(std::u16string_view fileName) {
    std::u16string program = ProgramFolder();
    std::u16string beside = program;
    beside += NativePathSeparator();
    beside += fileName;
    // A settings file beside the program, even one it may not replace, stays
    // the one in use.
    if (detail::SystemEntryExists(beside) || FolderWritable(program)) return program;
    std::u16string user = UserFolder(UserFolderKind::Settings);
    if (user.empty()) return program;
    // Where it cannot be made, saving says so with the path.
    MakeUserFolder(user);
    return user;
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
