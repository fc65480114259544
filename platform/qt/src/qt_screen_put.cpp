/*
 * Sends part of an image straight to an X11 window, past Qt's backing store. PutOnScreen first
 * checks that the platform, window, image and pixel layout allow it and that no other widget
 * covers the area, and returns false before drawing if one of these fails. It then records the
 * area as stale, because Qt's store still has the old pixels, and sends the rows in bands. When
 * the window is next exposed, an event filter has Qt repaint the recorded areas. The connection,
 * graphics context and layout answer are kept in ScreenPut between calls.
 */
#include <xcb/xcb.h>

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "qt_internal.h"

namespace platform::qt {
namespace {

// Whether 32-bit pixels as a QImage holds them (0xAARRGGBB, little-endian)
// are what the window takes, asked of the server once for each window.
bool PixelsFit(xcb_connection_t* c, xcb_window_t window) {
    // Both replies below are round trips to the server, which is why the caller keeps the answer.
    // A failed one gives null and so "does not fit".
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    bool fits = false;
    if (attributes && geometry) {
        const xcb_visualid_t visual = attributes->visual;
        const uint8_t depth = geometry->depth;
        bool visualFits = false;
        for (auto screens = xcb_setup_roots_iterator(setup); screens.rem && !visualFits;
             xcb_screen_next(&screens)) {
            for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem;
                 xcb_depth_next(&depths)) {
                if (depths.data->depth != depth) continue;
                for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
                     xcb_visualtype_next(&visuals)) {
                    const xcb_visualtype_t* v = visuals.data;
                    if (v->visual_id == visual && v->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                        v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 && v->blue_mask == 0xFF)
                        visualFits = true;
                }
            }
        }
        // Depth alone does not tell how pixels are packed. With 32 bits each and rows padded to 32
        // bits, a row is exactly width * 4 bytes, as the sender assumes.
        bool formatFits = false;
        for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
             xcb_format_next(&formats))
            if (formats.data->depth == depth && formats.data->bits_per_pixel == 32 &&
                formats.data->scanline_pad == 32)
                formatFits = true;
        fits = (depth == 24 || depth == 32) && visualFits && formatFits;
    }
    free(attributes);
    free(geometry);
    return fits;
}

// Whether the area (in w's coordinates) shows on screen as w paints it:
// inside w and each of its parents, and under none of its own children nor
// any sibling stacked above it, at any level (those are Qt's to draw). The
// same as asking for w's visible region, without the regions. On success
// the area is moved to the top-level widget's coordinates.
bool Uncovered(const QWidget& w, QRect& area) {
    // QRect's right and bottom are inclusive: a rectangle at 0 of width 10 ends at 9, so one
    // starting at 10 does not overlap it.
    auto overlaps = [](const QRect& a, const QRect& b) {
        return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() &&
               b.top() <= a.bottom();
    };
    auto within = [](const QRect& outer, const QRect& inner) {
        return outer.left() <= inner.left() && inner.right() <= outer.right() &&
               outer.top() <= inner.top() && inner.bottom() <= outer.bottom();
    };
    if (!within(w.rect(), area)) return false;
    for (const QObject* o : w.children()) {
        if (!o->isWidgetType()) continue;
        const auto* child = static_cast<const QWidget*>(o);
        if (!child->isWindow() && child->isVisible() && overlaps(child->geometry(), area))
            return false;
    }
    // Climbs to the top level, moving the area into each parent's coordinates: (5, 5) in a widget
    // at (100, 40) becomes (105, 45). Qt keeps children in stacking order, so only siblings listed
    // after this one lie above it. On failure the area may be left partly moved.
    const QWidget* level = &w;
    while (!level->isWindow()) {
        const QWidget* parent = level->parentWidget();
        if (!parent) return false;
        area.translate(level->pos());
        if (!within(parent->rect(), area)) return false;
        bool above = false;
        for (const QObject* o : parent->children()) {
            if (o == level) {
                above = true;
                continue;
            }
            if (!above || !o->isWidgetType()) continue;
            const auto* sibling = static_cast<const QWidget*>(o);
            if (!sibling->isWindow() && sibling->isVisible() && overlaps(sibling->geometry(), area))
                return false;
        }
        level = parent;
    }
    return true;
}

// Sees the expose before the window does, and returns false so that Qt still handles it.
class ExposeWatch final : public QObject {
  public:
    explicit ExposeWatch(ScreenPut& state) : state_(state) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Expose) state_.RepaintStale(*static_cast<QWindow*>(watched));
        return false;
    }

  private:
    ScreenPut& state_;
};

}  // namespace

