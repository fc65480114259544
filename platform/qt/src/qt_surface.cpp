#include "qt_surface.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform::qt {
namespace {

constexpr double kMetersPerInch = 0.0254;

QRgb ToQRgb(Color c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
Color FromQRgb(QRgb q) {
    return static_cast<Color>(qRed(q)) | (static_cast<Color>(qGreen(q)) << 8) |
           (static_cast<Color>(qBlue(q)) << 16);
}

}  // namespace

ImagePeer::ImagePeer(QtBackend::Impl& impl, Control& owner, double devicePixelRatio)
    : impl_(impl), owner_(owner), dpr_(devicePixelRatio < 1 ? 1 : devicePixelRatio) {
    impl_.peers[&owner_] = this;
}

ImagePeer::~ImagePeer() {
    auto it = impl_.peers.find(&owner_);
    if (it != impl_.peers.end() && it->second == this) impl_.peers.erase(it);
}

int ImagePeer::Dev(int logical) const {
    if (dpr_ == 1) return logical;
    return static_cast<int>(std::floor(logical * dpr_ + 1e-9));
}

void ImagePeer::Resize(int width, int height, Color back) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    QImage next(std::max(Dev(width), 1), std::max(Dev(height), 1), QImage::Format_RGB32);
    next.fill(ToQRgb(back));
    // Fonts in points come out at the screen's logical resolution.
    const int dpm = static_cast<int>(std::lround(1440.0 / impl_.Tppy() / kMetersPerInch));
    next.setDotsPerMeterX(dpm);
    next.setDotsPerMeterY(dpm);
    next.setDevicePixelRatio(dpr_);
    if (!image_.isNull()) {
        const int w = std::min(image_.width(), next.width());
        for (int y = 0; y < std::min(image_.height(), next.height()); ++y)
            std::copy_n(reinterpret_cast<const QRgb*>(image_.constScanLine(y)), w,
                        reinterpret_cast<QRgb*>(next.scanLine(y)));
    }
    image_ = std::move(next);
    width_ = width;
    height_ = height;
    Changed();
}

void ImagePeer::Clear(Color rgb) {
    image_.fill(ToQRgb(rgb));
    Changed();
}

void ImagePeer::Fill(int left, int top, int right, int bottom, Color rgb, int32_t rop2) {
    const int x0 = Dev(left), x1 = std::min(Dev(right), image_.width());
    const int y0 = Dev(top), y1 = std::min(Dev(bottom), image_.height());
    const QRgb copy = ToQRgb(rgb);
    for (int y = y0; y < y1; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int x = x0; x < x1; ++x) {
            line[x] = rop2 == draw_mode::CopyPen ? copy
                                                 : ToQRgb(ApplyRop2(rop2, rgb, FromQRgb(line[x])));
        }
    }
}

void ImagePeer::Line(int x1, int y1, int x2, int y2, Color rgb, int32_t rop2) {
    // Bresenham, both ends included; each pixel once, so not-XOR stays exact.
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (int x = x1, y = y1;;) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_) Fill(x, y, x + 1, y + 1, rgb, rop2);
        if (x == x2 && y == y2) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    Changed();
}

void ImagePeer::FillRect(int left, int top, int right, int bottom, Color rgb, int32_t rop2) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_);
    bottom = std::min(bottom, height_);
    if (left >= right || top >= bottom) return;
    Fill(left, top, right, bottom, rgb, rop2);
    Changed();
}

void ImagePeer::Text(int x, int y, std::u16string_view text, const FontSpec& font, Color rgb) {
    {
        QPainter p(&image_);
        const QFont f = ToQFont(font);
        p.setFont(f);
        p.setPen(ToQColor(rgb));
        const QFontMetrics fm(f, &image_);
        p.drawText(QPoint(x, y + fm.ascent()), ToQ(text));
    }
    impl_.Trace("text", owner_, text);
    Changed();
}

void ImagePeer::MeasureText(std::u16string_view text, const FontSpec& font, int& width,
                            int& height) {
    const QFontMetrics fm(ToQFont(font), &image_);
    width = fm.horizontalAdvance(ToQ(text));
    height = fm.height();
}

void ImagePeer::Changed() { impl_.SurfaceChanged(owner_); }

}  // namespace platform::qt
