#include <iterator>
#include <string>

#include "internal.h"

// After the module's headers, whose ExitWindows the system's macro would hide.
#include <windows.h>

namespace platform {

std::u16string_view NativePathSeparator() { return u"\\"; }

namespace detail {

std::u16string SystemProgramFolder() {
    wchar_t buf[MAX_PATH * 4];
    DWORD n = GetModuleFileNameW(nullptr, buf, static_cast<DWORD>(std::size(buf)));
    std::u16string path(reinterpret_cast<const char16_t*>(buf), n);
    auto cut = path.find_last_of(u"\\/");
    return cut == std::u16string::npos ? std::u16string() : path.substr(0, cut);
}

std::tm LocalTime(std::time_t t) {
    std::tm local{};
    localtime_s(&local, &t);
    return local;
}

}  // namespace detail
}  // namespace platform
