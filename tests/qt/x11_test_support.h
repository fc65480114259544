// The X server and its window manager as the tests read them (under
// tests/qt/under-xvfb): window properties, the managed windows, the manager.
#pragma once

#include <xcb/xcb.h>

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace qt_test {

// Qt's own connection; null when the tests do not run on X11.
xcb_connection_t* XConnection();
xcb_atom_t Atom(const char* name);
std::string AtomName(xcb_atom_t atom);
// The 32-bit values of a window's property.
std::vector<uint32_t> Property(xcb_window_t window, const char* name);
// A window's title as the window manager shows it (_NET_WM_NAME).
QString Title(xcb_window_t window);
// The running window manager's name, or empty when none runs.
std::string WindowManager();
// The top-level windows the manager manages for the process `pid`.
std::vector<xcb_window_t> ManagedWindowsOf(int64_t pid);
// The window the manager gave the keyboard to, or 0.
xcb_window_t ActiveWindow();
// WM_STATE: 1 normal, 3 iconic; 0 when the manager has not set it.
uint32_t WmState(xcb_window_t window);

}  // namespace qt_test

#define NEEDS_WINDOW_MANAGER(wanted)                                                    \
    do {                                                                                \
        const std::string wm = qt_test::WindowManager();                                \
        if (wm.empty()) GTEST_SKIP() << "no window manager (tests/qt/under-xvfb --wm)"; \
        if (std::string(wanted) != "any" && wm.find(wanted) == std::string::npos)       \
            GTEST_SKIP() << "the window manager is " << wm;                             \
    } while (0)
