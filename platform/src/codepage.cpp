#include "platform/codepage.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::optional<std::string> ToAnsiExact(std::u16string_view text) {
    // Each platform's conversion puts "?" for what it cannot hold; a text
    // that comes back whole held nothing of the kind.
    std::string bytes = ToAnsi(text);
    if (FromAnsi(bytes) != text) return std::nullopt;
    return bytes;
}

}  // namespace platform
