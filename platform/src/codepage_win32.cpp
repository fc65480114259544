// Code page 932 through the Windows conversion services.
#include <windows.h>

#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace platform {

std::string ToAnsi(std::u16string_view text) {
    if (text.empty()) return {};
    const auto* src = reinterpret_cast<const wchar_t*>(text.data());
    const int srcLen = static_cast<int>(text.size());
    // No best fit: a character without a code of its own becomes "?", not a look-alike.
    const DWORD flags = WC_NO_BEST_FIT_CHARS;
    int n = WideCharToMultiByte(932, flags, src, srcLen, nullptr, 0, "?", nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(932, flags, src, srcLen, out.data(), n, "?", nullptr);
    return out;
}

std::u16string FromAnsi(std::string_view bytes) {
    if (bytes.empty()) return {};
    const int srcLen = static_cast<int>(bytes.size());
    int n = MultiByteToWideChar(932, 0, bytes.data(), srcLen, nullptr, 0);
    std::u16string out(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(932, 0, bytes.data(), srcLen, reinterpret_cast<wchar_t*>(out.data()), n);
    return out;
}

}  // namespace platform
