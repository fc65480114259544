/*
 * Draws text, lines and boxes for a control on a peer supplied by the backend, and keeps the
 * drawing position, scale and mode. Coordinates are in twips, except that x uses custom units once
 * SetScaleWidth has been called; PixelX and PixelY convert both. Drawing gets its peer from
 * BackingImage, which first creates or resizes it where needed. Printed text and meter values are
 * remembered beside the image, and the backend is told when they change.
 */
#include "platform/surface.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "internal.h"
#include "platform/backend.h"
#include "platform/ui.h"

namespace platform {
namespace {

double Tppx() { return RequireBackend().Screen().TwipsPerPixelX; }
double Tppy() { return RequireBackend().Screen().TwipsPerPixelY; }

}  // namespace

Surface::Surface(ColoredControl& owner) : owner_(owner) {}
Surface::~Surface() = default;

namespace {

// The inner size in pixels: inside a picture box's border or a form's frame.
std::pair<int, int> InnerPixels(const ColoredControl& owner) {
    int w = detail::ToPixel(owner.Width() / Tppx());
    int h = detail::ToPixel(owner.Height() / Tppy());
    // (By kind, not by cast: drawing asks for the size at every step.)
    if (owner.Kind() == ControlKind::PictureBox) {
        if (static_cast<const PictureBox&>(owner).BorderStyle() == 1) {
            // Two pixels of border on each side.
            w -= 4;
            h -= 4;
        }
    } else if (owner.Kind() == ControlKind::Form) {
        const FrameInsets f = RequireBackend().FrameOf(static_cast<const Form&>(owner));
        w -= f.Left + f.Right;
        h -= f.Top + f.Bottom;
    }
    // A frame wider than the control would give a negative size, so the result stops at zero.
    return {std::max(w, 0), std::max(h, 0)};
}

}  // namespace

int Surface::InnerPixelWidth() const { return InnerPixels(owner_).first; }
int Surface::InnerPixelHeight() const { return InnerPixels(owner_).second; }

SurfacePeer& Surface::BackingImage() {
    Backend& backend = RequireBackend();
    const uint64_t generation = detail::BackendGeneration();
    // A peer is used only under the backend generation that made it; after a change a new one is
    // created, and what was drawn on the old one is not carried over.
    if (!peer_ || peerGeneration_ != generation) {
        peer_ = backend.CreateSurfacePeer(owner_);
        if (!peer_) throw std::logic_error("the backend gave no drawing surface");
        peerGeneration_ = generation;
        // InnerPixels never returns less than 0, so -1 forces a Resize of the new peer even when
        // the control has no area.
        peerWidth_ = peerHeight_ = -1;
    }
    const auto [w, h] = InnerPixels(owner_);
    if (w != peerWidth_ || h != peerHeight_) {
        peer_->Resize(w, h, ResolveColor(owner_.BackColor()));
        peerWidth_ = w;
        peerHeight_ = h;
    }
    return *peer_;
}

void Surface::SetAutoRedraw(bool on) { autoRedraw_ = on; }

namespace {

// Screen readers hear of the change; the backend decides whether any listens.
void TellDrawnText(ColoredControl& owner) {
    if (Backend* b = CurrentBackend()) b->ControlChanged(owner, Property::DrawnText);
}

}  // namespace

void Surface::Cls() {
    BackingImage().Clear(ResolveColor(owner_.BackColor()));
    currentX_ = currentY_ = 0;
    lastPrinted_.clear();
    // Clearing a surface that holds no text sends no notice.
    if (!drawnText_.empty()) {
        drawnText_.clear();
        TellDrawnText(owner_);
    }
}

void Surface::SetMeter(int32_t value, int32_t maximum) {
    // The first call counts as a change even when both values are 0, because the meter did not
    // exist before.
    const bool changed = !hasMeter_ || value != meterValue_ || maximum != meterMaximum_;
    hasMeter_ = true;
    meterValue_ = value;
    meterMaximum_ = maximum;
    if (changed) TellDrawnText(owner_);
}

double Surface::ScaleWidth() const {
    return customScale_ ? scaleWidth_ : InnerPixelWidth() * Tppx();
}

double Surface::ScaleHeight() const { return InnerPixelHeight() * Tppy(); }

void Surface::SetScaleWidth(double width) {
    // A negative width is accepted and makes x run from right to left.
    if (width == 0 || !std::isfinite(width))
        throw UiError(UiErrorKind::InvalidPropertyValue, "Invalid property value (ScaleWidth)");
    customScale_ = true;
    scaleWidth_ = width;
}

double Surface::PixelsPerUnitX() const {
    if (!customScale_) return 1.0 / Tppx();
    const int w = InnerPixelWidth();
    // With 200 inner pixels and a scale width of 100, one unit is 2 pixels, so x = 30 lands on
    // pixel 60. At zero width the twip ratio stands in, because TextWidth divides by this result.
    return w == 0 ? 1.0 / Tppx() : w / scaleWidth_;
}

int Surface::PixelX(double x) const { return detail::ToPixel(x * PixelsPerUnitX()); }
int Surface::PixelY(double y) const { return detail::ToPixel(y / Tppy()); }

double Surface::TextWidth(std::u16string_view text) const {
    int w = 0, h = 0;
    // Measuring needs the peer, which may have to be created or resized first, hence the cast in a
    // const method.
    const_cast<Surface*>(this)->BackingImage().MeasureText(text, owner_.Font(), w, h);
    return w / PixelsPerUnitX();
}

double Surface::TextHeight(std::u16string_view text) const {
    int w = 0, h = 0;
    const_cast<Surface*>(this)->BackingImage().MeasureText(text, owner_.Font(), w, h);
    return h * Tppy();
}

void Surface::Print(std::u16string_view text) {
    SurfacePeer& peer = BackingImage();
    peer.Text(PixelX(currentX_), PixelY(currentY_), text, owner_.Font(),
              ResolveColor(owner_.ForeColor()));
    // Moves to the start of the next line, so successive calls stack downward.
    currentY_ += TextHeight(text);
    currentX_ = 0;
    // The same text printed twice running is drawn twice but remembered once: A, A, B leaves "A
    // B", while A, B, A leaves "A B A".
    if (text.empty() || text == lastPrinted_) return;
    lastPrinted_.assign(text);
    if (!drawnText_.empty()) drawnText_ += u' ';
    drawnText_ += text;
    TellDrawnText(owner_);
}

void Surface::DrawLine(double x1, double y1, double x2, double y2, Color color) {
    BackingImage().Line(PixelX(x1), PixelY(y1), PixelX(x2), PixelY(y2), ResolveColor(color),
                        drawMode_);
    currentX_ = x2;
    currentY_ = y2;
}

void Surface::DrawBox(double x1, double y1, double x2, double y2, Color color) {
    const int px1 = PixelX(x1), px2 = PixelX(x2), py1 = PixelY(y1), py2 = PixelY(y2);
    // The corners may come in any order, so they are sorted after conversion to pixels.
    BackingImage().FillRect(std::min(px1, px2), std::min(py1, py2), std::max(px1, px2),
                            std::max(py1, py2), ResolveColor(color), drawMode_);
    currentX_ = x2;
    currentY_ = y2;
}

void Surface::DrawFrame(double x1, double y1, double x2, double y2, Color color) {
    const int px1 = PixelX(x1), px2 = PixelX(x2), py1 = PixelY(y1), py2 = PixelY(y2);
    // r and b are the last column and row inside the frame. Pixels 10 to 14 across and 20 to 23
    // down give l 10, r 13, t 20 and b 22.
    const int l = std::min(px1, px2), r = std::max(px1, px2) - 1;
    const int t = std::min(py1, py2), b = std::max(py1, py2) - 1;
    if (r >= l && b >= t) {
        SurfacePeer& peer = BackingImage();
        const Color rgb = ResolveColor(color);
        // Each pixel is painted once: the sides leave out the top and bottom rows, and an edge
        // that would coincide with its opposite is skipped. Painting a pixel twice would undo it
        // in a draw mode that inverts.
        peer.FillRect(l, t, r + 1, t + 1, rgb, drawMode_);
        if (b > t) peer.FillRect(l, b, r + 1, b + 1, rgb, drawMode_);
        if (b - t > 1) {
            peer.FillRect(l, t + 1, l + 1, b, rgb, drawMode_);
            if (r > l) peer.FillRect(r, t + 1, r + 1, b, rgb, drawMode_);
        }
    }
    // The position moves to the second corner even when the frame was too small to draw.
    currentX_ = x2;
    currentY_ = y2;
}

void Surface::SetDrawMode(int32_t mode) {
    if (mode < 1 || mode > 16)
        throw UiError(UiErrorKind::InvalidPropertyValue, "Invalid property value (DrawMode)");
    drawMode_ = mode;
}

void Surface::ResetSurface() {
    customScale_ = false;
    scaleWidth_ = 0;
    currentX_ = currentY_ = 0;
    drawMode_ = draw_mode::CopyPen;
    hasMeter_ = false;
    meterValue_ = meterMaximum_ = 0;
    lastPrinted_.clear();
    drawnText_.clear();
    // Clears the image only if a peer of the current backend exists, so a reset never creates one.
    // The remembered text is already empty by now, so Cls sends no notice.
    if (peer_ && CurrentBackend() && peerGeneration_ == detail::BackendGeneration()) Cls();
}

}  // namespace platform
