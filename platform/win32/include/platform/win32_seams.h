// What the Win32 backend's tests reach below its interface: how captions are
// measured against their controls, and which sound a request plays. The
// backend's own sources declare these here too.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui.h"

namespace platform::win32 {

inline std::wstring W(std::u16string_view s) {
    return std::wstring(reinterpret_cast<const wchar_t*>(s.data()), s.size());
}
inline std::u16string U(std::wstring_view s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s.data()), s.size());
}

// What the sound service is handed for a request to play `path` (empty: stop).
enum class SoundChoice { Stop, File, SystemDefault, Silence };
// Larger files are not played: the sound service reads a wave file whole.
inline constexpr uint64_t kLargestSoundFile = uint64_t{128} << 20;
// A file is handed over only when it is a regular file (no folder, device or
// pipe) from a wave header's size up to the limit; otherwise the system's
// default sound, or silence with NoDefault. Looks only at the file's
// attributes (links resolved), so nothing is read; on a network path the
// answer can still take long.
SoundChoice ChooseSound(std::wstring_view path, uint32_t flags);

// The pixels a control leaves its caption in this font (0: not fitted, such
// as a label of several lines), the caption's lines (a list's items), and
// how wide the widest of them draws.
int CaptionRoom(HDC dc, HWND hwnd, ControlKind kind, HFONT font);
std::vector<std::wstring> CaptionLines(const Control& c);
int CaptionWidth(HDC dc, HWND hwnd, ControlKind kind, HFONT font,
                 const std::vector<std::wstring>& lines);

}  // namespace platform::win32
