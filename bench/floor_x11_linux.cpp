// A second floor for the countdown window: the least an X client does to put
// a changing time on screen. It sleeps to each whole second of the clock and
// puts the pixels of the digits that changed (a 32 by 32 image, about what
// the timer sends for its changed digits) into its window, one PutImage.
#include <time.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

int main() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t back = screen->white_pixel;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 240, 60, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &back);
    xcb_map_window(c, window);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, window, 0, nullptr);
    xcb_flush(c);
    constexpr int kSide = 32;
    std::vector<uint32_t> pixels(kSide * kSide);
    for (;;) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        const timespec next{now.tv_sec + 1, 0};
        while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &next, nullptr) == EINTR) {
        }
        // A different picture each second, as a changing digit is.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = (i + static_cast<size_t>(next.tv_sec)) % 7 == 0 ? 0 : 0xFFFFFF;
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, kSide, kSide,
                      static_cast<int16_t>(next.tv_sec % 6 * kSide), 14, 0, screen->root_depth,
                      static_cast<uint32_t>(pixels.size() * 4),
                      reinterpret_cast<const uint8_t*>(pixels.data()));
        xcb_flush(c);
        if (xcb_connection_has_error(c)) return 0;
    }
}
