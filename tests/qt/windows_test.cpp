// The timer's own windows on the Qt backend as a user meets them: opened
// again, closed through the frame, and what the window manager is told.
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include "platform/pump.h"
#include "qt_internal.h"
#include "qt_test_support.h"
#include "timer/main_window/frm_main.h"
#include "timer/version_window/frm_about.h"
#include "timer_tour.h"

namespace {

using namespace platform;
using qt_test::QtTest;

class WindowsTest : public QtTest {};

TEST_F(WindowsTest, VersionWindowOpensAfreshEachTime) {
    timer::FrmMain frm;
    frm.SetTag(u"1.20");
    int openings = 0;
    int firstShownValue = -1;
    std::function<void(QWidget*)> answer = [&](QWidget* dialog) {
        timer::FrmAbout& about = frm.About();
        EXPECT_EQ(dialog, Native(about));
        auto* text = qobject_cast<QPlainTextEdit*>(Native(about.Text));
        ASSERT_NE(text, nullptr);
        if (++openings == 1) {
            // The user scrolls the history to its end and puts the caret there.
            text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum());
            QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
        } else {
            firstShownValue = text->verticalScrollBar()->value();
            EXPECT_EQ(text->textCursor().position(), 0);
        }
        QTest::mouseClick(Native(about.CmdEnd), Qt::LeftButton);
    };
    for (int i = 0; i < 2; ++i) {
        qt_test::OnNextModal(answer);
        frm.MnuVersion_Click();
        EXPECT_FALSE(frm.About().Loaded());
    }
    EXPECT_EQ(openings, 2);
    EXPECT_EQ(firstShownValue, 0) << "the second opening shows the history from its top";
}

TEST_F(WindowsTest, VersionWindowIsADialogToTheWindowManager) {
    timer::FrmMain frm;
    Qt::WindowType type = Qt::Widget;
    qt_test::OnNextModal([&](QWidget* dialog) {
        type = dialog->windowType();
        QTest::mouseClick(Native(frm.About().CmdEnd), Qt::LeftButton);
    });
    frm.MnuVersion_Click();
    EXPECT_EQ(type, Qt::Dialog);
}

// Check and option buttons on a frame of their own colour show
// the frame's shade, not a lighter box.
TEST_F(WindowsTest, ControlsOnAFrameShowTheFramesShade) {
    timer::FrmMain frm;
    frm.Show();
    QWidget* window = Native(frm);
    ASSERT_TRUE(qt_test::PumpUntil([&] { return window->isVisible(); }));
    const QImage shot = qt_test::Screenshot(window);
    int checked = 0;
    for (const auto& c : frm.Controls()) {
        const Control* box = c->Container();
        if (!box || box->Kind() != ControlKind::Frame || !c->Visible() ||
            (c->Kind() != ControlKind::CheckBox && c->Kind() != ControlKind::OptionButton) ||
            static_cast<const ColoredControl&>(*c).BackColor() !=
                static_cast<const ColoredControl*>(box)->BackColor())
            continue;
        QWidget* w = Native(*c);
        const QPoint inside = w->mapTo(window, QPoint(w->width() - 2, 0));
        const QPoint beside = w->mapTo(window, QPoint(-3, 0));  // on the frame, left of it
        if (!shot.rect().contains(inside)) continue;            // below the compact window
        SCOPED_TRACE(qt::ToQ(c->FullName()).toStdString());
        EXPECT_EQ(QColor(shot.pixel(inside)).name().toStdString(),
                  QColor(shot.pixel(beside)).name().toStdString());
        ++checked;
    }
    EXPECT_GT(checked, 5);
}

}  // namespace
