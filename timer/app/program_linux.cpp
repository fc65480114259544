#include "timer/app/program_linux.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "platform/pump.h"
#include "platform/qt_backend.h"
#include "timer/main_window/program_top.h"

namespace timer::app {

int RunProgram(int argc, char** argv, const std::function<void(platform::QtBackend&)>& configure) {
    // On Wayland a client is never told that it was minimised or restored,
    // and the watch depends on both: prefer X (XWayland) where there is one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // The windows are small: a frame is a few kilobytes, cheaper sent over
    // the X connection than through shared memory, which costs a round trip
    // to the server each frame.
    if (qEnvironmentVariableIsEmpty("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    // Qt's own dialog texts (the file dialog's buttons) in Japanese, when installed.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    QApplication::setApplicationName(QStringLiteral("Yudetama Timer"));
    QApplication::setDesktopFileName(QStringLiteral("yudetama-timer"));
    platform::QtBackend backend;
    if (configure) configure(backend);
    return RunProgramOn(backend);
}

}  // namespace timer::app
