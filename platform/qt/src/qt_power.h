// Keeping the computer awake while the program times something, and hearing
// of resumes and clock changes, on a Linux desktop:
//
// - systemd-logind (system bus): an "idle" block inhibitor, and a "sleep"
//   delay inhibitor so that a suspend is announced (PrepareForSleep) but
//   never held up; both are file descriptors, closed to release them, and the
//   kernel closes them when the process dies.
// - the desktop's power manager (session bus), which decides idle suspend on
//   GNOME, KDE Plasma and Xfce: org.freedesktop.PowerManagement.Inhibit where
//   it runs (Plasma, Xfce), else the portal's Inhibit, else GNOME's session
//   manager, asking for "idle" only, as a "suspend" inhibitor would hold up
//   the user's own suspend on GNOME. Each dies with the bus connection.
// - a timer file on CLOCK_REALTIME with TFD_TIMER_CANCEL_ON_SET, which the
//   kernel wakes when the clock is set (and on resume).
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace platform::qt {

class Power : public QObject {
    Q_OBJECT

  public:
    Power();
    ~Power() override;
    void KeepAwake(bool on);

  private slots:
    void PrepareForSleep(bool start);

  private:
    void Connect();
    void TakeLogind(const QString& what, const QString& mode, int& fd);
    // What the desktop handed out: a cookie, or a portal request's path.
    struct Inhibitor {
        enum { None, PowerManagement, Portal, Gnome } Kind = None;
        uint32_t Cookie = 0;
        QString Handle;
    };
    void TakeDesktop();
    void Release(const Inhibitor& held);
    void ArmClockFile();
    void ClockFileReadable();

    bool wanted_ = false;
    // Replies to a request made before the last release are let go at once.
    uint64_t generation_ = 0;
    std::optional<QDBusConnection> system_, session_;
    int idleFd_ = -1, sleepFd_ = -1;
    bool suspending_ = false;  // between the suspend's start and the resume
    Inhibitor desktop_;
    int clockFd_ = -1;
    std::unique_ptr<QSocketNotifier> clockNotifier_;
};

}  // namespace platform::qt
