// Surfaces as DIB sections, brushes and icons.
#include "win32_surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/resources.h"

namespace platform::win32 {

// The memory DC carries the text settings every later call relies on: no background box, and
// coordinates that mean the top left of the text. Bits and size stay empty until the first Resize,
// which must come before Clear. Registering in `peers` is what lets PeerOf find this surface.
DibPeer::DibPeer(Win32Backend::Impl& impl, Control& owner) : impl_(impl), owner_(owner) {
    dc_ = CreateCompatibleDC(nullptr);
    SetBkMode(dc_, TRANSPARENT);
    SetTextAlign(dc_, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    impl_.peers[&owner_] = this;
}

DibPeer::~DibPeer() {
    auto it = impl_.peers.find(&owner_);
    // Another peer may have taken this control's entry since, so the entry goes only if it still
    // points here.
    if (it != impl_.peers.end() && it->second == this) impl_.peers.erase(it);
    if (dc_) {
        // GDI does not delete a bitmap that is selected into a DC, so the DC's first bitmap goes
        // back in before ours is deleted.
        if (oldBitmap_) SelectObject(dc_, oldBitmap_);
        DeleteDC(dc_);
    }
    if (bitmap_) DeleteObject(bitmap_);
}

// Builds the new bitmap completely, background and old picture included, before touching any
// member: if the allocation throws, the old surface is still whole. Growing from 100x50 to 80x60
// keeps the 80x50 pixels both share and leaves the rest in `back`.
void DibPeer::Resize(int width, int height, Color back) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    // A DIB section cannot be empty, so a zero size gets one pixel, while width_ and height_ keep
    // the zero and clipping then rejects all line and rectangle drawing.
    bi.bmiHeader.biWidth = std::max(width, 1);
    bi.bmiHeader.biHeight = -std::max(height, 1);  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP next = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!next || !bits) throw std::runtime_error("no memory for a drawing surface");
    auto* px = static_cast<uint32_t*>(bits);
    const int stride = std::max(width, 1);
    std::fill_n(px, static_cast<size_t>(stride) * std::max(height, 1), ToPixel(back));
    // GDI may still hold queued text for the old bitmap; it must land before those pixels are
    // copied.
    GdiFlush();
    if (bits_) {
        const int w = std::min(width_, width), h = std::min(height_, height);
        for (int y = 0; y < h; ++y)
            std::memcpy(px + static_cast<size_t>(y) * stride,
                        bits_ + static_cast<size_t>(y) * std::max(width_, 1), sizeof(uint32_t) * w);
    }
    HGDIOBJ old = SelectObject(dc_, next);
    // Only the first swap returns the DC's own bitmap, the one the destructor puts back; later
    // swaps return ours, which is deleted next.
    if (!oldBitmap_) oldBitmap_ = old;
    if (bitmap_) DeleteObject(bitmap_);
    bitmap_ = next;
    bits_ = px;
    width_ = width;
    height_ = height;
    impl_.SurfaceChanged(owner_, nullptr);
}

void DibPeer::Clear(Color rgb) {
    // Text still queued would otherwise be drawn on top of the cleared surface.
    GdiFlush();
    std::fill_n(bits_, static_cast<size_t>(std::max(width_, 1)) * std::max(height_, 1),
                ToPixel(rgb));
    impl_.SurfaceChanged(owner_, nullptr);
}

// Checks no bounds, flushes nothing and reports no change: the callers do all three. Modes other
// than CopyPen read each pixel back and combine it with the colour, so a pixel visited twice can
// end up different.
void DibPeer::Fill(int left, int top, int right, int bottom, Color rgb, int32_t rop2) {
    const uint32_t copy = ToPixel(rgb);
    for (int y = top; y < bottom; ++y) {
        uint32_t* line = bits_ + static_cast<size_t>(y) * width_;
        for (int x = left; x < right; ++x)
            line[x] = rop2 == draw_mode::CopyPen
                          ? copy
                          : ToPixel(ApplyRop2(rop2, rgb, FromPixel(line[x])));
    }
}

