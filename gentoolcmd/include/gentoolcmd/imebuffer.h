// The input method's reading as it comes back through the 256-byte buffer
// of the system's code page.
#pragma once

#include <string>
#include <string_view>

namespace gentoolcmd::detail {

// `written`: the bytes the input method writes to the start of the zeroed
// buffer (what does not fit is not written). The buffer is read back as a
// 256-character text padded with blanks, and cut before its first NUL, else
// before its first blank, else to nothing.
std::u16string ReadingFromBuffer(std::string_view written);

}  // namespace gentoolcmd::detail
