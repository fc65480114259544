// Pictures of the timer's three windows for the README: the real program on
// the Qt backend, clicked through by the tour; each window's widgets with a
// plain title bar drawn above them carrying its caption.
//
//     qt_screenshots OUTPUT_FOLDER
#include <stdlib.h>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPalette>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <map>

#include "platform/system.h"
#include "timer/main_window/frm_main.h"
#include "timer_tour.h"

namespace {

QImage Framed(QWidget* window) {
    QImage inside = qt_test::Screenshot(window);
    const qreal scale = inside.devicePixelRatio();
    inside.setDevicePixelRatio(1);  // device pixels, as the screen shows them
    const int border = qRound(3 * scale), caption = qRound(20 * scale);
    QImage out(inside.width() + 2 * border, inside.height() + caption + 2 * border,
               QImage::Format_RGB32);
    const QPalette pal = QApplication::palette();
    out.fill(pal.color(QPalette::Button));
    QPainter p(&out);
    p.setPen(pal.color(QPalette::Dark));
    p.drawRect(out.rect().adjusted(0, 0, -1, -1));
    p.fillRect(QRect(border, border, inside.width(), caption - 1), pal.color(QPalette::Highlight));
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * scale);
    p.setFont(font);
    p.setPen(pal.color(QPalette::HighlightedText));
    p.drawText(QRect(border + 4, border, inside.width() - 8, caption - 1),
               Qt::AlignVCenter | Qt::AlignLeft, window->windowTitle());
    p.drawImage(border, border + caption, inside);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qt_screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(out);
    // A fresh program folder: the defaults, no settings file of a real run.
    QTemporaryDir folder;
    platform::SetProgramFolderOverride(folder.path().toStdU16String());
    platform::QtBackend backend;
    platform::InstallBackend(&backend);
    int saved = 0;
    std::string failure;
    {
        timer::FrmMain frm;
        failure = qt_test::RunTimerTour(backend, frm, [&](const qt_test::TourStop& s) {
            static const std::map<std::string, QString> files = {
                {"main", "main-window.png"},
                {"countdown", "countdown-window.png"},
                {"about", "version-window.png"}};
            auto it = files.find(s.Name);
            if (it == files.end() || !s.Window) return;
            if (Framed(s.Window).save(QDir(out).filePath(it->second))) ++saved;
        });
    }
    platform::InstallBackend(nullptr);
    if (!failure.empty()) std::fprintf(stderr, "screenshots: %s\n", failure.c_str());
    std::printf("%d screenshots in %s\n", saved, qPrintable(out));
    return failure.empty() && saved == 3 ? 0 : 1;
}
