// A surface's backing image: a 32-bit DIB section, drawn pixel by pixel for
// exact drawing modes and by GDI for text.
#pragma once

#include "win32_internal.h"

namespace platform::win32 {

class DibPeer final : public SurfacePeer {
  public:
    DibPeer(Win32Backend::Impl& impl, Control& owner);
    ~DibPeer() override;
    DibPeer(const DibPeer&) = delete;
    DibPeer& operator=(const DibPeer&) = delete;

    void Resize(int width, int height, Color back) override;
    void Clear(Color rgb) override;
    void Line(int x1, int y1, int x2, int y2, Color rgb, int32_t rop2) override;
    void FillRect(int left, int top, int right, int bottom, Color rgb, int32_t rop2) override;
    void Text(int x, int y, std::u16string_view text, const FontSpec& font, Color rgb) override;
    void MeasureText(std::u16string_view text, const FontSpec& font, int& width,
                     int& height) override;

    // Copies the part of the image inside `clip` to (x, y) of `target`.
    void Paint(HDC target, int x, int y, const RECT& clip);
    int Width() const { return width_; }
    int Height() const { return height_; }

  private:
    // The font a text is drawn in: condensed where it is wider than the box.
    HFONT TextFont(std::u16string_view text, const FontSpec& font);
    // Already clipped; right and bottom excluded.
    void Fill(int left, int top, int right, int bottom, Color rgb, int32_t rop2);

    Win32Backend::Impl& impl_;
    Control& owner_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    uint32_t* bits_ = nullptr;
    int width_ = 0, height_ = 0;
};

}  // namespace platform::win32
