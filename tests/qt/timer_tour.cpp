/*
 * Plays a list of steps against the running program: a timer ticking every 20 ms inside the
 * program's own event loop runs a step's Act once its Ready holds, then moves to the next. The
 * steps look at the windows and work them through the lambdas in tour::Hands, which also pass each
 * stop to the caller. A step that takes too long sets a failure text, after which the ticks only
 * close dialogs and end the program.
 */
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
#include "timer_tour_steps.h"

namespace qt_test {
namespace {

using platform::Form;

using tour::Step;

QWidget* Shown(platform::QtBackend& b, const char16_t* formName) {
    Form* f = platform::FindForm(formName);
    QWidget* w = f ? b.NativeWidget(*f) : nullptr;
    return w && w->isVisible() ? w : nullptr;
}

void Click(platform::QtBackend& b, const platform::Control& c) {
    QWidget* w = b.NativeWidget(c);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

}  // namespace

// grab() renders the widget itself, so windows lying over it leave no trace in the picture.
QImage Screenshot(QWidget* window) {
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

std::string RunTimerTour(platform::QtBackend& b, timer::FrmMain& frm,
                         const std::function<void(const TourStop&)>& atStop, int stepTimeoutMs) {
    // Set by the trace when the countdown window's PicTime gets its text, and never cleared again
    // during the tour.
    bool countdownDrawn = false;
    b.SetTrace([&](std::string_view event, std::u16string_view subject, std::u16string_view) {
        if (event == "text" && subject == u"FrmTimeMsg.PicTime") countdownDrawn = true;
    });
    auto mainWindow = [&] { return b.NativeWidget(frm); };
    auto box = [](const std::u16string& text) -> QMessageBox* {
        auto* m = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return m && m->isVisible() && m->text() == QString::fromStdU16String(text) ? m : nullptr;
    };
    tour::Hands hands;
    hands.Shown = [&](const char16_t* form) { return Shown(b, form) != nullptr; };
    hands.MainMinimised = [&] { return mainWindow()->isMinimized(); };
    hands.ShowsChosen = [&](const platform::Control& c) {
        auto* button = qobject_cast<QAbstractButton*>(b.NativeWidget(c));
        return button && button->isChecked();
    };
    hands.Click = [&](const platform::Control& c) { Click(b, c); };
    hands.CountDrawn = [&] { return countdownDrawn; };
    hands.BoxShown = [&](const std::u16string& text) { return box(text) != nullptr; };
    // Return presses the dialog's default button. The box must be up, so BoxShown has to hold
    // before this is called.
    hands.ConfirmBox = [&](const std::u16string& text) {
        QTest::keyClick(box(text), Qt::Key_Return);
    };
    hands.NoDialog = [] { return !QApplication::activeModalWidget(); };
    hands.OpenVersionWindow = [&] {
        for (QAction* a : mainWindow()->findChildren<QAction*>())
            if (a->text() == QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&V)")) a->trigger();
    };
    hands.Stop = [&](const char* name, const char16_t* form) {
        Form* f = platform::FindForm(form);
        atStop(TourStop{name, f, f ? b.NativeWidget(*f) : nullptr});
    };
    const std::vector<Step> steps = tour::TimerTourSteps(frm, hands);

    size_t next = 0;
    std::string failure;
    // Nominal time spent on the current step: at 20 ms a tick and a limit of 10000, tick 500 still
    // passes and tick 501 fails.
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
    // The trace refers to a local of this function, so it is taken off before returning.
    b.SetTrace({});
    // The program may end early with no timeout; steps left over turn that into a failure too.
    if (failure.empty() && next < steps.size()) failure = "ended before: " + steps[next].What;
    return failure;
}

}  // namespace qt_test
