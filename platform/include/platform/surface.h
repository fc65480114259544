// Drawing surfaces: the client area of a form and the inside of a picture box.
//
// Lengths are in the surface's scale: twips, except that setting ScaleWidth
// makes the inner width that many units (the vertical scale stays twips).
// Everything drawn goes into a backing image that survives repaints.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace platform {

using Color = uint32_t;
class ColoredControl;
class SurfacePeer;

// Drawing modes (the window system's ROP2 codes, 1..16).
namespace draw_mode {
inline constexpr int32_t Blackness = 1;
inline constexpr int32_t Invert = 6;
inline constexpr int32_t XorPen = 7;
inline constexpr int32_t NotXorPen = 10;
inline constexpr int32_t CopyPen = 13;  // the default
inline constexpr int32_t Whiteness = 16;
}  // namespace draw_mode

class Surface {
  public:
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    bool AutoRedraw() const { return autoRedraw_; }
    void SetAutoRedraw(bool on);

    // Fills the backing image with the back colour; the current position
    // goes to (0, 0).
    void Cls();

    double ScaleWidth() const;
    double ScaleHeight() const;
    // Makes the inner width `width` units; 0 or less is an invalid value.
    void SetScaleWidth(double width);

    double CurrentX() const { return currentX_; }
    double CurrentY() const { return currentY_; }
    void SetCurrentX(double x) { currentX_ = x; }
    void SetCurrentY(double y) { currentY_ = y; }

    // Extent of a one-line text in the current font, in scale units.
    double TextWidth(std::u16string_view text) const;
    double TextHeight(std::u16string_view text) const;

    // Writes a text with its top-left corner at the current position, glyphs
    // only, in ForeColor (DrawMode does not apply to text); then moves the
    // current position to the start of the next line.
    void Print(std::u16string_view text);

    // A one-pixel line, both ends included; the current position moves to
    // the end point.
    void DrawLine(double x1, double y1, double x2, double y2, Color color);
    // A box filled with `color` between two corners; the pixels covered are
    // those from the smaller to the larger corner, the larger excluded, so a
    // box of no width paints nothing.
    void DrawBox(double x1, double y1, double x2, double y2, Color color);
    // The outline of that box, one pixel wide, inside its area.
    void DrawFrame(double x1, double y1, double x2, double y2, Color color);

    int32_t DrawMode() const { return drawMode_; }
    // 1..16; anything else is an invalid value.
    void SetDrawMode(int32_t mode);

    // The inner size in pixels (inside any border).
    int InnerPixelWidth() const;
    int InnerPixelHeight() const;

    // Brings the backing image to the current size (creating it); for
    // backends and tests that look at its pixels.
    SurfacePeer& BackingImage();

    // The texts printed since the last clear, in order, a text printed again
    // at once (a 3-D copy) counted once, joined by a space: what a screen
    // reader reads for the drawing.
    const std::u16string& DrawnText() const { return drawnText_; }
    // A progress bar drawn on the surface tells its figures here (after its
    // clear); a surface that showed one stays a progress bar.
    void SetMeter(int32_t value, int32_t maximum);
    bool HasMeter() const { return hasMeter_; }
    int32_t MeterValue() const { return meterValue_; }
    int32_t MeterMaximum() const { return meterMaximum_; }

  protected:
    explicit Surface(ColoredControl& owner);
    ~Surface();
    // Back to a fresh surface: design scale, position (0, 0), copy mode, the
    // image cleared.
    void ResetSurface();

  private:
    double PixelsPerUnitX() const;
    int PixelX(double x) const;
    int PixelY(double y) const;

    ColoredControl& owner_;
    bool autoRedraw_ = false;
    double currentX_ = 0;
    double currentY_ = 0;
    bool customScale_ = false;
    double scaleWidth_ = 0;  // the inner width's units when customScale_
    int32_t drawMode_ = draw_mode::CopyPen;
    std::unique_ptr<SurfacePeer> peer_;
    uint64_t peerGeneration_ = 0;
    int peerWidth_ = -1, peerHeight_ = -1;
    std::u16string drawnText_;
    std::u16string lastPrinted_;
    bool hasMeter_ = false;
    int32_t meterValue_ = 0, meterMaximum_ = 0;
};

}  // namespace platform
