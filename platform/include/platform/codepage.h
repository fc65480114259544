// Conversion between UTF-16 and the Japanese ANSI code page (932).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Each UTF-16 unit is converted alone; one that code page 932 cannot
// represent exactly (no best-fit look-alikes) becomes the one byte "?".
std::string ToAnsi(std::u16string_view text);
// The text in code page 932 when every character of it has a code of its
// own there (so that FromAnsi gives the text back); no result when ToAnsi
// would lose a character.
std::optional<std::string> ToAnsiExact(std::u16string_view text);
// Bytes that are no valid code page 932 character become a replacement
// character (which one is the platform's).
std::u16string FromAnsi(std::string_view bytes);

// UTF-16 <-> UTF-8, for native file names and text files, without loss for
// names: a byte that is no part of a valid UTF-8 character (overlong forms,
// surrogates, values past U+10FFFF, a Latin-1 folder name) becomes the lone
// surrogate U+DC80-U+DCFF of its value, and ToUtf8 makes that the byte again,
// so any byte string comes back exactly. Any other lone surrogate becomes
// U+FFFD.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view bytes);

// Only a-z become A-Z: names compared so do not depend on the locale.
constexpr char16_t AsciiUpper(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

}  // namespace platform
