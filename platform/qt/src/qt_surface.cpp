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
bool glyphMasks = true;

QRgb ToQRgb(Color c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
Color FromQRgb(QRgb q) {
    return static_cast<Color>(qRed(q)) | (static_cast<Color>(qGreen(q)) << 8) |
           (static_cast<Color>(qBlue(q)) << 16);
}

// QRect's union and intersection, here where the compiler can see them: a
// countdown second takes several, and each call into Qt's library costs
// more than the arithmetic.
void Unite(QRect& a, const QRect& b) {
    if (b.isEmpty()) return;
    if (a.isEmpty()) {
        a = b;
        return;
    }
    a.setCoords(std::min(a.left(), b.left()), std::min(a.top(), b.top()),
                std::max(a.right(), b.right()), std::max(a.bottom(), b.bottom()));
}
QRect Clip(const QRect& a, const QRect& b) {
    if (a.isEmpty() || b.isEmpty()) return QRect();
    const int l = std::max(a.left(), b.left()), t = std::max(a.top(), b.top());
    const int r = std::min(a.right(), b.right()), btm = std::min(a.bottom(), b.bottom());
    if (l > r || t > btm) return QRect();
    return QRect(QPoint(l, t), QPoint(r, btm));
}

}  // namespace

ImagePeer::ImagePeer(QtBackend::Impl& impl, Control& owner, double devicePixelRatio)
    : impl_(impl), owner_(owner), dpr_(devicePixelRatio < 1 ? 1 : devicePixelRatio) {
    impl_.peers[&owner_] = this;
}

ImagePeer::~ImagePeer() {
    auto it = impl_.peers.find(&owner_);
    if (it != impl_.peers.end() && it->second == this) impl_.peers.erase(it);
    std::erase(impl_.unpresented, this);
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
    QRect kept;
    if (!image_.isNull()) {
        kept = image_.rect().intersected(next.rect());
        for (int y = 0; y < kept.height(); ++y)
            std::copy_n(reinterpret_cast<const QRgb*>(image_.constScanLine(y)), kept.width(),
                        reinterpret_cast<QRgb*>(next.scanLine(y)));
    }
    image_ = std::move(next);
    imageWidth_ = image_.width();
    imageHeight_ = image_.height();
    stride_ = image_.bytesPerLine();
    presentedValid_ = false;
    shapedValid_ = false;
    shaped_ = Shaped();
    fonts_.clear();
    width_ = width;
    height_ = height;
    Changed(Bounds());
    ink_ = kept;
    clearedTo_ = ToQRgb(back);
}

void ImagePeer::Clear(Color rgb) {
    const QRgb fill = ToQRgb(rgb);
    if (clearedTo_ == fill) {
        // Only what was drawn since the last clear in this colour.
        const QRect area = Clip(ink_, Bounds());
        if (!area.isEmpty()) {
            uchar* bits = image_.bits();
            for (int y = area.top(); y <= area.bottom(); ++y) {
                QRgb* line = Row(bits, y);
                std::fill(line + area.left(), line + area.right() + 1, fill);
            }
        }
        Changed(area);
    } else {
        image_.fill(fill);
        Changed(Bounds());
    }
    ink_ = QRect();
    clearedTo_ = fill;
}

void ImagePeer::Fill(int left, int top, int right, int bottom, Color rgb, int32_t rop2) {
    const int x0 = Dev(left), x1 = std::min(Dev(right), imageWidth_);
    const int y0 = Dev(top), y1 = std::min(Dev(bottom), imageHeight_);
    if (x0 >= x1 || y0 >= y1) return;
    const QRgb copy = ToQRgb(rgb);
    uchar* bits = image_.bits();
    for (int y = y0; y < y1; ++y) {
        QRgb* line = Row(bits, y);
        for (int x = x0; x < x1; ++x) {
            line[x] =
                rop2 == draw_mode::CopyPen ? copy : ToQRgb(ApplyRop2(rop2, rgb, FromQRgb(line[x])));
        }
    }
}

void ImagePeer::Line(int x1, int y1, int x2, int y2, Color rgb, int32_t rop2) {
    int left = width_, top = height_, right = -1, bottom = -1;
    ForEachLinePixel(x1, y1, x2, y2, [&](int64_t x64, int64_t y64) {
        const int x = static_cast<int>(x64), y = static_cast<int>(y64);
        if (x >= 0 && y >= 0 && x < width_ && y < height_) {
            Fill(x, y, x + 1, y + 1, rgb, rop2);
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    });
    if (right >= 0)
        Changed(
            QRect(QPoint(Dev(left), Dev(top)), QPoint(Dev(right + 1) - 1, Dev(bottom + 1) - 1)));
}

void ImagePeer::FillRect(int left, int top, int right, int bottom, Color rgb, int32_t rop2) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_);
    bottom = std::min(bottom, height_);
    if (left >= right || top >= bottom) return;
    Fill(left, top, right, bottom, rgb, rop2);
    Changed(QRect(QPoint(Dev(left), Dev(top)), QPoint(Dev(right) - 1, Dev(bottom) - 1)));
}

