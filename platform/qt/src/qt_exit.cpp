// The exit request over D-Bus: power-off and restart through systemd-logind
// (interactive, so that polkit may ask the user), log-off through the
// desktop's session manager or, without one, by ending the caller's logind
// session.
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEventLoop>
#include <QVariant>
#include <atomic>
#include <optional>

#include "platform/qt_backend.h"
#include "platform/services.h"
#include "qt_services.h"

namespace platform::qt {
namespace {

// polkit may wait for the user's password; give up after this.
constexpr int kReplyTimeoutMs = 120'000;

const QString kLogin1 = QStringLiteral("org.freedesktop.login1");

// A private connection to the bus at the address the environment names, read
// at each request (libdbus caches its own lookup for the life of the process).
class Bus {
  public:
    explicit Bus(QDBusConnection::BusType type) : name_(NextName()) {
        QString address =
            qEnvironmentVariable(type == QDBusConnection::SystemBus ? "DBUS_SYSTEM_BUS_ADDRESS"
                                                                    : "DBUS_SESSION_BUS_ADDRESS");
        if (address.isEmpty() && type == QDBusConnection::SystemBus)
            address = QStringLiteral("unix:path=/var/run/dbus/system_bus_socket");
        if (!address.isEmpty()) conn_ = QDBusConnection::connectToBus(address, name_);
    }
    ~Bus() {
        if (conn_) QDBusConnection::disconnectFromBus(name_);
    }
    bool Connected() const { return conn_ && conn_->isConnected(); }
    QDBusConnection& Conn() { return *conn_; }

    // Calls and waits for the reply, keeping the windows painted meanwhile.
    QDBusMessage Call(const QString& service, const QString& path, const QString& iface,
                      const QString& method, const QVariantList& args = {}) {
        QDBusMessage msg = QDBusMessage::createMethodCall(service, path, iface, method);
        msg.setArguments(args);
        QDBusPendingCall pending = conn_->asyncCall(msg, kReplyTimeoutMs);
        QDBusPendingCallWatcher watcher(pending);
        if (!watcher.isFinished()) {
            QEventLoop loop;
            QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop,
                             &QEventLoop::quit);
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        return pending.reply();
    }

    bool HasOwner(const QString& service) {
        const QDBusMessage r =
            Call(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"), {service});
        return r.type() == QDBusMessage::ReplyMessage && !r.arguments().isEmpty() &&
               r.arguments().first().toBool();
    }

  private:
    static QString NextName() {
        static std::atomic<int> n{0};
        return QStringLiteral("yt-exit-%1").arg(++n);
    }
    QString name_;
    std::optional<QDBusConnection> conn_;
};

bool Ok(const QDBusMessage& reply) { return reply.type() == QDBusMessage::ReplyMessage; }

int32_t Logind(const QString& method) {
    Bus bus(QDBusConnection::SystemBus);
    if (!bus.Connected()) return 0;
    return Ok(bus.Call(kLogin1, QStringLiteral("/org/freedesktop/login1"),
                       QStringLiteral("org.freedesktop.login1.Manager"), method, {true}))
               ? 1
               : 0;
}

struct SessionManager {
    const char* Service;
    const char* Path;
    const char* Interface;
    const char* Method;
    QVariantList Args;
};

// The desktop's session manager, where one runs: its answer, or nullopt where
// none does.
std::optional<int32_t> LogOffThroughSessionManager() {
    Bus session(QDBusConnection::SessionBus);
    if (!session.Connected()) return std::nullopt;
    const SessionManager managers[] = {
        {"org.gnome.SessionManager",
         "/org/gnome/SessionManager",
         "org.gnome.SessionManager",
         "Logout",
         {QVariant::fromValue(1u)}},
        {"org.kde.Shutdown", "/Shutdown", "org.kde.Shutdown", "logout", {}},
        {"org.kde.ksmserver", "/KSMServer", "org.kde.KSMServerInterface", "logout", {0, 0, 0}},
        {"org.xfce.SessionManager",
         "/org/xfce/SessionManager",
         "org.xfce.Session.Manager",
         "Logout",
         {false, true}},
        {"org.mate.SessionManager",
         "/org/mate/SessionManager",
         "org.mate.SessionManager",
         "Logout",
         {QVariant::fromValue(1u)}},
        {"org.cinnamon.SessionManager",
         "/org/cinnamon/SessionManager",
         "org.cinnamon.SessionManager",
         "Logout",
         {QVariant::fromValue(1u)}},
        {"org.lxqt.session", "/LXQtSessionManager", "org.lxqt.session", "logout", {}},
    };
    for (const auto& m : managers) {
        if (!session.HasOwner(QString::fromLatin1(m.Service))) continue;
        return Ok(session.Call(QString::fromLatin1(m.Service), QString::fromLatin1(m.Path),
                               QString::fromLatin1(m.Interface), QString::fromLatin1(m.Method),
                               m.Args))
                   ? 1
                   : 0;
    }
    return std::nullopt;
}

// The login manager ends this process's session.
int32_t TerminateLoginSession() {
    Bus bus(QDBusConnection::SystemBus);
    if (!bus.Connected()) return 0;
    const QString manager = QStringLiteral("org.freedesktop.login1.Manager");
    const QString root = QStringLiteral("/org/freedesktop/login1");
    QDBusMessage found = bus.Call(kLogin1, root, manager, QStringLiteral("GetSessionByPID"),
                                  {QVariant::fromValue(static_cast<uint32_t>(getpid()))});
    if (!Ok(found)) {
        const QString id = qEnvironmentVariable("XDG_SESSION_ID");
        if (id.isEmpty()) return 0;
        found = bus.Call(kLogin1, root, manager, QStringLiteral("GetSession"), {id});
        if (!Ok(found)) return 0;
    }
    if (found.arguments().isEmpty()) return 0;
    const QString session = found.arguments().first().value<QDBusObjectPath>().path();
    if (session.isEmpty()) return 0;
    return Ok(bus.Call(kLogin1, session, QStringLiteral("org.freedesktop.login1.Session"),
                       QStringLiteral("Terminate")))
               ? 1
               : 0;
}

// Log-off without the desktop's own confirmation: the request is the
// user's already.
int32_t LogOff() {
    if (const std::optional<int32_t> r = LogOffThroughSessionManager()) return *r;
    return TerminateLoginSession();
}

}  // namespace

int32_t RequestSessionEnd(int32_t flags) {
    // Force changes how the session ends, not what is asked.
    switch (flags & ~ewx::Force) {
        case ewx::Logoff:
            return LogOff();
        case ewx::Shutdown:
        case ewx::PowerOff:
        case ewx::Shutdown | ewx::PowerOff:
            return Logind(QStringLiteral("PowerOff"));
        case ewx::Reboot:
            return Logind(QStringLiteral("Reboot"));
        default:
            return 0;
    }
}

}  // namespace platform::qt

namespace platform {

int32_t QtBackend::ExitWindows(int32_t flags) { return qt::RequestSessionEnd(flags); }

}  // namespace platform
