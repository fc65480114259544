// Conversion between UTF-16 and the Japanese ANSI code page (932).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// A unit that code page 932 cannot represent becomes the one byte "?".
std::string ToAnsi(std::u16string_view text);
// A byte sequence that is not valid code page 932 becomes U+FFFD per bad byte.
std::u16string FromAnsi(std::string_view bytes);

}  // namespace platform
