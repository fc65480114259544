/*
 * Converts text between UTF-16 and UTF-8 without losing bytes that are not valid UTF-8. FromUtf8
 * carries each such byte as a lone low surrogate, and ToUtf8 turns that surrogate back into the
 * byte, so bytes sent through both functions come out unchanged. The other direction is not exact:
 * ToUtf8 replaces the remaining lone surrogates with U+FFFD.
 */
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace platform {
namespace {

// Bytes 0x80-0xFF that are no part of a UTF-8 character, as U+DC80-U+DCFF.
constexpr uint32_t kEscapeBase = 0xDC00;
constexpr uint32_t kEscapeFirst = 0xDC80;
constexpr uint32_t kEscapeLast = 0xDCFF;

}  // namespace

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    // Enough for any input: one unit gives at most three bytes, and a surrogate pair gives four
    // bytes from two units.
    out.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        // Pairs are tested before escapes because the low half of a real pair can lie in the
        // escape range: D83D DC80 is U+1F480, not D83D and an escaped byte 0x80.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (c >= kEscapeFirst && c <= kEscapeLast) {
            // A byte FromUtf8 could not decode goes back as it was.
            out += static_cast<char>(c - kEscapeBase);
            continue;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string FromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32_t c = lead;
        // 0xC0 and 0xC1 could only begin overlong forms, and 0xF5 and up only values past
        // U+10FFFF. They match no branch, so extra stays 0 and they are escaped, as is a stray
        // trail byte.
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1, c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2, c = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, c = lead & 0x07;
        }
        bool ok = lead < 0x80 || extra > 0;
        if (ok && i + extra >= text.size()) ok = false;
        for (size_t k = 1; ok && k <= extra; ++k) {
            const auto trail = static_cast<unsigned char>(text[i + k]);
            if ((trail & 0xC0) != 0x80) ok = false;
            c = (c << 6) | (trail & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are no characters.
        static constexpr uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (ok && (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
        if (!ok) {
            // Kept as a lone low surrogate that ToUtf8 turns back into the
            // byte: a file name that is not UTF-8 still names its file.
            out += static_cast<char16_t>(kEscapeBase + lead);
            // Only the lead is given up; the bytes after it are tried afresh. E2 82 41 becomes
            // DCE2, DC82 and the letter A.
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper ten bits 0x3D give D83D and whose lower ten bits
            // 0x200 give DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += extra + 1;
    }
    return out;
}

}  // namespace platform