ImagePeer::Font& ImagePeer::FontOf(const FontSpec& wanted) {
    for (const auto& f : fonts_)
        if (f->Wanted == wanted) return *f;
    if (fonts_.size() >= 4) fonts_.erase(fonts_.begin());
    // Plain pixels, as the window system draws into a picture: a not-XOR bar
    // over the text inverts exactly its glyphs, and drawing stays cheap.
    QFont font(ToQFont(wanted), &image_);
    font.setStyleStrategy(QFont::NoAntialias);
    fonts_.push_back(std::unique_ptr<Font>(new Font{wanted,
                                                    font,
                                                    QFontMetrics(font, &image_),
                                                    QRawFont::fromFont(font),
                                                    false,
                                                    0,
                                                    0,
                                                    {},
                                                    {},
                                                    true,
                                                    false,
                                                    false}));
    Font& f = *fonts_.back();
    f.RawValid = f.Raw.isValid();
    if (f.RawValid) f.Ascent = f.Raw.ascent();
    f.Height = f.Metrics.height();
    return f;
}

// Long, and kept in one piece: the glyph lookup, the fallback to Qt's layout
// and the condensing of a too-wide text all work on the one Shaped record and
// on the same running advance, and a countdown runs this every second, so
// each step reads what the one before left without handing it around.
const ImagePeer::Shaped& ImagePeer::Shape(const FontSpec& wanted, std::u16string_view text) {
    Shaped& s = shaped_;
    if (shapedValid_ && s.Room == width_ && s.Text == text && s.Wanted == wanted) return s;
    shapedValid_ = false;
    s.Wanted = wanted;
    s.Text.assign(text);
    s.Indexes.clear();
    s.Positions.clear();
    s.Layout.reset();
    Font& f = FontOf(wanted);
    qreal x = 0;
    bool simple = f.RawValid;
    for (size_t i = 0; simple && i < text.size(); ++i) {
        const char16_t ch = text[i];
        auto it = f.Glyphs.find(ch);
        if (it == f.Glyphs.end()) {
            Glyph g;
            int count = 1;
            const QChar qc(ch);
            if (!qc.isSurrogate() && f.Raw.glyphIndexesForChars(&qc, 1, &g.Index, &count) &&
                count == 1 && g.Index != 0) {
                QPointF advance;
                f.Raw.advancesForGlyphIndexes(&g.Index, &advance, 1);
                g.Advance = advance.x();
                g.Right = f.Raw.boundingRect(g.Index).right();
            } else {
                g.Index = 0;
            }
            it = f.Glyphs.emplace(ch, g).first;
        }
        if (it->second.Index == 0) simple = false;
        s.Indexes.push_back(it->second.Index);
        s.Positions.emplace_back(x, f.Ascent);
        x += it->second.Advance;
    }
    auto layOut = [&](const QFont& font) {
        s.Indexes.clear();
        s.Positions.clear();
        s.Layout = std::make_unique<QTextLayout>(ToQ(text), font, &image_);
        QTextOption one;
        one.setWrapMode(QTextOption::NoWrap);
        s.Layout->setTextOption(one);
        s.Layout->beginLayout();
        QTextLine line = s.Layout->createLine();
        if (line.isValid()) line.setPosition(QPointF(0, 0));
        s.Layout->endLayout();
        s.Width = line.isValid() ? qRound(line.horizontalAdvance()) : 0;
    };
    if (simple)
        s.Width = qRound(x);
    else
        layOut(f.Qt);
    // A text wider than the whole picture box (its design's face was
    // narrower) is condensed to fit, with room for a 3-D copy and a slant.
    const int room = width_ - 2;
    // (Measured only near the edge: a slant reaches past the advance by a
    // fraction of the height at most.)
    if (owner_.Kind() == ControlKind::PictureBox && room > 0 && text.size() > 1 &&
        s.Width + f.Height / 2 > room) {
        double drawn = 0;
        if (simple) {
            // What the run itself covers: a countdown measures a new text
            // every second, and Qt's full layout of it costs far more.
            drawn = x;
            for (size_t i = 0; i < text.size(); ++i)
                drawn = std::max(drawn, s.Positions[i].x() + f.Glyphs[text[i]].Right);
        } else {
            const QFontMetricsF fm(f.Qt, &image_);
            const QString q = ToQ(text);
            drawn = std::max(fm.horizontalAdvance(q), fm.boundingRect(q).right());
        }
        if (drawn > room) {
            QFont condensed = f.Qt;
            condensed.setStretch(std::clamp(static_cast<int>(100 * room / drawn), 50, 99));
            layOut(condensed);
        }
    }
    s.Room = width_;
    shapedValid_ = true;
    return s;
}

