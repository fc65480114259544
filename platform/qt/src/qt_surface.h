// A surface's backing image. Coordinates are logical pixels; on a screen
// with a device pixel ratio above 1 the image holds device pixels, so text
// stays sharp, and every logical pixel covers its block of device pixels.
#pragma once

#include <QImage>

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
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    int Dev(int logical) const;
    // Logical pixel rectangle, right and bottom excluded, already clipped.
    void Fill(int left, int top, int right, int bottom, Color rgb, int32_t rop2);
    void Changed();

    QtBackend::Impl& impl_;
    Control& owner_;
    double dpr_;
    int width_ = 0, height_ = 0;
    QImage image_;
};

}  // namespace platform::qt