void ScreenPut::MarkStale(QWidget& w, const QRect& area, QWindow& window) {
    if (!ExposeWatch) ExposeWatch = std::make_unique<qt::ExposeWatch>(*this);
    std::erase_if(Watched, [](const QPointer<QWindow>& p) { return p.isNull(); });
    if (std::find(Watched.begin(), Watched.end(), &window) == Watched.end()) {
        window.installEventFilter(ExposeWatch.get());
        Watched.emplace_back(&window);
    }
    // One entry for each widget, grown to the bounding rectangle: 10x10 areas at x 0 and x 20
    // become one 30x10 area, gap included. Areas are in the widget's own coordinates, as update()
    // needs.
    for (Stale& s : StaleAreas) {
        if (s.Widget != &w) continue;
        s.Area |= area;
        return;
    }
    std::erase_if(StaleAreas, [](const Stale& s) { return s.Widget.isNull(); });
    StaleAreas.push_back({&w, area});
}

void ScreenPut::RepaintStale(const QWindow& window) {
    // Marked for painting now, Qt paints them into its store as part of
    // handling the expose, before it puts the store on screen.
    std::erase_if(StaleAreas, [&](const Stale& s) {
        if (s.Widget.isNull()) return true;
        // The window is looked up now, not when the area was marked. Entries for other windows
        // wait for their own expose.
        if (s.Widget->window()->windowHandle() != &window) return false;
        s.Widget->update(s.Area);
        return true;
    });
}

ScreenPut::~ScreenPut() {
    // The pointers turn null when Qt deletes a window, so only windows still alive are touched.
    for (const QPointer<QWindow>& w : Watched)
        if (w) w->removeEventFilter(ExposeWatch.get());
    if (Connection && Context) xcb_free_gc(Connection, Context);
}

// imageRect is in image coordinates, and imageAt is where the image's origin falls in w, not where
// imageRect does: a part at (10, 20) with imageAt (5, 5) shows at (15, 25).
bool PutOnScreen(ScreenPut& state, QWidget& w, const QImage& image, const QRect& imageRect,
                 QPoint imageAt) {
    // Looked up once; on a platform other than xcb the connection stays null and later calls
    // return false at once.
    if (!state.Checked) {
        state.Checked = true;
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            if (auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
                state.Connection = native->connection();
    }
    xcb_connection_t* c = state.Connection;
    if (!c) return false;
    QWidget* top = w.window();
    QWindow* window = top->windowHandle();
    // A ratio of 1 on both sides makes widget units, image pixels and X pixels the same, so no
    // scaling is needed below.
    if (!window || !w.isVisible() || !window->isExposed() || window->devicePixelRatio() != 1 ||
        image.devicePixelRatio() != 1 || image.format() != QImage::Format_RGB32)
        return false;
    const QRect source = imageRect.intersected(image.rect());
    if (source.isEmpty()) return true;
    QRect inTop = source.translated(imageAt);
    if (!Uncovered(w, inTop)) return false;

    const auto id = static_cast<xcb_window_t>(window->winId());
    // The layout answer and context belong to one window; a new id, also when Qt recreates the
    // native window, replaces both.
    if (state.Window != id) {
        if (state.Context) xcb_free_gc(c, state.Context);
        state.Window = id;
        state.Context = 0;
        state.Fits = PixelsFit(c, id);
        if (state.Fits) {
            state.Context = xcb_generate_id(c);
            xcb_create_gc(c, state.Context, id, 0, nullptr);
        }
    }
    if (!state.Fits) return false;

    const uchar* pixels = image.constBits();
    const qsizetype stride = image.bytesPerLine();
    auto row = [&](int y) {
        return reinterpret_cast<const QRgb*>(pixels + (source.top() + y) * stride) + source.left();
    };

    // Qt's backing store keeps the old pixels until an expose needs them.
    state.MarkStale(w, source.translated(imageAt), *window);

    // Then the window, in bands that each fit one request.
    const uint32_t rowBytes = static_cast<uint32_t>(source.width()) * 4;
    // The limit is counted in units of 4 bytes, and 64 bytes are left for the request's header. A
    // limit of 65535 gives 262076 bytes, or 81 rows at a width of 800. At least one row is taken,
    // as a step of 0 would never end the loop.
    const uint32_t maxBytes = xcb_get_maximum_request_length(c) * 4 - 64;
    const int bandRows = static_cast<int>(std::max<uint32_t>(1, maxBytes / rowBytes));
    std::vector<uint32_t>& band = state.Band;
    for (int y0 = 0; y0 < source.height(); y0 += bandRows) {
        const int rows = std::min(bandRows, source.height() - y0);
        // The buffer lives in the state, so its memory is reused. Rows are packed without gaps,
        // since the image's stride covers its full width.
        band.resize(static_cast<size_t>(source.width()) * rows);
        for (int y = 0; y < rows; ++y)
            std::copy_n(row(y0 + y), source.width(),
                        band.data() + static_cast<size_t>(y) * source.width());
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, id, state.Context,
                      static_cast<uint16_t>(source.width()), static_cast<uint16_t>(rows),
                      static_cast<int16_t>(inTop.left()), static_cast<int16_t>(inTop.top() + y0), 0,
                      24, rowBytes * static_cast<uint32_t>(rows),
                      reinterpret_cast<const uint8_t*>(band.data()));
    }
    // xcb only queues requests; without this the pixels could wait until something else flushes
    // the connection.
    xcb_flush(c);
    return true;
}

}  // namespace platform::qt
