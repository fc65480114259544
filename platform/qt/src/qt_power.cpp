/*
 * Holds off idle suspend through logind and at most one desktop service, and reports resumes and
 * clock changes. Turning the hold on connects to the buses and sends the inhibit requests without
 * waiting; the replies come later through the event loop and fill in the descriptors and the
 * desktop inhibitor. A generation counter ties a reply to the hold that asked for it, so an answer
 * that arrives after a release is given back. The clock watch runs beside this from construction
 * on and needs no bus.
 */
#include "qt_power.h"

#include <fcntl.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QSocketNotifier>
#include <QVariantMap>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <functional>

#include "platform/backend.h"
#include "qt_internal.h"

namespace platform::qt {
namespace {

const QString kLogin1 = QStringLiteral("org.freedesktop.login1");
const QString kLogin1Path = QStringLiteral("/org/freedesktop/login1");
const QString kLogin1Manager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kPowerManagement = QStringLiteral("org.freedesktop.PowerManagement");
const QString kPowerPath = QStringLiteral("/org/freedesktop/PowerManagement/Inhibit");
const QString kPowerInhibit = QStringLiteral("org.freedesktop.PowerManagement.Inhibit");
const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kGnome = QStringLiteral("org.gnome.SessionManager");
const QString kGnomePath = QStringLiteral("/org/gnome/SessionManager");
const QString kWho = QStringLiteral("Yudetama Timer");
const QString kWhy = QStringLiteral("タイマー動作中です");
constexpr uint32_t kInhibitIdle = 8;

// A connection of its own to the bus the environment names, or none.
std::optional<QDBusConnection> ConnectTo(const char* variable, const QString& fallback) {
    // Qt hands back the existing connection for a name already in use, so each attempt gets a
    // fresh one: yt-power-1, then yt-power-2.
    static std::atomic<int> n{0};
    QString address = qEnvironmentVariable(variable);
    if (address.isEmpty()) address = fallback;
    if (address.isEmpty()) return std::nullopt;
    const QString name = QStringLiteral("yt-power-%1").arg(++n);
    QDBusConnection c = QDBusConnection::connectToBus(address, name);
    if (c.isConnected()) return c;
    QDBusConnection::disconnectFromBus(name);
    return std::nullopt;
}

// The name is copied and our handle dropped first, because Qt closes a connection only once the
// last QDBusConnection referring to it is gone.
void Disconnect(std::optional<QDBusConnection>& c) {
    if (!c) return;
    const QString name = c->name();
    c.reset();
    QDBusConnection::disconnectFromBus(name);
}

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Waits for the bus to answer, unlike the inhibit calls. A service that could be started on demand
// but is not running counts as absent, and so does a failed query.
bool HasOwner(QDBusConnection& bus, const QString& service) {
    QDBusConnectionInterface* i = bus.interface();
    return i && i->isServiceRegistered(service).value();
}

// Calls without waiting; `done` gets the reply, unless the object is gone.
void CallAsync(QObject* owner, QDBusConnection& bus, QDBusMessage msg,
               std::function<void(const QDBusMessage&)> done) {
    // The owner as parent deletes a watcher that is still waiting. Errors and timeouts reach
    // `done` too, so callbacks must test the reply with Ok before reading argument 0.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(msg), owner);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, owner,
                     [done = std::move(done)](QDBusPendingCallWatcher* w) {
                         w->deleteLater();
                         done(w->reply());
                     });
}

QDBusMessage Method(const QString& service, const QString& path, const QString& iface,
                    const QString& method, const QVariantList& args = {}) {
    QDBusMessage m = QDBusMessage::createMethodCall(service, path, iface, method);
    m.setArguments(args);
    return m;
}

bool Ok(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
}

}  // namespace

