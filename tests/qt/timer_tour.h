// A scripted walk through the real timer on the Qt backend, as a user would
// click it: the main window, a countdown watch with its countdown window,
// "やめる", the version window, and quitting. Tests check each stop; the
// screenshot tool saves pictures of the windows.
#pragma once

#include <QImage>
#include <functional>
#include <string>

#include "platform/qt_backend.h"

namespace timer {
class FrmMain;
}

namespace qt_test {

struct TourStop {
    std::string Name;  // "main", "watching", "countdown", "suspended", "about"
    platform::Form* Form = nullptr;
    QWidget* Window = nullptr;
};

// Runs the program (FrmMain::Start inside platform::Run) and calls `atStop`
// at each stop. Returns an empty text, or what went wrong; a stop that does
// not come within `stepTimeoutMs` ends the program.
std::string RunTimerTour(platform::QtBackend& backend, timer::FrmMain& frm,
                         const std::function<void(const TourStop&)>& atStop,
                         int stepTimeoutMs = 10000);

// The window as it looks on screen (its widgets, without the frame).
QImage Screenshot(QWidget* window);

}  // namespace qt_test
