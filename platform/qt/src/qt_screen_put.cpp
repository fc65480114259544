#include <xcb/xcb.h>

#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QRegion>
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
struct WindowFormat {
    xcb_window_t Window = 0;
    bool Fits = false;
    xcb_gcontext_t Context = 0;
};

bool PixelsFit(xcb_connection_t* c, xcb_window_t window) {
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

}  // namespace

bool PutOnScreen(QWidget& w, const QImage& image, const QRect& imageRect, QPoint imageAt) {
    static const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    if (!x11) return false;
    auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!native) return false;
    xcb_connection_t* c = native->connection();
    QWidget* top = w.window();
    QWindow* window = top->windowHandle();
    if (!c || !window || !window->isExposed() || !w.isVisible() ||
        window->devicePixelRatio() != 1 || image.devicePixelRatio() != 1 ||
        (image.format() != QImage::Format_RGB32))
        return false;
    const QRect source = imageRect.intersected(image.rect());
    if (source.isEmpty()) return true;
    // Another widget over the area (or the area outside the widget) is
    // Qt's to draw.
    const QRect inWidget = source.translated(imageAt);
    if (!(QRegion(inWidget) - w.visibleRegion()).isEmpty()) return false;
    const QRect inTop(w.mapTo(top, inWidget.topLeft()), inWidget.size());

    static WindowFormat format;
    const auto id = static_cast<xcb_window_t>(window->winId());
    if (format.Window != id) {
        if (format.Context) xcb_free_gc(c, format.Context);
        format = WindowFormat{id, PixelsFit(c, id), 0};
        if (format.Fits) {
            format.Context = xcb_generate_id(c);
            xcb_create_gc(c, format.Context, id, 0, nullptr);
        }
    }
    if (!format.Fits) return false;

    // The backing store first, so that an expose or Qt's next paint of the
    // window shows the same pixels.
    QBackingStore* store = top->backingStore();
    if (!store) return false;
    store->beginPaint(QRegion(inTop));
    QPaintDevice* device = store->paintDevice();
    auto* stored =
        device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
    const bool storable = stored && stored->devicePixelRatio() == 1 &&
                          stored->rect().contains(inTop) &&
                          (stored->format() == QImage::Format_RGB32 ||
                           stored->format() == QImage::Format_ARGB32_Premultiplied ||
                           stored->format() == QImage::Format_ARGB32);
    if (storable) {
        for (int y = 0; y < source.height(); ++y)
            std::copy_n(reinterpret_cast<const QRgb*>(image.constScanLine(source.top() + y)) +
                            source.left(),
                        source.width(),
                        reinterpret_cast<QRgb*>(stored->scanLine(inTop.top() + y)) + inTop.left());
    }
    store->endPaint();
    if (!storable) return false;

    // Then the window, in bands that each fit one request.
    const uint32_t rowBytes = static_cast<uint32_t>(source.width()) * 4;
    const uint32_t maxBytes = xcb_get_maximum_request_length(c) * 4 - 64;
    const int bandRows = static_cast<int>(std::max<uint32_t>(1, maxBytes / rowBytes));
    static std::vector<uint32_t> band;
    for (int y0 = 0; y0 < source.height(); y0 += bandRows) {
        const int rows = std::min(bandRows, source.height() - y0);
        band.resize(static_cast<size_t>(source.width()) * rows);
        for (int y = 0; y < rows; ++y)
            std::copy_n(
                reinterpret_cast<const uint32_t*>(image.constScanLine(source.top() + y0 + y)) +
                    source.left(),
                source.width(), band.data() + static_cast<size_t>(y) * source.width());
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, id, format.Context,
                      static_cast<uint16_t>(source.width()), static_cast<uint16_t>(rows),
                      static_cast<int16_t>(inTop.left()), static_cast<int16_t>(inTop.top() + y0), 0,
                      24, rowBytes * static_cast<uint32_t>(rows),
                      reinterpret_cast<const uint8_t*>(band.data()));
    }
    xcb_flush(c);
    return true;
}

}  // namespace platform::qt