// Clips pixel by pixel rather than moving the end points, so a line partly outside keeps the same
// steps inside.
void DibPeer::Line(int x1, int y1, int x2, int y2, Color rgb, int32_t rop2) {
    GdiFlush();
    ForEachLinePixel(x1, y1, x2, y2, [&](int64_t x64, int64_t y64) {
        const int x = static_cast<int>(x64), y = static_cast<int>(y64);
        if (x >= 0 && y >= 0 && x < width_ && y < height_) Fill(x, y, x + 1, y + 1, rgb, rop2);
    });
    // The right and bottom of a RECT are excluded, hence the 1 added: a line from (2,3) to (5,3)
    // reports 2,3,6,4. A line wholly outside leaves an empty rectangle and reports nothing.
    RECT r{std::max(std::min(x1, x2), 0), std::max(std::min(y1, y2), 0),
           std::min(std::max(x1, x2) + 1, width_), std::min(std::max(y1, y2) + 1, height_)};
    if (r.left < r.right && r.top < r.bottom) impl_.SurfaceChanged(owner_, &r);
}

// Right and bottom are excluded. The clipping must come first, since Fill writes wherever it is
// told.
void DibPeer::FillRect(int left, int top, int right, int bottom, Color rgb, int32_t rop2) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_);
    bottom = std::min(bottom, height_);
    if (left >= right || top >= bottom) return;
    GdiFlush();
    Fill(left, top, right, bottom, rgb, rop2);
    RECT r{left, top, right, bottom};
    impl_.SurfaceChanged(owner_, &r);
}

HFONT DibPeer::TextFont(std::u16string_view text, const FontSpec& font) {
    if (owner_.Kind() != ControlKind::PictureBox || text.size() < 2) return impl_.Font(font, true);
    // A text wider than the whole picture box (its design's face was
    // narrower) is condensed to fit, with room for a 3-D copy and a slant.
    const std::wstring w = W(text);
    // Measuring leaves the last tried font selected in dc_, so callers must select the returned
    // one themselves.
    return impl_.Condensed(font, true, width_ - 2, [&](HFONT f) {
        SelectObject(dc_, f);
        SIZE size{};
        GetTextExtentPoint32W(dc_, w.c_str(), static_cast<int>(w.size()), &size);
        ABC first{}, last{};
        // The ink is wider than the advance where the first glyph starts left of its origin or the
        // last ends past its advance: an advance of 100 with A = -2 and C = -3 gives 105.
        int ink = size.cx;
        if (GetCharABCWidthsW(dc_, w.front(), w.front(), &first) && first.abcA < 0)
            ink -= first.abcA;
        if (GetCharABCWidthsW(dc_, w.back(), w.back(), &last) && last.abcC < 0) ink -= last.abcC;
        return ink;
    });
}

// Drawn by GDI and perhaps only queued on return, which is why the methods that touch the pixels
// flush first. The extent and metrics are read while the text's font is still selected.
void DibPeer::Text(int x, int y, std::u16string_view text, const FontSpec& font, Color rgb) {
    SelectObject(dc_, TextFont(text, font));
    SetTextColor(dc_, rgb & 0xFFFFFF);
    const std::wstring w = W(text);
    TextOutW(dc_, x, y, w.c_str(), static_cast<int>(w.size()));
    SIZE size{};
    GetTextExtentPoint32W(dc_, w.c_str(), static_cast<int>(w.size()), &size);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc_, &tm);
    // Italic and overhanging glyphs reach past the advance.
    RECT r{x - 2, y, x + size.cx + tm.tmOverhang + tm.tmAveCharWidth, y + tm.tmHeight};
    impl_.SurfaceChanged(owner_, &r);
    impl_.Trace("text", owner_, text);
}

// Takes its font from TextFont as Text does, so a condensed text is measured as it will be drawn.
// The width is the advance without overhang; an empty text has width 0 but still a full line's
// height.
void DibPeer::MeasureText(std::u16string_view text, const FontSpec& font, int& width, int& height) {
    SelectObject(dc_, TextFont(text, font));
    const std::wstring w = W(text);
    SIZE size{};
    GetTextExtentPoint32W(dc_, w.c_str(), static_cast<int>(w.size()), &size);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc_, &tm);
    width = size.cx;
    height = tm.tmHeight;
}

void DibPeer::Paint(HDC target, int x, int y, const RECT& clip) {
    GdiFlush();
    // Only the overlap is copied, its source shifted back by the image's position: a 100x50 image
    // at (10,10) with a clip of 30,0 to 60,40 copies 30x30 pixels from (20,0).
    RECT image{x, y, x + width_, y + height_}, part{};
    if (!IntersectRect(&part, &image, &clip)) return;
    BitBlt(target, part.left, part.top, part.right - part.left, part.bottom - part.top, dc_,
           part.left - x, part.top - y, SRCCOPY);
}

