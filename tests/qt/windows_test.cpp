// The timer's own windows on the Qt backend as a user meets them: opened
// again, closed through the frame, and what the window manager is told.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "gentoolcmd/gentoolcmd.h"
#include "platform/pump.h"
#include "platform/qt_seams.h"
#include "qt_test_support.h"
#include "timer/countdown_window/frm_time_msg.h"
#include "timer/main_window/frm_main.h"
#include "timer/version_window/frm_about.h"
#include "timer_tour.h"
#include "x11_test_support.h"

namespace {

using namespace platform;
using qt_test::Atom;
using qt_test::AtomName;
using qt_test::Property;
using qt_test::QtTest;
using qt_test::XConnection;

class WindowsTest : public QtTest {};

// ---------------------------------------------------------------------------
// The window manager's side of the windows (under tests/qt/under-xvfb --wm).
// ---------------------------------------------------------------------------

// What the window manager lets the user do with the window, without the
// "_NET_WM_ACTION_" prefix; empty until it has looked at the window.
std::set<std::string> AllowedActions(QWidget* window) {
    std::set<std::string> actions;
    for (uint32_t a :
         Property(static_cast<xcb_window_t>(window->winId()), "_NET_WM_ALLOWED_ACTIONS"))
        actions.insert(AtomName(a).substr(std::string("_NET_WM_ACTION_").size()));
    return actions;
}

// What the window manager sends when the user clicks a window's close box.
void SendCloseRequest(QWidget* window) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = static_cast<xcb_window_t>(window->winId());
    e.type = Atom("WM_PROTOCOLS");
    e.data.data32[0] = Atom("WM_DELETE_WINDOW");
    e.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(XConnection(), 0, e.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(XConnection());
}

// metacity, like GNOME's and KDE's managers, honours what each window asks
// for: the main window can be moved and closed, the countdown and version
// windows only moved.
TEST_F(WindowsTest, WindowManagerOffersOnlyWhatEachWindowHas) {
    NEEDS_WINDOW_MANAGER("Metacity");
    timer::FrmMain frm;
    frm.Show();
    frm.TimeMsg().Show();
    // The manager may publish the actions before it has read the window's
    // hints: they count once they stay the same for a while.
    auto offered = [&](QWidget* w) {
        std::set<std::string> got;
        QElapsedTimer same;
        qt_test::PumpUntil([&] {
            std::set<std::string> now = AllowedActions(w);
            if (now.empty() || now != got) {
                got = std::move(now);
                same.start();
                return false;
            }
            return same.elapsed() >= 300;
        });
        return got;
    };
    // Of the actions that change or end a window, those it has.
    auto framed = [](const std::set<std::string>& got) {
        std::set<std::string> of;
        for (const char* a : {"MOVE", "CLOSE", "MINIMIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT",
                              "RESIZE", "FULLSCREEN"})
            if (got.count(a)) of.insert(a);
        return of;
    };
    EXPECT_EQ(framed(offered(Native(frm))), (std::set<std::string>{"MOVE", "CLOSE"}));
    EXPECT_EQ(framed(offered(Native(frm.TimeMsg()))), std::set<std::string>{"MOVE"});
    std::set<std::string> about;
    qt_test::OnNextModal([&](QWidget* dialog) {
        about = offered(dialog);
        QTest::mouseClick(Native(frm.About().CmdEnd), Qt::LeftButton);
    });
    frm.MnuVersion_Click();
    EXPECT_EQ(framed(about), std::set<std::string>{"MOVE"});
}

// A second copy asks the running one through its claim and ends; the
// running copy's window asks for attention, without being raised or
// restored (a restore would suspend its watch).
TEST_F(WindowsTest, ASecondCopyMakesTheRunningWindowAskForAttention) {
    NEEDS_WINDOW_MANAGER("any");
    timer::FrmMain frm;
    frm.Show();
    // Another window has the focus and covers it (a manager marks no window
    // that is in full view), as while the timer watches.
    ASSERT_TRUE(qt_test::PumpUntil([&] { return Native(frm)->isVisible(); }));
    QWidget other;
    other.setGeometry(Native(frm)->frameGeometry().adjusted(-20, -20, 20, 20));
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // metacity may still hand the focus to the timer and back for a moment.
    ASSERT_TRUE(qt_test::PumpUntilSteady(
        [&] { return other.isActiveWindow() && !Native(frm)->isActiveWindow(); }));
    ASSERT_TRUE(AcquireSingleInstance(u"YtAttention"));
    // What the second copy does: it finds the claim held, by connecting.
    const std::string name =
        "YtAttention-" + std::to_string(getuid()) +
        (getenv("YT_QT_TEST_CLAIM_SUFFIX") ? getenv("YT_QT_TEST_CLAIM_SUFFIX") : "");
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path + 1, name.data(), std::min(name.size(), sizeof a.sun_path - 2));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&a),
                      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())),
              0);
    close(fd);
    auto urgent = [&] {
        const auto hints = Property(static_cast<xcb_window_t>(Native(frm)->winId()), "WM_HINTS");
        return !hints.empty() && (hints[0] & (1u << 8));
    };
    EXPECT_TRUE(qt_test::PumpUntil(urgent)) << "the window asks for attention: the urgency hint";
    EXPECT_TRUE(other.isActiveWindow()) << "and takes nothing from the one in use";
    EXPECT_EQ(frm.WindowState(), WinState::Normal);
    Native(frm)->activateWindow();
    EXPECT_TRUE(qt_test::PumpUntil([&] { return !urgent(); }))
        << "once used again, it is not urgent";
}

