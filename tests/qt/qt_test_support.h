// Helpers of the Qt backend's tests: a backend per test, pumping until a
// condition holds, answering the next modal dialog.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "platform/pump.h"
#include "platform/qt_backend.h"

namespace qt_test {

// The private folder of this test run (XDG_RUNTIME_DIR, 0700).
QString RunFolder();

class QtTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    QWidget* Native(const platform::Control& c) const { return backend_->NativeWidget(c); }
    std::unique_ptr<platform::QtBackend> backend_;
};

// Processes Qt events and the layer's queue until `done` holds or the time
// runs out; false on time-out.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// As PumpUntil, until `state` has held for `steadyMs` on end: a window
// manager's focus changes can reach a window for a while after the one
// asked for has come.
bool PumpUntilSteady(const std::function<bool()>& state, int steadyMs = 300, int timeoutMs = 5000);

// Once the next modal dialog is up (within the time-out), calls `answer`
// with it; the dialog must then be closed by `answer`.
void OnNextModal(std::function<void(QWidget*)> answer, int timeoutMs = 5000);

// Whether some process holds this abstract socket name (the program's claim
// to be the one running).
bool AbstractNameHeld(const QString& name);

// Starts the real program, where it can in a network namespace of its own:
// then its claim of the one instance is its own too, whatever timer runs on
// this machine (unshare runs the program in its own process).
void StartProgram(QProcess& process, const QString& program);

// Pixels of `image` inside `rect` that differ from `background`.
int InkPixels(const QImage& image, const QRect& rect, QRgb background);

}  // namespace qt_test

// The second processes some tests start: main() runs one of them instead of
// the tests when the test's variable is set.
int HeldInstanceChild();  // single-instance test's second process
int SoundChild();         // sound test's second process
int ExitRowChild();       // the Windows-functions row's program (power test)
