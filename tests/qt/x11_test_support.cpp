/*
 * Asks the X server about windows and their manager over Qt's own xcb connection; each question
 * sends a request and waits for its reply. Properties go through two readers, one for text and one
 * for 32-bit values, and both give an empty result for a property that is missing or of another
 * format. Without X11 the connection is null: only WindowManager and ManagedWindowsOf allow for
 * that, the other queries need it.
 */
#include "x11_test_support.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

namespace qt_test {
namespace {

xcb_window_t Root() { return xcb_setup_roots_iterator(xcb_get_setup(XConnection())).data->root; }

// The length of 256 counts 32-bit units, so at most 1024 bytes are read and a longer text is cut.
std::string Bytes(xcb_window_t window, const char* name) {
    xcb_connection_t* c = XConnection();
    auto* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
    std::string bytes;
    if (reply && reply->format == 8)
        bytes.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                     static_cast<size_t>(xcb_get_property_value_length(reply)));
    free(reply);
    return bytes;
}

}  // namespace

xcb_connection_t* XConnection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(const char* name) {
    xcb_connection_t* c = XConnection();
    auto* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    free(reply);
    return atom;
}

std::string AtomName(xcb_atom_t atom) {
    xcb_connection_t* c = XConnection();
    auto* reply = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr);
    std::string name;
    if (reply) name.assign(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
    free(reply);
    return name;
}

std::vector<uint32_t> Property(xcb_window_t window, const char* name) {
    xcb_connection_t* c = XConnection();
    auto* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    std::vector<uint32_t> values;
    if (reply && reply->format == 32) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // The length comes in bytes: 12 bytes make 3 values.
        values.assign(v, v + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return values;
}

QString Title(xcb_window_t window) { return QString::fromStdString(Bytes(window, "_NET_WM_NAME")); }

// An empty result means no X11 or no manager that announces itself, while "?" means a manager that
// gives no name.
std::string WindowManager() {
    if (!XConnection()) return {};
    const auto check = Property(Root(), "_NET_SUPPORTING_WM_CHECK");
    if (check.empty()) return {};
    const std::string name = Bytes(check[0], "_NET_WM_NAME");
    return name.empty() ? "?" : name;
}

std::vector<xcb_window_t> ManagedWindowsOf(int64_t pid) {
    std::vector<xcb_window_t> out;
    if (!XConnection()) return out;
    for (uint32_t w : Property(Root(), "_NET_CLIENT_LIST")) {
        const auto owner = Property(w, "_NET_WM_PID");
        // A window that does not state its pid is left out.
        if (!owner.empty() && owner[0] == pid) out.push_back(w);
    }
    return out;
}

xcb_window_t ActiveWindow() {
    const auto active = Property(Root(), "_NET_ACTIVE_WINDOW");
    return active.empty() ? 0 : active[0];
}

uint32_t WmState(xcb_window_t window) {
    const auto state = Property(window, "WM_STATE");
    // 0 is also the ICCCM value for withdrawn, so a window without the property reads like a
    // withdrawn one.
    return state.empty() ? 0 : state[0];
}

}  // namespace qt_test