// Where a manager offers a close box anyway (openbox ignores the hints), a
// close request on the countdown window changes nothing: the count runs to
// its end and no cancel reaches the watch.
TEST_F(WindowsTest, CloseRequestOnTheCountdownWindowNeitherCancelsNorEnds) {
    NEEDS_WINDOW_MANAGER("any");
    timer::FrmMain frm;
    timer::FrmTimeMsg& msg = frm.TimeMsg();
    const int32_t now = gentoolcmd::TimeToTimer(platform::TimeText());
    const std::u16string end = gentoolcmd::TimerToTime((now + 3) % 86400);
    int requests = 0;
    QTimer ask;
    QObject::connect(&ask, &QTimer::timeout, [&] {
        if (QWidget* w = Native(msg); w && w->isVisible() && requests < 3) {
            SendCloseRequest(w);
            ++requests;
        }
    });
    ask.start(300);
    msg.ShutDownCount(end);
    ask.stop();
    EXPECT_GE(requests, 3);
    EXPECT_FALSE(msg.CountDownCancelFlag);
    EXPECT_FALSE(frm.ShutDownCancelFlag);
    EXPECT_TRUE(msg.Loaded() && msg.Visible());
    EXPECT_TRUE(Native(msg)->isVisible());
    EXPECT_FALSE(platform::ProgramEnded());
}

// The countdown window comes up without the keyboard; once the user makes
// it active, a key press goes to "やめる", never to "すぐに終了".
TEST_F(WindowsTest, CountdownWindowLeavesTheKeyboardAndStartsItOnCancel) {
    QLineEdit elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(qt_test::PumpUntil([&] { return elsewhere.hasFocus(); }));
    timer::FrmMain frm;
    timer::FrmTimeMsg& msg = frm.TimeMsg();
    msg.Show();
    QWidget* window = Native(msg);
    ASSERT_TRUE(qt_test::PumpUntil([&] { return window->isVisible(); }));
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    if (XConnection()) {                                // offscreen activates every window it shows
        qt_test::PumpUntil([] { return false; }, 300);  // a window manager's answer
        EXPECT_TRUE(elsewhere.hasFocus());
        EXPECT_EQ(QApplication::activeWindow(), &elsewhere);
    }

    window->activateWindow();  // as the window manager does on a click
    ASSERT_TRUE(qt_test::PumpUntil([&] { return QApplication::activeWindow() == window; }));
    EXPECT_EQ(QApplication::focusWidget(), Native(msg.CmdCancel));
}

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