Power::Power() {
    // Non-blocking, so a wakeup with nothing to read cannot stall the event loop. On failure
    // clockFd_ stays -1 and only the clock notices are lost.
    clockFd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (clockFd_ >= 0) {
        clockNotifier_ = std::make_unique<QSocketNotifier>(clockFd_, QSocketNotifier::Read);
        QObject::connect(clockNotifier_.get(), &QSocketNotifier::activated, this,
                         [this] { ClockFileReadable(); });
        ArmClockFile();
    }
}

// The order matters: inhibitors are given back while the buses are still connected, and the
// notifier goes before the descriptor it watches is closed.
Power::~Power() {
    KeepAwake(false);
    clockNotifier_.reset();
    CloseFd(clockFd_);
    Disconnect(system_);
    Disconnect(session_);
}

// Due in ten years: it only serves to be cancelled when the clock is set.
void Power::ArmClockFile() {
    itimerspec due{};
    // Cancel-on-set works only with an absolute time on the realtime clock, hence now plus
    // 315,360,000 seconds and not an interval.
    due.it_value.tv_sec = std::time(nullptr) + 10L * 365 * 86400;
    timerfd_settime(clockFd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &due, nullptr);
}

// A set clock makes the read fail with ECANCELED. The timer is armed again before anyone is told,
// so that a further change is caught too.
void Power::ClockFileReadable() {
    uint64_t expirations = 0;
    const ssize_t n = ::read(clockFd_, &expirations, sizeof expirations);
    if (n < 0 && errno == EAGAIN) return;
    ArmClockFile();
    if (n < 0 && errno == ECANCELED) NotifyClockChanged();
}

// Each bus is tried by itself; one that could not be reached stays empty and is tried again at the
// next turn on. The sleep signal is subscribed to only along with a new connection, so it is not
// delivered twice.
void Power::Connect() {
    if (!system_) {
        system_ = ConnectTo("DBUS_SYSTEM_BUS_ADDRESS",
                            QStringLiteral("unix:path=/var/run/dbus/system_bus_socket"));
        if (system_)
            system_->connect(kLogin1, kLogin1Path, kLogin1Manager,
                             QStringLiteral("PrepareForSleep"), this, SLOT(PrepareForSleep(bool)));
    }
    if (!session_) session_ = ConnectTo("DBUS_SESSION_BUS_ADDRESS", {});
}

void Power::KeepAwake(bool on) {
    if (on == wanted_) return;
    wanted_ = on;
    // Counts turning on and turning off alike. After on, off, on the value is 3: a late reply to
    // the first request carries 1 and is dropped, though wanted_ is true again.
    ++generation_;
    if (!on) {
        CloseFd(idleFd_);
        CloseFd(sleepFd_);
        Release(desktop_);
        desktop_ = {};
        return;
    }
    Connect();
    TakeLogind(QStringLiteral("idle"), QStringLiteral("block"), idleFd_);
    TakeLogind(QStringLiteral("sleep"), QStringLiteral("delay"), sleepFd_);
    TakeDesktop();
}

void Power::TakeLogind(const QString& what, const QString& mode, int& fd) {
    if (!system_ || fd >= 0) return;
    const uint64_t generation = generation_;
    CallAsync(this, *system_,
              Method(kLogin1, kLogin1Path, kLogin1Manager, QStringLiteral("Inhibit"),
                     {what, kWho, kWhy, mode}),
              [this, generation, &fd](const QDBusMessage& reply) {
                  if (!Ok(reply)) return;
                  // This object closes its own descriptor when destroyed, so the lock lives on
                  // only through a duplicate. That one is close-on-exec, as a child process
                  // inheriting it would keep the lock held after we closed ours.
                  const auto held = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments()[0]);
                  if (!held.isValid()) return;
                  // Ours to close; a late reply is released at once.
                  const int mine = fcntl(held.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
                  if (mine < 0) return;
                  // A delay lock granted just before a suspend began (its
                  // reply read after the signal) would hold that suspend up.
                  if (generation != generation_ || fd >= 0 || (&fd == &sleepFd_ && suspending_)) {
                      ::close(mine);
                      return;
                  }
                  // Two requests can be under way when a resume asks again before the earlier
                  // reply; the first to arrive is kept, the other closed above.
                  fd = mine;
              });
}

