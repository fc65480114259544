// The single-instance claim: a name in Linux's abstract socket namespace,
// per user (the uid is in the name) and per machine, whatever the
// environment says. The kernel drops it when the holder ends, however it
// ends, so there is never a stale claim to clean up.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/qt_backend.h"
#include "qt_internal.h"

namespace platform {
namespace qt {
namespace {
std::string g_claimSuffix;
}
void SetInstanceClaimSuffix(std::string suffix) { g_claimSuffix = std::move(suffix); }
}  // namespace qt

namespace {

sockaddr_un ClaimAddress(std::u16string_view appId, socklen_t& length) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::string name =
        qt::ToQ(appId).toStdString() + "-" + std::to_string(getuid()) + qt::g_claimSuffix;
    // sun_path[0] stays NUL: the abstract namespace.
    const size_t n = std::min(name.size(), sizeof a.sun_path - 1);
    std::memcpy(a.sun_path + 1, name.data(), n);
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
    return a;
}

// Whether the name is held by a process of this user. Anyone may bind any
// abstract name, so another user's socket under our name is no instance of
// ours and must not keep the program from starting.
bool HeldByThisUser(const sockaddr_un& a, socklen_t length) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    bool ours = false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&a), length) == 0) {
        ucred peer{};
        socklen_t size = sizeof peer;
        ours = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
    } else {
        // A holder whose queue is full is alive; who it is cannot be told.
        ours = errno == EAGAIN;
    }
    close(fd);
    return ours;
}

}  // namespace

namespace qt {

void SetUrgencyHint(QWidget& window, bool on) {
    // Only a hint this code set is cleared again.
    if (window.property("ytUrgent").toBool() == on) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || !window.testAttribute(Qt::WA_WState_Created)) return;
    window.setProperty("ytUrgent", on);
    const auto id = static_cast<xcb_window_t>(window.winId());
    // WM_HINTS: flags first; the urgency hint is bit 8 of them.
    constexpr uint32_t kUrgency = 1u << 8;
    uint32_t hints[9] = {};
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9), nullptr);
    if (reply) {
        const int n = std::min(xcb_get_property_value_length(reply) / 4, 9);
        std::memcpy(hints, xcb_get_property_value(reply), static_cast<size_t>(n) * 4);
        free(reply);
    }
    if (((hints[0] & kUrgency) != 0) == on) return;
    hints[0] = on ? hints[0] | kUrgency : hints[0] & ~kUrgency;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9,
                        hints);
    xcb_flush(c);
}

}  // namespace qt

namespace {

// Another copy was started and ended at once: the running copy's window
// asks for attention (the urgency hint, which the window's activation
// clears), without being restored, since a restore suspends a watch.
void AskForAttention() {
    auto* backend = dynamic_cast<QtBackend*>(CurrentBackend());
    if (!backend) return;
    for (Form* f : Forms())
        if (f->Loaded()) {
            QWidget* w = backend->NativeWidget(*f);
            if (!w || w->isActiveWindow()) return;
            QApplication::alert(w);
            qt::SetUrgencyHint(*w, true);
            return;
        }
}

}  // namespace

bool QtBackend::AcquireSingleInstance(std::u16string_view appId) {
    // The claim lasts until the process ends, whichever backend made it.
    static std::unordered_map<std::u16string, int> held;
    if (held.count(std::u16string(appId))) return true;
    socklen_t length = 0;
    const sockaddr_un a = ClaimAddress(appId, length);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // A claim that cannot be made at all does not keep the program from
    // starting; only a live holder of this user counts.
    if (fd < 0) return true;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&a), length) == 0 && listen(fd, 4) == 0) {
        held[std::u16string(appId)] = fd;
        // Those who ask (a second copy) are let in and sent away, so the
        // queue never fills; each asking makes the window ask for attention.
        auto* asked = new QSocketNotifier(fd, QSocketNotifier::Read, qApp);
        QObject::connect(asked, &QSocketNotifier::activated, [fd] {
            const int peer = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (peer < 0) return;
            close(peer);
            AskForAttention();
        });
        return true;
    }
    const bool inUse = errno == EADDRINUSE;
    close(fd);
    return !(inUse && HeldByThisUser(a, length));
}

}  // namespace platform
