#include "platform/system.h"

#include <ctime>
#include <mutex>
#include <optional>
#include <string>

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

std::u16string Utf8ToUtf16(const std::string& s) {
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        size_t n;
        if (c < 0x80) {
            cp = c;
            n = 1;
        } else if ((c >> 5) == 6 && i + 1 < s.size()) {
            cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
            n = 2;
        } else if ((c >> 4) == 14 && i + 2 < s.size()) {
            cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
            n = 3;
        } else if ((c >> 3) == 30 && i + 3 < s.size()) {
            cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) |
                 (s[i + 3] & 0x3F);
            n = 4;
        } else {
            cp = 0xFFFD;
            n = 1;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += n;
    }
    return out;
}

}  // namespace

CivilDate Today() {
    {
        std::lock_guard lock(SeamMutex());
        if (TodayOverride()) return *TodayOverride();
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::u16string ProgramFolder() {
    {
        std::lock_guard lock(SeamMutex());
        if (FolderOverride()) return *FolderOverride();
    }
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

void SetTodayOverride(std::optional<CivilDate> date) {
    std::lock_guard lock(SeamMutex());
    TodayOverride() = date;
}

void SetProgramFolderOverride(std::optional<std::u16string> folder) {
    std::lock_guard lock(SeamMutex());
    FolderOverride() = std::move(folder);
}

}  // namespace platform
