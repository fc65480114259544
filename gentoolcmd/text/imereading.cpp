// The reading of the text the input method last committed to a control.
#include <algorithm>
#include <string>

#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/imebuffer.h"
#include "gentoolcmd/rules.h"
#include "platform/codepage.h"
#include "platform/services.h"
#include "platform/ui.h"

namespace gentoolcmd {
namespace detail {

namespace {
constexpr size_t kBufferSize = 256;
}

std::u16string ReadingFromBuffer(std::string_view written) {
    std::string bytes(kBufferSize, '\0');
    bytes.replace(0, std::min(written.size(), kBufferSize), written.substr(0, kBufferSize));
    // A two-byte character takes one unit after the conversion, so the text
    // can come back shorter than the buffer: the rest is blanks.
    std::u16string buffer = platform::FromAnsi(bytes);
    if (buffer.size() > kBufferSize) buffer.resize(kBufferSize);
    buffer.resize(kBufferSize, u' ');
    size_t cut = buffer.find(u'\0');
    if (cut == std::u16string::npos) cut = buffer.find(u' ');
    if (cut == std::u16string::npos) return {};
    return buffer.substr(0, cut);
}

}  // namespace detail

namespace {

// Controls drawn by their form have no window of their own.
bool HasWindow(const platform::Control& c) {
    switch (c.Kind()) {
        case platform::ControlKind::Label:
        case platform::ControlKind::Line:
        case platform::ControlKind::Image:
        case platform::ControlKind::Menu:
            return false;
        default:
            return true;
    }
}

}  // namespace

std::u16string ResultRead(platform::Control& Txt) {
    if (!HasWindow(Txt))
        detail::Fail(ErrorKind::MissingProperty, "Object doesn't support this property or method");
    // Asked afresh on every call; without an input method nothing is written.
    return detail::ReadingFromBuffer(platform::ToAnsi(platform::ImeResultReading(Txt)));
}

}  // namespace gentoolcmd