QGlyphRun ImagePeer::RunOf(const Font& f, const Shaped& s) {
    QGlyphRun run;
    run.setRawFont(f.Raw);
    run.setGlyphIndexes(QList<quint32>(s.Indexes.begin(), s.Indexes.end()));
    run.setPositions(QList<QPointF>(s.Positions.begin(), s.Positions.end()));
    return run;
}

void ImagePeer::Text(int x, int y, std::u16string_view text, const FontSpec& font, Color rgb) {
    const Shaped& shaped = Shape(font, text);
    if (!shaped.Text.empty() &&
        (shaped.Layout || !DrawRun(FontOf(font), shaped, x, y, ToQRgb(rgb)))) {
        {
            QPainter p(&image_);
            p.setPen(ToQColor(rgb));
            if (shaped.Layout)
                shaped.Layout->draw(&p, QPointF(x, y));
            else
                p.drawGlyphRun(QPointF(x, y), RunOf(FontOf(font), shaped));
        }
        // Where the painter's ink goes is not worked out here.
        Changed(Bounds());
    }
    impl_.Trace("text", owner_, text);
}

std::optional<ImagePeer::Mask> ImagePeer::RenderMask(const Font& f, quint32 index, int fracX,
                                                     int fracY) {
    // The glyph alone, white on black, with room all round for its bearings
    // and a slant. The painter places a glyph by the whole pixels of its
    // position and draws it by the fractions, so these pixels move with the
    // whole part.
    const int pad = f.Height + 2;
    QImage scratch(4 * pad, 3 * pad, QImage::Format_RGB32);
    scratch.fill(0xFF000000u);
    {
        QGlyphRun one;
        one.setRawFont(f.Raw);
        one.setGlyphIndexes({index});
        one.setPositions({QPointF(pad + fracX / 64.0, pad + fracY / 64.0)});
        QPainter p(&scratch);
        p.setPen(QColor(255, 255, 255));
        p.drawGlyphRun(QPointF(0, 0), one);
    }
    Mask mask;
    for (int y = 0; y < scratch.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
        for (int x = 0; x < scratch.width();) {
            if (line[x] == 0xFF000000u) {
                ++x;
                continue;
            }
            // Blended edges (an antialiased or colour face), or a glyph
            // larger than its room.
            if (line[x] != 0xFFFFFFFFu || x == 0 || y == 0 || x == scratch.width() - 1 ||
                y == scratch.height() - 1)
                return std::nullopt;
            int end = x;
            while (end < scratch.width() && line[end] == 0xFFFFFFFFu) ++end;
            mask.Spans.push_back({static_cast<int16_t>(y - pad), static_cast<int16_t>(x - pad),
                                  static_cast<int16_t>(end - pad)});
            mask.Bounds |= QRect(x - pad, y - pad, end - x, 1);
            x = end;
        }
    }
    return mask;
}

const ImagePeer::Mask* ImagePeer::MaskOf(Font& f, quint32 index, int fracX, int fracY) {
    if (f.WholePixelPlaces) fracX = 0;
    auto keyOf = [&](int fx) {
        return (static_cast<uint64_t>(index) << 16) | (static_cast<uint64_t>(fx) << 8) |
               static_cast<uint64_t>(fracY);
    };
    if (auto it = f.Masks.find(keyOf(fracX)); it != f.Masks.end()) return &it->second;
    if (!f.WholePixels) return nullptr;
    std::optional<Mask> mask = RenderMask(f, index, fracX, fracY);
    if (mask && !f.PlacesKnown && !mask->Spans.empty()) {
        // Faces drawn in whole pixels are commonly placed by the whole pixel
        // too: then one mask serves every fraction across, and a countdown
        // does not draw each digit afresh at every place it moves to.
        bool same = true;
        for (int other : {0, 31, 32, 63}) {
            const std::optional<Mask> at = RenderMask(f, index, other, fracY);
            if (!at) {
                mask.reset();
                break;
            }
            same = same && at->Spans == mask->Spans;
        }
        if (mask) {
            f.PlacesKnown = true;
            f.WholePixelPlaces = same;
            if (same) fracX = 0;
        }
    }
    if (!mask) {
        f.WholePixels = false;
        f.Masks.clear();
        return nullptr;
    }
    return &f.Masks.emplace(keyOf(fracX), std::move(*mask)).first->second;
}

void SetGlyphMasks(bool on) { glyphMasks = on; }