// ---------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------

std::optional<std::string> ReadPictureFile(std::u16string_view path) {
    if (path.empty()) return std::nullopt;
    const std::filesystem::path p{std::u16string(path)};
    // A relative name is one of the program's own resources.
    if (p.is_relative()) {
        // The generic form has forward slashes, so `a\b.ico` is looked up as `a/b.ico`.
        const auto bytes = EmbeddedResource(p.generic_string());
        if (!bytes) return std::nullopt;
        return std::string(*bytes);
    }
    // An absolute path is read from disk in binary, so no line ends are changed. An empty file
    // gives an empty string, not nullopt.
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

HICON IconFromIcoBytes(std::string_view bytes, int cx, int cy) {
    auto u16 = [&](size_t at) {
        return static_cast<unsigned>(static_cast<uint8_t>(bytes[at]) |
                                     (static_cast<uint8_t>(bytes[at + 1]) << 8));
    };
    auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
    // The size is tested first, as u16 does not check its own reads. An icon file starts with a
    // zero word and the type 1.
    if (bytes.size() < 6 || u16(0) != 0 || u16(2) != 1) return nullptr;
    const unsigned count = u16(4);
    // The whole directory must be present before the loop reads its 16-byte entries.
    if (bytes.size() < 6 + 16 * static_cast<size_t>(count)) return nullptr;
    // The smallest entry at least as big as wanted, else the biggest.
    int best = -1, bestSize = 0, bestDepth = 0;
    for (unsigned i = 0; i < count; ++i) {
        const size_t e = 6 + 16 * i;
        // The width is a single byte, in which 0 stands for 256.
        const int size = static_cast<uint8_t>(bytes[e]) == 0 ? 256 : static_cast<uint8_t>(bytes[e]);
        const int depth = static_cast<int>(u16(e + 6));
        // Only widths are compared. With 32 wanted and entries of 16, 48 and 32, each replaces the
        // one before: 48 is the first that fits, 32 the smaller that fits. With 64 wanted, 48 wins
        // as the biggest. Equal widths go to the greater depth.
        const bool fits = size >= cx, bestFits = bestSize >= cx;
        const bool better = best < 0 || (fits && !bestFits) ||
                            (fits == bestFits && (fits ? size < bestSize : size > bestSize)) ||
                            (size == bestSize && depth > bestDepth);
        if (better) best = static_cast<int>(i), bestSize = size, bestDepth = depth;
    }
    if (best < 0) return nullptr;
    const size_t e = 6 + 16 * static_cast<size_t>(best);
    const size_t length = u32(e + 8), offset = u32(e + 12);
    // Testing the offset first keeps the subtraction from wrapping below zero.
    if (offset > bytes.size() || length > bytes.size() - offset) return nullptr;
    return CreateIconFromResourceEx(
        reinterpret_cast<PBYTE>(const_cast<char*>(bytes.data() + offset)),
        static_cast<DWORD>(length), TRUE, 0x00030000, cx, cy, LR_DEFAULTCOLOR);
}

}  // namespace platform::win32

namespace platform {

using win32::W;

// The high byte is dropped before the lookup, so colours that differ only there share one brush.
// The handle stays in the cache for later calls, so callers must not delete it.
HBRUSH Win32Backend::Impl::Brush(Color rgb) {
    rgb &= 0xFFFFFF;
    auto it = brushes.find(rgb);
    if (it != brushes.end()) return it->second;
    HBRUSH b = CreateSolidBrush(rgb);
    brushes[rgb] = b;
    return b;
}

HICON Win32Backend::Impl::Icon(std::u16string_view path, int cx, int cy) {
    const std::wstring key = W(path) + L"|" + std::to_wstring(cx) + L"x" + std::to_wstring(cy);
    auto it = icons.find(key);
    if (it != icons.end()) return it->second;
    HICON icon = nullptr;
    if (const auto bytes = win32::ReadPictureFile(path))
        icon = win32::IconFromIcoBytes(*bytes, cx, cy);
    // A failure is kept as well: a missing or unreadable picture is not read again for that path
    // and size.
    icons[key] = icon;
    return icon;
}

// Null for a control that has no surface registered.
win32::DibPeer* Win32Backend::Impl::PeerOf(const Control& c) {
    auto it = peers.find(&c);
    return it == peers.end() ? nullptr : it->second;
}

}  // namespace platform