void Power::PrepareForSleep(bool start) {
    suspending_ = start;
    if (start) {
        // Nothing to finish first: let the suspend go on at once.
        CloseFd(sleepFd_);
        return;
    }
    // The generation stays as it is, since the idle lock and the desktop's hold last through a
    // suspend; only the delay lock was given up.
    if (wanted_) TakeLogind(QStringLiteral("sleep"), QStringLiteral("delay"), sleepFd_);
    NotifyResumed();
}

// Asks the first service found running, in the order below. If that one refuses, the next is not
// tried and desktop_ stays empty.
void Power::TakeDesktop() {
    if (!session_) return;
    const uint64_t generation = generation_;
    // Keeps what the desktop handed out, or hands it back at once when the
    // hold was released before the reply came.
    const auto keep = [this, generation](Inhibitor got) {
        if (generation == generation_) {
            desktop_ = std::move(got);
        } else {
            Release(got);
        }
    };
    if (HasOwner(*session_, kPowerManagement)) {
        CallAsync(this, *session_,
                  Method(kPowerManagement, kPowerPath, kPowerInhibit, QStringLiteral("Inhibit"),
                         {kWho, kWhy}),
                  [keep](const QDBusMessage& reply) {
                      if (Ok(reply))
                          keep({Inhibitor::PowerManagement, reply.arguments()[0].toUInt(), {}});
                  });
    } else if (HasOwner(*session_, kPortal)) {
        const QVariantMap options{{QStringLiteral("reason"), kWhy}};
        CallAsync(this, *session_,
                  Method(kPortal, kPortalPath, QStringLiteral("org.freedesktop.portal.Inhibit"),
                         QStringLiteral("Inhibit"),
                         {QString(), QVariant::fromValue(kInhibitIdle), options}),
                  [keep](const QDBusMessage& reply) {
                      // The portal answers with the path of a request object instead of a cookie;
                      // Release ends the hold by calling Close on that path.
                      if (Ok(reply))
                          keep({Inhibitor::Portal, 0,
                                qvariant_cast<QDBusObjectPath>(reply.arguments()[0]).path()});
                  });
    } else if (HasOwner(*session_, kGnome)) {
        CallAsync(this, *session_,
                  Method(kGnome, kGnomePath, kGnome, QStringLiteral("Inhibit"),
                         {kWho, QVariant::fromValue(0u), kWhy, QVariant::fromValue(kInhibitIdle)}),
                  [keep](const QDBusMessage& reply) {
                      if (Ok(reply)) keep({Inhibitor::Gnome, reply.arguments()[0].toUInt(), {}});
                  });
    }
}

// The answers are not waited for. An empty inhibitor does nothing, so KeepAwake(false) may call
// this even when no reply ever came.
void Power::Release(const Inhibitor& held) {
    if (!session_) return;
    switch (held.Kind) {
        case Inhibitor::None:
            break;
        case Inhibitor::PowerManagement:
            session_->asyncCall(Method(kPowerManagement, kPowerPath, kPowerInhibit,
                                       QStringLiteral("UnInhibit"), {held.Cookie}));
            break;
        case Inhibitor::Portal:
            session_->asyncCall(Method(kPortal, held.Handle,
                                       QStringLiteral("org.freedesktop.portal.Request"),
                                       QStringLiteral("Close")));
            break;
        case Inhibitor::Gnome:
            session_->asyncCall(
                Method(kGnome, kGnomePath, kGnome, QStringLiteral("Uninhibit"), {held.Cookie}));
            break;
    }
}

}  // namespace platform::qt

namespace platform {

void QtBackend::KeepAwake(bool on) {
    // Turning off a hold that was never taken creates nothing; the first turn on also starts the
    // clock watch.
    if (!impl_->power) {
        if (!on) return;
        impl_->power = std::make_shared<qt::Power>();
    }
    impl_->power->KeepAwake(on);
}

}  // namespace platform