const QImage* SurfaceImage(const SurfacePeer& peer) {
    const auto* mine = dynamic_cast<const ImagePeer*>(&peer);
    return mine ? &mine->Image() : nullptr;
}

bool ImagePeer::DrawRun(Font& f, const Shaped& s, int x, int y, QRgb pen) {
    if (!glyphMasks || dpr_ != 1 || !f.WholePixels) return false;
    const std::vector<quint32>& indexes = s.Indexes;
    const std::vector<QPointF>& positions = s.Positions;
    // Every mask first, so that a face found to blend has drawn nothing.
    std::vector<Placed>& glyphs = placed_;
    glyphs.clear();
    for (size_t i = 0; i < indexes.size(); ++i) {
        // Rounded to 1/64 of a pixel, as the painter takes a position.
        const qint64 px = qRound64((x + positions[i].x()) * 64);
        const qint64 py = qRound64((y + positions[i].y()) * 64);
        const qint64 wholeX = px >= 0 ? px / 64 : -((-px + 63) / 64);
        const qint64 wholeY = py >= 0 ? py / 64 : -((-py + 63) / 64);
        if (std::abs(wholeX) > 1 << 20 || std::abs(wholeY) > 1 << 20) return false;
        const Mask* m = MaskOf(f, indexes[i], static_cast<int>(px - wholeX * 64),
                               static_cast<int>(py - wholeY * 64));
        if (!m) return false;
        glyphs.push_back({m, static_cast<int>(wholeX), static_cast<int>(wholeY)});
    }
    const int w = imageWidth_, h = imageHeight_;
    uchar* bits = image_.bits();
    QRect drawn;
    for (const Placed& g : glyphs) {
        for (const Mask::Span& span : g.M->Spans) {
            const int row = g.Y + span.Y;
            const int left = std::max(g.X + span.Left, 0), right = std::min(g.X + span.Right, w);
            if (row < 0 || row >= h || left >= right) continue;
            QRgb* line = Row(bits, row);
            std::fill(line + left, line + right, pen);
        }
        Unite(drawn, g.M->Bounds.translated(g.X, g.Y));
    }
    Changed(Clip(drawn, Bounds()));
    return true;
}

void ImagePeer::MeasureText(std::u16string_view text, const FontSpec& font, int& width,
                            int& height) {
    width = Shape(font, text).Width;
    height = FontOf(font).Height;
}

void ImagePeer::Changed(const QRect& device) {
    if (device.isEmpty()) return;
    Unite(dirty_, device);
    Unite(ink_, device);
    if (presentPending_) return;
    presentPending_ = true;
    // Put on screen once the handler's drawing is done: when the program
    // next waits or lets events through.
    impl_.unpresented.push_back(this);
}

void ImagePeer::Present() {
    presentPending_ = false;
    const QRect area = Clip(dirty_, Bounds());
    dirty_ = QRect();
    if (!presentedValid_) {
        presented_ = image_.copy();
        presentedValid_ = true;
        impl_.SurfaceChanged(owner_, QRect());
        return;
    }
    if (area.isEmpty()) return;
    // The box around the pixels that changed, in device pixels; nothing
    // outside the area drawn over can have.
    const int x0 = area.left(), x1 = area.right() + 1;
    int top = -1, bottom = -1, left = x1, right = x0 - 1;
    const uchar* nowBits = image_.constBits();
    uchar* wasBits = presented_.bits();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb* now = Row(nowBits, y);
        const QRgb* was = Row(wasBits, y);
        if (std::equal(now + x0, now + x1, was + x0)) continue;
        if (top < 0) top = y;
        bottom = y;
        // Only a row that widens the box is walked pixel by pixel; the rest
        // compare as blocks.
        if (!std::equal(now + x0, now + left, was + x0)) {
            int l = x0;
            while (now[l] == was[l]) ++l;
            left = l;
        }
        if (!std::equal(now + right + 1, now + x1, was + right + 1)) {
            int r = x1 - 1;
            while (now[r] == was[r]) --r;
            right = r;
        }
    }
    if (top < 0) return;
    for (int y = top; y <= bottom; ++y)
        std::copy_n(Row(nowBits, y) + left, right - left + 1, Row(wasBits, y) + left);
    const QRect device(left, top, right - left + 1, bottom - top + 1);
    const QRect logical(static_cast<int>(std::floor(device.left() / dpr_)),
                        static_cast<int>(std::floor(device.top() / dpr_)),
                        static_cast<int>(std::ceil(device.width() / dpr_)) + 1,
                        static_cast<int>(std::ceil(device.height() / dpr_)) + 1);
    impl_.SurfaceChanged(owner_, logical);
}

}  // namespace platform::qt
