#include "platform/system.h"

#include <mutex>
#include <optional>
#include <string>

#include "internal.h"
#include "platform/backend.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <limits.h>
#include <unistd.h>
#endif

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

std::u16string SystemProgramFolder() {
#ifdef _WIN32
    wchar_t buf[MAX_PATH * 4];
    DWORD n = GetModuleFileNameW(nullptr, buf, static_cast<DWORD>(std::size(buf)));
    std::u16string path(reinterpret_cast<const char16_t*>(buf), n);
    auto cut = path.find_last_of(u"\\/");
    return cut == std::u16string::npos ? std::u16string() : path.substr(0, cut);
#else
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return u"/";
    std::string path(buf, static_cast<size_t>(n));
    auto cut = path.rfind('/');
    if (cut == 0 || cut == std::string::npos) return u"/";
    return Utf8ToUtf16(path.substr(0, cut));
#endif
}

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
