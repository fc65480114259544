// A surface's backing image. Coordinates are logical pixels; on a screen
// with a device pixel ratio above 1 the image holds device pixels, so text
// stays sharp, and every logical pixel covers its block of device pixels.
#pragma once

#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QRawFont>
#include <QTextLayout>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "qt_internal.h"

namespace platform::qt {

class ImagePeer final : public SurfacePeer {
  public:
    ImagePeer(QtBackend::Impl& impl, Control& owner, double devicePixelRatio);
    ~ImagePeer() override;

    void Resize(int width, int height, Color back) override;
    void Clear(Color rgb) override;
    void Line(int x1, int y1, int x2, int y2, Color rgb, int32_t rop2) override;
    void FillRect(int left, int top, int right, int bottom, Color rgb, int32_t rop2) override;
    void Text(int x, int y, std::u16string_view text, const FontSpec& font, Color rgb) override;
    void MeasureText(std::u16string_view text, const FontSpec& font, int& width,
                     int& height) override;

    const QImage& Image() const { return image_; }
    // Puts the changes since the last call on screen: only the pixels that
    // differ are repainted (a countdown changes a digit or two a second).
    void Present();
    int Width() const { return width_; }
    int Height() const { return height_; }

  private:
    int Dev(int logical) const;
    // Logical pixel rectangle, right and bottom excluded, already clipped.
    void Fill(int left, int top, int right, int bottom, Color rgb, int32_t rop2);
    // Device pixels drawn over: they may differ from what is on screen, and
    // from the colour of the last clear.
    void Changed(const QRect& device);
    QRect Bounds() const { return QRect(0, 0, imageWidth_, imageHeight_); }
    QRgb* Row(uchar* bits, int y) const { return reinterpret_cast<QRgb*>(bits + y * stride_); }
    const QRgb* Row(const uchar* bits, int y) const {
        return reinterpret_cast<const QRgb*>(bits + y * stride_);
    }
    // The font of a FontSpec at the image's resolution, its metrics and the
    // glyphs looked up so far; one surface draws in one or two fonts, so the
    // last few are kept.
    struct Glyph {
        quint32 Index = 0;  // 0: not in this face
        qreal Advance = 0;
        qreal Right = 0;  // of its ink, from the pen's position
    };
    // A glyph's pixels as the raster engine sets them at one position's
    // fractions of a pixel: spans of rows, from the whole-pixel position.
    struct Mask {
        struct Span {
            int16_t Y, Left, Right;  // right excluded
            bool operator==(const Span&) const = default;
        };
        std::vector<Span> Spans;
        QRect Bounds;
    };
    struct Font {
        FontSpec Wanted;
        QFont Qt;
        QFontMetrics Metrics;
        QRawFont Raw;
        bool RawValid = false;
        qreal Ascent = 0;  // of the raw face
        int Height = 0;    // a line's, as the metrics give it
        std::unordered_map<char16_t, Glyph> Glyphs;
        // By glyph index and the 1/64 fractions of its position; a face that
        // draws anything but whole pixels keeps to the painter.
        std::unordered_map<uint64_t, Mask> Masks;
        bool WholePixels = true;
        bool PlacesKnown = false;       // whether fractions across matter, once seen
        bool WholePixelPlaces = false;  // they do not: masks are kept for 0 only
    };
    static std::optional<Mask> RenderMask(const Font& f, quint32 index, int fracX, int fracY);
    const Mask* MaskOf(Font& f, quint32 index, int fracX, int fracY);
    // Draws a shaped run from the glyph masks, exactly as the painter would;
    // false (nothing drawn) where only the painter can.
    struct Shaped;
    bool DrawRun(Font& f, const Shaped& s, int x, int y, QRgb pen);
    Font& FontOf(const FontSpec& wanted);
    std::vector<std::unique_ptr<Font>> fonts_;
    // The last text laid out: a window measures a text and then prints it.
    // Glyphs of the face go side by side by their advances, without
    // kerning, as the window system writes text; a character the face lacks
    // takes Qt's full layout with its fallback faces. Kept in place, so that
    // a countdown's new text each second reuses the room of the last one.
    struct Shaped {
        FontSpec Wanted;
        std::u16string Text;
        std::vector<quint32> Indexes;  // when the face has every glyph
        std::vector<QPointF> Positions;
        std::unique_ptr<QTextLayout> Layout;  // otherwise, or condensed to fit
        int Width = 0;
        int Room = 0;  // the surface's width it was shaped for
    };
    const Shaped& Shape(const FontSpec& wanted, std::u16string_view text);
    static QGlyphRun RunOf(const Font& f, const Shaped& s);
    Shaped shaped_;
    bool shapedValid_ = false;
    struct Placed {
        const Mask* M;
        int X, Y;
    };
    std::vector<Placed> placed_;  // DrawRun's, kept for its room

    QtBackend::Impl& impl_;
    Control& owner_;
    double dpr_;
    int width_ = 0, height_ = 0;
    QImage image_;
    QImage presented_;  // the image as last put on screen
    bool presentedValid_ = false;
    // image_'s figures: drawing asks for them at every step.
    int imageWidth_ = 0, imageHeight_ = 0;
    qsizetype stride_ = 0;  // of image_ and presented_
    bool presentPending_ = false;
    // What a clear and a present need to look at: a countdown clears the
    // box and prints a few digits each second, and only the digits' area
    // can have changed.
    QRect dirty_;                    // drawn since the last present
    QRect ink_;                      // drawn since the last clear
    std::optional<QRgb> clearedTo_;  // the colour everywhere outside ink_
};

}  // namespace platform::qt
