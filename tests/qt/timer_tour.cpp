#include "timer_tour.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

#include "platform/pump.h"
#include "timer/main_window/frm_main.h"

namespace qt_test {
namespace {

using platform::Form;

struct Step {
    std::string What;
    std::function<bool()> Ready;
    std::function<void()> Act;
};

QWidget* Shown(platform::QtBackend& b, const char16_t* formName) {
    Form* f = platform::FindForm(formName);
    QWidget* w = f ? b.NativeWidget(*f) : nullptr;
    return w && w->isVisible() ? w : nullptr;
}

void Click(platform::QtBackend& b, platform::Control& c) {
    QWidget* w = b.NativeWidget(c);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

}  // namespace

QImage Screenshot(QWidget* window) {
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

std::string RunTimerTour(platform::QtBackend& b, timer::FrmMain& frm,
                         const std::function<void(const TourStop&)>& atStop, int stepTimeoutMs) {
    bool countdownDrawn = false;
    b.SetTrace([&](std::string_view event, std::u16string_view subject, std::u16string_view) {
        if (event == "text" && subject == u"FrmTimeMsg.PicTime") countdownDrawn = true;
    });
    auto stop = [&](const char* name, const char16_t* form) {
        Form* f = platform::FindForm(form);
        atStop(TourStop{name, f, f ? b.NativeWidget(*f) : nullptr});
    };
    auto box = [](const QString& text) -> QMessageBox* {
        auto* m = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return m && m->isVisible() && m->text() == text ? m : nullptr;
    };
    auto mainWindow = [&] { return b.NativeWidget(frm); };
    const std::vector<Step> steps = {
        {"the main window opens",
         [&] { return Shown(b, u"FrmMain") && !mainWindow()->isMinimized(); },
         [&] {
             stop("main", u"FrmMain");
             Click(b, frm.OptMode(2));
         }},
        {"the countdown mode is selected", [&] { return frm.OptMode(2).Value(); },
         [&] { Click(b, frm.CmdStart); }},
        {"the start button minimises the window", [&] { return mainWindow()->isMinimized(); },
         [&] { stop("watching", u"FrmMain"); }},
        {"the countdown window counts", [&] { return Shown(b, u"FrmTimeMsg") && countdownDrawn; },
         [&] {
             stop("countdown", u"FrmTimeMsg");
             Click(b,
                   platform::FindForm(u"FrmTimeMsg")->Get<platform::CommandButton>(u"CmdCancel"));
         }},
        {"the cancel message", [&] { return box("カウントダウンは中止されました。") != nullptr; },
         [&] { QTest::keyClick(box("カウントダウンは中止されました。"), Qt::Key_Return); }},
        {"the main window is back",
         [&] {
             return Shown(b, u"FrmMain") && !mainWindow()->isMinimized() &&
                    !QApplication::activeModalWidget();
         },
         [&] {
             stop("suspended", u"FrmMain");
             for (QAction* a : mainWindow()->findChildren<QAction*>())
                 if (a->text() == QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&V)")) a->trigger();
         }},
        {"the version window opens", [&] { return Shown(b, u"FrmAbout") != nullptr; },
         [&] {
             stop("about", u"FrmAbout");
             Click(b, platform::FindForm(u"FrmAbout")->Get<platform::CommandButton>(u"CmdEnd"));
         }},
        // Hidden is not enough: input is refused until its modal show has returned.
        {"the version window closes",
         [&] { return !Shown(b, u"FrmAbout") && !platform::ModalForm(); },
         [&] { Click(b, frm.CmdEnd); }},
    };

    size_t next = 0;
    std::string failure;
    int waited = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!failure.empty()) {
            // Unwind: close whatever modal dialog holds the program, then end it.
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
            platform::PostInput([] { platform::End(); });
            return;
        }
        if (next >= steps.size()) {
            // The quit button was the last step: the program must end now.
            if ((waited += tick.interval()) > stepTimeoutMs) failure = "the program did not end";
            return;
        }
        if (steps[next].Ready()) {
            waited = 0;
            steps[next++].Act();
        } else if ((waited += tick.interval()) > stepTimeoutMs) {
            failure = "timed out waiting for: " + steps[next].What;
        }
    });
    tick.start(20);
    platform::Run([&] { frm.Form_Initialize(); });
    tick.stop();
    b.SetTrace({});
    if (failure.empty() && next < steps.size()) failure = "ended before: " + steps[next].What;
    return failure;
}

}  // namespace qt_test
