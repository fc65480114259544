// The real program on a desktop: a private X server with a real window
// manager (tests/qt/under-xvfb --wm), a private bus with the fake login
// manager, and the user doing something else while its windows come and go.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTime>

#include "platform/codepage.h"
#include "platform/qt_seams.h"
#include "private_bus.h"
#include "x11_test_support.h"

#ifdef YT_PROGRAM
namespace {

using qt_test::ManagedWindowsOf;
using qt_test::Title;
using qt_test::WmState;

constexpr uint32_t kIconic = 3;
constexpr uint32_t kNormal = 1;

class DesktopProgram : public qt_test::PrivateBus {
  protected:
    void SetUp() override {
        PrivateBus::SetUp();
        folder_ = QDir(qt_test::RunFolder()).filePath("desktop");
        QDir(folder_).removeRecursively();
        QDir().mkpath(folder_);
        QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        program_ = QDir(folder_).filePath("yudetama-timer");
        ASSERT_TRUE(QFile::copy(YT_PROGRAM, program_));
    }
    void TearDown() override {
        if (run_.state() != QProcess::NotRunning) {
            run_.kill();  // by its pid
            run_.waitForFinished(5000);
        }
        PrivateBus::TearDown();
    }

    // A sleep watch started at launch, two minutes ahead, whose notice (two
    // minutes before) is due at once; or, without `notice`, none.
    void WriteSleepWatchWithNoticeDue(bool notice = true) {
        if (QTime::currentTime().second() >= 50)  // not across a minute while starting
            qt_test::PumpUntil([] { return QTime::currentTime().second() < 50; }, 11000);
        const QTime target = QTime::currentTime().addSecs(120);
        target_ = target.toString("HH:mm");
        const QString text = QStringLiteral(
                                 "Ohayo-  : False\r\nOyasumi-: True\r\nTimeH(1): %1\r\n"
                                 "Timem(1): %2\r\nStart   : 1\r\nWave    : 0\r\n"
                                 "WaveFile: %3\r\nTimeChk : %4\r\nChkCount: 2\r\n")
                                 .arg(target.hour())
                                 .arg(target.minute())
                                 .arg(QDir(folder_).filePath("none.wav"))
                                 .arg(notice ? 1 : 0);
        QFile ini(QDir(folder_).filePath("Yudetama Timer.Ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        const std::string bytes = platform::ToAnsi(platform::qt::FromQ(text));
        ini.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    void Start() {
        ASSERT_TRUE(OnPrivateBus());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", folder_);
        env.insert("QT_QPA_PLATFORM", "xcb");
        run_.setProcessEnvironment(env);
        run_.setProcessChannelMode(QProcess::ForwardedChannels);
        qt_test::StartProgram(run_, program_);
        ASSERT_TRUE(run_.waitForStarted(5000));
    }

    // The program's managed window whose title starts with `title`, or 0.
    xcb_window_t Window(const QString& title) const {
        for (xcb_window_t w : ManagedWindowsOf(run_.processId()))
            if (Title(w).startsWith(title)) return w;
        return 0;
    }
    xcb_window_t CountdownShown() const {
        const xcb_window_t w = Window(QStringLiteral("カウントダウン開始！"));
        return w && WmState(w) == kNormal ? w : 0;
    }

    static void SetWmState(xcb_window_t window, uint32_t state) {
        const uint32_t value[] = {state, 0};
        const xcb_atom_t type = qt_test::Atom("WM_STATE");
        xcb_change_property(qt_test::XConnection(), XCB_PROP_MODE_REPLACE, window, type, type, 32,
                            2, value);
        xcb_flush(qt_test::XConnection());
    }

    QString folder_, program_, target_;
    QProcess run_;
};

// The user types on in another program while the countdown window comes up:
// not one key reaches the countdown window (a space would press
// "すぐに終了", and a "y" answer its question).
TEST_F(DesktopProgram, TypingElsewhereWhileTheCountdownWindowAppearsPowersNothingOff) {
    NEEDS_WINDOW_MANAGER("any");
    StartFake();
    WriteSleepWatchWithNoticeDue();
    QLineEdit elsewhere;
    elsewhere.setWindowTitle("elsewhere");
    elsewhere.show();
    elsewhere.activateWindow();
    const auto editor = static_cast<xcb_window_t>(elsewhere.winId());
    ASSERT_TRUE(qt_test::PumpUntil(
        [&] { return elsewhere.hasFocus() && qt_test::ActiveWindow() == editor; }));

    QString typed;
    for (int i = 0; i < 5; ++i) typed += "see you yes ";
    QProcess typist;  // keys as the X server gets them from a keyboard
    typist.start("xdotool", {"type", "--delay", "100", typed});
    ASSERT_TRUE(typist.waitForStarted(5000)) << "xdotool is missing";
    Start();
    EXPECT_TRUE(qt_test::PumpUntil([&] { return CountdownShown() != 0; }, 20000));
    EXPECT_TRUE(qt_test::PumpUntil([&] { return typist.state() == QProcess::NotRunning; }, 20000));
    qt_test::PumpUntil([] { return false; }, 500);  // the last keys, and any answer to them

    EXPECT_FALSE(Calls().contains("PowerOff b True")) << Calls().join('\n').toStdString();
    EXPECT_EQ(elsewhere.text().toStdString(), typed.toStdString())
        << "every key reached the program the user typed in";
    EXPECT_EQ(qt_test::ActiveWindow(), editor);
    EXPECT_NE(CountdownShown(), 0u) << "the count goes on";
}

// The notice opens as the watch starts: the watching window stays minimised
// and keeps its caption, so that the watch goes on and a later "やめる" is
// handled.
TEST_F(DesktopProgram, TheWatchingWindowStaysMinimisedAsTheNoticeOpens) {
    NEEDS_WINDOW_MANAGER("any");
    StartFake();
    WriteSleepWatchWithNoticeDue();
    Start();
    const QString caption = QStringLiteral("おやすみ - ") + target_;
    ASSERT_TRUE(qt_test::PumpUntil([&] { return CountdownShown() != 0; }, 20000));
    // As metacity does when it takes over a window that starts minimised
    // (here, as the countdown window maps too): "normal" for a moment, then
    // "iconic". Whether the program hears the first depends on timing; here
    // it does.
    const xcb_window_t main = Window(QStringLiteral("おやすみ"));
    ASSERT_NE(main, 0u);
    for (uint32_t state : {kNormal, kIconic}) {
        SetWmState(main, state);
        qt_test::PumpUntil([] { return false; }, 100);
    }
    QElapsedTimer watched;
    watched.start();
    while (watched.elapsed() < 2000) {
        ASSERT_EQ(WmState(main), kIconic) << Title(main).toStdString() << " " << watched.elapsed();
        ASSERT_EQ(Title(main).toStdString(), caption.toStdString());
        qt_test::PumpUntil([] { return false; }, 50);
    }
}

// The user brings the watching window back as a taskbar does (asking the
// window manager to activate it): that is a restore, and the watch ends.
TEST_F(DesktopProgram, RestoringTheWatchingWindowThroughTheWindowManagerSuspendsTheWatch) {
    NEEDS_WINDOW_MANAGER("any");
    StartFake();
    WriteSleepWatchWithNoticeDue(false);
    Start();
    xcb_window_t main = 0;
    ASSERT_TRUE(qt_test::PumpUntil(
        [&] {
            main = Window(QStringLiteral("おやすみ"));
            return main && WmState(main) == kIconic;
        },
        20000));
    qt_test::PumpUntil([] { return false; }, 300);  // the watch waits
    QProcess::execute("xdotool", {"windowactivate", QString::number(main)});
    EXPECT_TRUE(qt_test::PumpUntil(
        [&] {
            return WmState(main) == kNormal &&
                   Title(main) == QStringLiteral("おやすみ - ") + target_ + " - 中断中";
        },
        10000))
        << Title(main).toStdString() << " " << WmState(main);
}

}  // namespace
#endif
