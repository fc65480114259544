/*
 * Holds the name helpers that need no system call: path conversion built on ToNative and
 * FromNative, the wildcard test and upper-casing.
 */
#include "gentoolcmd/nativefs.h"

namespace gentoolcmd::detail {

std::filesystem::path ToPath(std::u16string_view text) {
    return std::filesystem::path(ToNative(text));
}

std::u16string FromPath(const std::filesystem::path& path) { return FromNative(path.native()); }

bool HasWildcards(std::u16string_view text) {
    return text.find_first_of(u"*?") != std::u16string_view::npos;
}

std::u16string UpperCase(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) {
        // Each range lies 0x20 above its capitals: U+FF41 becomes U+FF21. U+00F7, the division
        // sign, is left out because it would turn into the multiplication sign, U+00D7.
        if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) ||
            (c >= 0xFF41 && c <= 0xFF5A)) {
            c = static_cast<char16_t>(c - 0x20);
        } else if (c == 0xFF) {
            c = 0x178;
        }
    }
    return out;
}

}  // namespace gentoolcmd::detail
