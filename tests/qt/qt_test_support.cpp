/*
 * Gives each test a Qt backend of its own and ways to wait that keep the program running
 * meanwhile. PumpUntil turns Qt's event loop and the platform layer's queue by hand, and
 * PumpUntilSteady runs on top of it. OnNextModal works from a timer instead, so it can answer a
 * dialog whose own event loop holds the test up.
 */
#include "qt_test_support.h"

#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

namespace qt_test {

void QtTest::SetUp() {
    backend_ = std::make_unique<platform::QtBackend>();
    platform::InstallBackend(backend_.get());
}

void QtTest::TearDown() {
    // Uninstalled before it is destroyed, so that the layer is not left pointing at a dead
    // backend.
    platform::InstallBackend(nullptr);
    backend_.reset();
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (platform::CurrentBackend() && !platform::ProgramEnded()) platform::DoEvents();
    }
    return true;
}

bool PumpUntilSteady(const std::function<bool()>& state, int steadyMs, int timeoutMs) {
    QElapsedTimer held;
    return PumpUntil(
        [&] {
            // One false poll starts the count again: after 200 ms true and a lapse, the full 300
            // ms is needed anew.
            if (!state())
                held.invalidate();
            else if (!held.isValid())
                held.start();
            return held.isValid() && held.elapsed() >= steadyMs;
        },
        timeoutMs);
}

void OnNextModal(std::function<void(QWidget*)> answer, int timeoutMs) {
    auto* poll = new QTimer;
    auto left = std::make_shared<int>(timeoutMs / 10);
    QObject::connect(poll, &QTimer::timeout, [poll, left, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            // Stopped before the answer runs, since an event loop inside it would fire the timer
            // again.
            poll->stop();
            poll->deleteLater();
            answer(modal);
        } else if (--*left <= 0) {
            poll->stop();
            poll->deleteLater();
            ADD_FAILURE() << "no modal dialog came up";
        }
    });
    poll->start(10);
}

bool AbstractNameHeld(const QString& name) {
    QFile table("/proc/net/unix");
    if (!table.open(QIODevice::ReadOnly)) return false;
    // The table shows an abstract name's leading null byte as @; the space before it keeps longer
    // names from matching.
    for (const QByteArray& line : table.readAll().split('\n'))
        if (line.endsWith(" @" + name.toUtf8())) return true;
    return false;
}

void StartProgram(QProcess& process, const QString& program) {
    static const bool ownNetwork =
        getuid() == 0 && QProcess::execute("unshare", {"-n", "true"}) == 0;
    if (ownNetwork)
        process.start("unshare", {"-n", program});
    else
        process.start(program, {});
}

int InkPixels(const QImage& image, const QRect& rect, QRgb background) {
    int n = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF)) ++n;
    return n;
}

}  // namespace qt_test
