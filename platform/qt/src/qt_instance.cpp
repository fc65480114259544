// The single-instance claim, per user and machine, whatever the environment
// says: a lock on a file in the user's private runtime folder, which holds
// across network namespaces (network-less sandboxes start programs in one),
// and a name in Linux's abstract socket namespace, which finds a copy of
// ours started with another runtime folder. The kernel drops both when the
// holder ends, however it ends, so there is never a stale claim to clean up.
// Only a holder that is surely this user's counts as a running copy; a claim
// that cannot be made or checked lets the program start.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/qt_backend.h"
#include "qt_internal.h"
#include "qt_services.h"

namespace platform {
namespace qt {
namespace {
std::string g_claimSuffix;
}
void SetInstanceClaimSuffix(std::string suffix) { g_claimSuffix = std::move(suffix); }
}  // namespace qt

namespace {

enum class Claim { Ours, Taken, Unknown };

// The lock file in $XDG_RUNTIME_DIR, where that is a folder of this user's
// that nobody else may enter (so nobody else can hold the lock). On Ours,
// `fd` keeps the lock.
Claim LockInRuntimeFolder(const std::string& file, int& fd) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/') return Claim::Unknown;
    const int folder = ::open(runtime, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return Claim::Unknown;
    struct stat st {};
    Claim claim = Claim::Unknown;
    if (::fstat(folder, &st) == 0 && st.st_uid == ::getuid() && (st.st_mode & 0777) == 0700) {
        fd = ::openat(folder, file.c_str(),
                      O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd >= 0) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
                claim = Claim::Ours;
            else if (errno == EWOULDBLOCK)
                claim = Claim::Taken;
            if (claim != Claim::Ours) {
                ::close(fd);
                fd = -1;
            }
        }
    }
    ::close(folder);
    return claim;
}

sockaddr_un ClaimAddress(const std::string& name, socklen_t& length) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // sun_path[0] stays NUL: the abstract namespace.
    const size_t n = std::min(name.size(), sizeof a.sun_path - 1);
    std::memcpy(a.sun_path + 1, name.data(), n);
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
    return a;
}

// Whether the name is held by a process of this user. Anyone may bind any
// abstract name: a holder that does not answer as this user (another user's,
// or one whose queue is full, who cannot be told) is no instance of ours.
bool HeldByThisUser(const sockaddr_un& a, socklen_t length) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    bool ours = false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&a), length) == 0) {
        ucred peer{};
        socklen_t size = sizeof peer;
        ours = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
    }
    close(fd);
    return ours;
}

// The abstract name; on Ours, `fd` listens on it.
Claim BindAbstractName(const std::string& name, int& fd) {
    socklen_t length = 0;
    const sockaddr_un a = ClaimAddress(name, length);
    fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return Claim::Unknown;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&a), length) == 0 && listen(fd, 4) == 0)
        return Claim::Ours;
    const bool inUse = errno == EADDRINUSE;
    close(fd);
    fd = -1;
    return inUse && HeldByThisUser(a, length) ? Claim::Taken : Claim::Unknown;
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
    static std::unordered_map<std::u16string, std::pair<int, int>> held;
    if (held.count(std::u16string(appId))) return true;
    const std::string app = qt::ToQ(appId).toStdString();
    int lock = -1, listening = -1;
    const Claim locked = LockInRuntimeFolder(app + qt::g_claimSuffix + ".lock", lock);
    // The uid is in the name: the namespace is the machine's, not the user's.
    // The name is asked for even when the lock is taken: asking is what makes
    // the running copy's window ask for attention.
    const std::string name = app + "-" + std::to_string(getuid()) + qt::g_claimSuffix;
    const Claim named = BindAbstractName(name, listening);
    if (locked == Claim::Taken || named == Claim::Taken) {
        if (lock >= 0) close(lock);
        if (listening >= 0) close(listening);
        return false;
    }
    held[std::u16string(appId)] = {lock, listening};
    if (listening >= 0) {
        // Those who ask (a second copy) are let in and sent away, so the
        // queue never fills; each asking makes the window ask for attention.
        auto* asked = new QSocketNotifier(listening, QSocketNotifier::Read, qApp);
        QObject::connect(asked, &QSocketNotifier::activated, [listening] {
            const int peer = accept4(listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (peer < 0) return;
            close(peer);
            AskForAttention();
        });
    }
    return true;
}

}  // namespace platform
