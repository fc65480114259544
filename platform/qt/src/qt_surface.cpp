#include "qt_surface.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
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
    shaped_.reset();
    fonts_.clear();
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
            line[x] =
                rop2 == draw_mode::CopyPen ? copy : ToQRgb(ApplyRop2(rop2, rgb, FromQRgb(line[x])));
        }
    }
}

void ImagePeer::Line(int x1, int y1, int x2, int y2, Color rgb, int32_t rop2) {
    ForEachLinePixel(x1, y1, x2, y2, [&](int64_t x64, int64_t y64) {
        const int x = static_cast<int>(x64), y = static_cast<int>(y64);
        if (x >= 0 && y >= 0 && x < width_ && y < height_) Fill(x, y, x + 1, y + 1, rgb, rop2);
    });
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

ImagePeer::Font& ImagePeer::FontOf(const FontSpec& wanted) {
    for (const auto& f : fonts_)
        if (f->Wanted == wanted) return *f;
    if (fonts_.size() >= 4) fonts_.erase(fonts_.begin());
    // Plain pixels, as the window system draws into a picture: a not-XOR bar
    // over the text inverts exactly its glyphs, and drawing stays cheap.
    QFont font(ToQFont(wanted), &image_);
    font.setStyleStrategy(QFont::NoAntialias);
    fonts_.push_back(std::unique_ptr<Font>(
        new Font{wanted, font, QFontMetrics(font, &image_), QRawFont::fromFont(font), {}}));
    return *fonts_.back();
}

const ImagePeer::Shaped& ImagePeer::Shape(const FontSpec& wanted, const QString& text) {
    if (shaped_ && shaped_->Wanted == wanted && shaped_->Text == text && shaped_->Room == width_)
        return *shaped_;
    auto s = std::make_unique<Shaped>();
    s->Wanted = wanted;
    s->Text = text;
    Font& f = FontOf(wanted);
    QList<quint32> indexes;
    QList<QPointF> positions;
    qreal x = 0;
    bool simple = f.Raw.isValid();
    for (qsizetype i = 0; simple && i < text.size(); ++i) {
        const QChar ch = text[i];
        auto it = f.Glyphs.find(ch.unicode());
        if (it == f.Glyphs.end()) {
            Glyph g;
            int count = 1;
            if (!ch.isSurrogate() && f.Raw.glyphIndexesForChars(&ch, 1, &g.Index, &count) &&
                count == 1 && g.Index != 0) {
                QPointF advance;
                f.Raw.advancesForGlyphIndexes(&g.Index, &advance, 1);
                g.Advance = advance.x();
                g.Right = f.Raw.boundingRect(g.Index).right();
            } else {
                g.Index = 0;
            }
            it = f.Glyphs.emplace(ch.unicode(), g).first;
        }
        if (it->second.Index == 0) simple = false;
        indexes << it->second.Index;
        positions << QPointF(x, f.Raw.ascent());
        x += it->second.Advance;
    }
    auto layOut = [&](const QFont& font) {
        s->Layout = std::make_unique<QTextLayout>(text, font, &image_);
        QTextOption one;
        one.setWrapMode(QTextOption::NoWrap);
        s->Layout->setTextOption(one);
        s->Layout->beginLayout();
        QTextLine line = s->Layout->createLine();
        if (line.isValid()) line.setPosition(QPointF(0, 0));
        s->Layout->endLayout();
        s->Width = line.isValid() ? qRound(line.horizontalAdvance()) : 0;
    };
    if (simple) {
        s->Run.setRawFont(f.Raw);
        s->Run.setGlyphIndexes(indexes);
        s->Run.setPositions(positions);
        s->Width = qRound(x);
    } else {
        layOut(f.Qt);
    }
    // A text wider than the whole picture box (its design's face was
    // narrower) is condensed to fit, with room for a 3-D copy and a slant.
    const int room = width_ - 2;
    // (Measured only near the edge: a slant reaches past the advance by a
    // fraction of the height at most.)
    if (owner_.Kind() == ControlKind::PictureBox && room > 0 && text.size() > 1 &&
        s->Width + f.Metrics.height() / 2 > room) {
        double drawn = 0;
        if (simple) {
            // What the run itself covers: a countdown measures a new text
            // every second, and Qt's full layout of it costs far more.
            drawn = x;
            for (qsizetype i = 0; i < text.size(); ++i)
                drawn = std::max(drawn, positions[i].x() + f.Glyphs[text[i].unicode()].Right);
        } else {
            const QFontMetricsF fm(f.Qt, &image_);
            drawn = std::max(fm.horizontalAdvance(text), fm.boundingRect(text).right());
        }
        if (drawn > room) {
            QFont condensed = f.Qt;
            condensed.setStretch(std::clamp(static_cast<int>(100 * room / drawn), 50, 99));
            s->Run = QGlyphRun();
            layOut(condensed);
        }
    }
    s->Room = width_;
    shaped_ = std::move(s);
    return *shaped_;
}

void ImagePeer::Text(int x, int y, std::u16string_view text, const FontSpec& font, Color rgb) {
    {
        const Shaped& shaped = Shape(font, ToQ(text));
        QPainter p(&image_);
        p.setPen(ToQColor(rgb));
        if (shaped.Layout)
            shaped.Layout->draw(&p, QPointF(x, y));
        else if (!shaped.Text.isEmpty())
            p.drawGlyphRun(QPointF(x, y), shaped.Run);
    }
    impl_.Trace("text", owner_, text);
    Changed();
}

void ImagePeer::MeasureText(std::u16string_view text, const FontSpec& font, int& width,
                            int& height) {
    width = Shape(font, ToQ(text)).Width;
    height = FontOf(font).Metrics.height();
}

void ImagePeer::Changed() {
    if (presentPending_) return;
    presentPending_ = true;
    // After the handler's drawing, before the window is painted.
    QMetaObject::invokeMethod(
        qApp,
        [this, alive = std::weak_ptr<bool>(alive_)] {
            if (!alive.expired()) Present();
        },
        Qt::QueuedConnection);
}

void ImagePeer::Present() {
    presentPending_ = false;
    if (presented_.size() != image_.size()) {
        presented_ = image_.copy();
        impl_.SurfaceChanged(owner_, QRect());
        return;
    }
    // The box around the pixels that changed, in device pixels.
    int top = -1, bottom = -1, left = image_.width(), right = -1;
    const int w = image_.width();
    for (int y = 0; y < image_.height(); ++y) {
        const auto* now = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
        const auto* was = reinterpret_cast<const QRgb*>(presented_.constScanLine(y));
        if (std::equal(now, now + w, was)) continue;
        if (top < 0) top = y;
        bottom = y;
        // Only a row that widens the box is walked pixel by pixel; the rest
        // compare as blocks.
        if (!std::equal(now, now + left, was)) {
            int l = 0;
            while (now[l] == was[l]) ++l;
            left = l;
        }
        if (!std::equal(now + right + 1, now + w, was + right + 1)) {
            int r = w - 1;
            while (now[r] == was[r]) --r;
            right = r;
        }
    }
    if (top < 0) return;
    for (int y = top; y <= bottom; ++y)
        std::copy_n(reinterpret_cast<const QRgb*>(image_.constScanLine(y)) + left, right - left + 1,
                    reinterpret_cast<QRgb*>(presented_.scanLine(y)) + left);
    const QRect device(left, top, right - left + 1, bottom - top + 1);
    const QRect logical(static_cast<int>(std::floor(device.left() / dpr_)),
                        static_cast<int>(std::floor(device.top() / dpr_)),
                        static_cast<int>(std::ceil(device.width() / dpr_)) + 1,
                        static_cast<int>(std::ceil(device.height() / dpr_)) + 1);
    impl_.SurfaceChanged(owner_, logical);
}

}  // namespace platform::qt
