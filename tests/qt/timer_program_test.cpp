// The real timer on the Qt backend: its windows, a countdown watch, its
// countdown window and cancelling it, as a user clicks them; and the
// program itself as a second copy starts.
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>

#include "platform/qt_seams.h"
#include "platform/resources.h"
#include "platform/services.h"
#include "platform/system.h"
#include "qt_test_support.h"
#include "timer/main_window/frm_main.h"
#include "timer_tour.h"

namespace {

using namespace platform;
using qt_test::QtTest;

// Every visible caption with Japanese text in the window is drawn: its area
// has ink, and its font has glyphs for every character (no boxes).
void ExpectJapaneseDrawn(QWidget* window, const QImage& shot) {
    // Counts the captions really examined, so that a window in which none qualifies fails at the
    // end instead of passing unseen.
    int checked = 0;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
        const QRect whole(w->mapTo(window, QPoint(0, 0)), w->size());
        // Clipping to the picture tells how much of the widget can be seen: of a button 40 pixels
        // high, 15 left in the shot are too few, 20 are enough.
        const QRect area = whole.intersected(shot.rect());
        // Not what lies below the window's edge (the noodle timer when compact).
        if (!w->isVisibleTo(window) || text.isEmpty() || area.height() < whole.height() / 2 ||
            area.width() < whole.width() / 2)
            continue;
        bool japanese = false;
        // From U+3000 upwards lie kana, kanji and also the half-width katakana some captions use,
        // so captions of Latin letters and digits alone do not count.
        for (QChar ch : text) japanese |= ch.unicode() >= 0x3000;
        if (!japanese) continue;
        SCOPED_TRACE(text.toStdString());
        const QRawFont raw = QRawFont::fromFont(w->font());
        // A blank needs no glyph, and '&' can be the mark of an access key, which Qt does not
        // draw.
        for (QChar ch : text)
            if (!ch.isSpace() && ch != u'&') {
                EXPECT_TRUE(raw.supportsCharacter(ch)) << int(ch.unicode());
            }
        // A pixel near the lower left corner stands for the background the ink is measured
        // against, so it has to miss the text.
        const QRgb back = shot.pixel(area.left() + 1, area.bottom() - 1);
        EXPECT_GT(qt_test::InkPixels(shot, area, back), 20);
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// Gives each test an empty program folder, so that the timer behaves as on a first start and
// writes its settings there.
class TimerProgramTest : public QtTest {
  protected:
    // The folder is wiped before the override points to it: a settings file or sound left by an
    // earlier test would otherwise be found.
    void SetUp() override {
        QtTest::SetUp();
        folder_ = QDir(qt_test::RunFolder()).filePath("program");
        QDir(folder_).removeRecursively();
        QDir().mkpath(folder_);
        SetProgramFolderOverride(qt::FromQ(folder_));
    }
    void TearDown() override {
        SetProgramFolderOverride(std::nullopt);
        QtTest::TearDown();
    }
    QString folder_;
};

TEST_F(TimerProgramTest, CountdownWatchMinimisesCountsOnTopAndCancelRestores) {
    timer::FrmMain frm;
    QSet<QString> stops;
    const std::string failure =
        qt_test::RunTimerTour(*backend_, frm, [&](const qt_test::TourStop& s) {
            SCOPED_TRACE(s.Name);
            stops << QString::fromStdString(s.Name);
            // A failed ASSERT leaves only this callback, so the tour itself still goes on to the
            // next stop.
            ASSERT_NE(s.Window, nullptr);
            const QString caption = s.Window->windowTitle();
            if (s.Name == "main") {
                EXPECT_EQ(caption, QStringLiteral("Yudetama Timer  - Version 1.20"));
                // The compact height: 6255 twips outside, frame and caption included.
                const FrameInsets in = backend_->FrameOf(frm);
                const int menu = in.Top - 21;
                // At 15 twips to the pixel 6255 twips are 417 pixels. Qt's height leaves out the
                // frame, so the widget itself is expected to be 393 high.
                EXPECT_EQ(frm.Height(), 6255);
                EXPECT_EQ(s.Window->height(), 417 - 24);
                EXPECT_GT(menu, 0);
                EXPECT_FALSE(Native(frm.PicTime)->isVisibleTo(s.Window) &&
                             Native(frm.PicTime)->mapTo(s.Window, QPoint(0, 0)).y() <
                                 s.Window->height())
                    << "the noodle timer lies below the compact window";
                // A first start: the program's own alarm, a file that plays.
                EXPECT_TRUE(qt::ReadWaveInfo(qt::ToQ(frm.LblWave.Tag())))
                    << qt::ToQ(frm.LblWave.Tag()).toStdString();
            }
            if (s.Name == "watching") {
                // Only the shape of the time is checked: 23:59 passes, 23:60 or a time with
                // seconds does not.
                EXPECT_TRUE(QRegularExpression("^ｶｳﾝﾄﾀﾞｳﾝ - [0-2][0-9]:[0-5][0-9]$")
                                .match(caption)
                                .hasMatch())
                    << caption.toStdString();
                EXPECT_EQ(frm.WindowState(), WinState::Minimized);
            }
            if (s.Name == "countdown") {
                EXPECT_TRUE(s.Window->windowFlags() & Qt::WindowStaysOnTopHint);
                EXPECT_FALSE(s.Window->windowFlags() & Qt::WindowCloseButtonHint);
                EXPECT_TRUE(Native(frm)->isMinimized()) << "the watch still runs";
            }
            if (s.Name == "suspended") {
                EXPECT_TRUE(caption.endsWith(QStringLiteral(" - 中断中"))) << caption.toStdString();
                EXPECT_TRUE(caption.startsWith(QStringLiteral("ｶｳﾝﾄﾀﾞｳﾝ - ")));
                // Cancelling the watch must also bring the main window back from the minimised
                // state seen at the earlier stop.
                EXPECT_EQ(frm.WindowState(), WinState::Normal);
            }
            if (s.Name == "about") {
                EXPECT_EQ(s.Window->windowModality(), Qt::ApplicationModal);
            }
            if (s.Name != "watching") ExpectJapaneseDrawn(s.Window, qt_test::Screenshot(s.Window));
        });
    EXPECT_EQ(failure, "");
    // Comparing whole sets finds a missing stop as well as an unexpected one; how often or in
    // which order they came is left open.
    EXPECT_EQ(stops, (QSet<QString>{"main", "watching", "countdown", "suspended", "about"}));
    EXPECT_TRUE(QFile::exists(QDir(folder_).filePath("Yudetama Timer.Ini")))
        << "the quit button wrote the settings beside the program";
}

// The alarm sound of a first start: beside the program where the build or
// the install put it, else written out once into the user's data folder.
TEST_F(TimerProgramTest, OwnAlarmSoundIsAFileBesideTheProgramOrInTheUsersData) {
    const auto embedded = EmbeddedResource("sounds/yudetama-alarm.wav");
    ASSERT_TRUE(embedded);
    const QByteArray bytes(embedded->data(), static_cast<qsizetype>(embedded->size()));
    const QString written = QDir(qEnvironmentVariable("XDG_DATA_HOME"))
                                .filePath("yudetama-timer/sounds/yudetama-alarm.wav");
    // A copy left from an earlier run would hide whether the first call writes the file at all.
    QFile::remove(written);
    auto contents = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    EXPECT_EQ(qt::ToQ(OwnAlarmSoundFile()), written);
    EXPECT_EQ(contents(written), bytes);
    EXPECT_TRUE(qt::ReadWaveInfo(written));
    // The file keeps its name but now holds 11 bytes that are no wave, so a mere check for
    // existence would not notice. Closing it brings the bytes into the file before the next call.
    QFile damaged(written);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("not a sound");
    damaged.close();
    EXPECT_EQ(qt::ToQ(OwnAlarmSoundFile()), written);
    EXPECT_EQ(contents(written), bytes) << "a damaged copy is made again";

    // Until here the program folder was empty, which is why the calls above went to the user's
    // data folder. QFile::copy makes no folders, so the path is made first.
    const QString beside = QDir(folder_).filePath("sounds/yudetama-alarm.wav");
    QDir().mkpath(QFileInfo(beside).absolutePath());
    ASSERT_TRUE(QFile::copy(written, beside));
    EXPECT_EQ(qt::ToQ(OwnAlarmSoundFile()), beside);
#ifdef YT_PROGRAM
    EXPECT_EQ(contents(QFileInfo(YT_PROGRAM).dir().filePath("sounds/yudetama-alarm.wav")), bytes)
        << "the build puts it beside the program";
#endif
}

#ifdef YT_PROGRAM
// Two copies of the user's program on one machine: the second ends at once,
// whatever each one's environment says of its runtime folder.
TEST(TimerProgram, SecondCopyEndsAtOnceAndLeavesTheFirstRunning) {
    // The name carries the user id. If it is held already, the first copy started here would
    // itself be a second one, hence the skip.
    const QString claim = QStringLiteral("YudetamaTimer-%1").arg(getuid());
    if (qt_test::AbstractNameHeld(claim)) GTEST_SKIP() << "the timer runs on this machine already";
    const QString runtime = QDir(qt_test::RunFolder()).filePath("second-copy");
    for (const QString& dir : {runtime + "/a", runtime + "/b"}) {
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    struct Case {
        const char* name;
        QString firstRuntime, secondRuntime;  // empty: unset
    };
    for (const Case& c : {Case{"different runtime folders", runtime + "/a", runtime + "/b"},
                          Case{"no runtime folder", {}, {}}}) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop: should an ASSERT leave the test early, the destructors of
        // QProcess kill whatever still runs.
        QProcess first, second;
        for (auto [p, dir] : {std::pair{&first, c.firstRuntime}, {&second, c.secondRuntime}}) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // Removed first in both cases, so that an unset folder is truly unset and not the one
            // the test run inherited.
            env.remove("XDG_RUNTIME_DIR");
            if (!dir.isEmpty()) env.insert("XDG_RUNTIME_DIR", dir);
            env.insert("QT_QPA_PLATFORM", "offscreen");
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::ForwardedChannels);
        }
        first.start(YT_PROGRAM, {});
        ASSERT_TRUE(first.waitForStarted(5000));
        // A started process has not necessarily taken its claim yet. Without this wait the second
        // copy could come first and win.
        ASSERT_TRUE(qt_test::PumpUntil([&] { return qt_test::AbstractNameHeld(claim); }, 15000));
        second.start(YT_PROGRAM, {});
        EXPECT_TRUE(second.waitForFinished(15000)) << "the second copy ends at once";
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_EQ(first.state(), QProcess::Running) << "the first is untouched";
        // kill() gives the program no chance to tidy up, so the claim has to vanish with the
        // process.
        first.kill();  // by its pid
        first.waitForFinished(5000);
        // The next case waits for the same name to be held; a claim still lingering would satisfy
        // that wait before its first copy is ready.
        EXPECT_TRUE(qt_test::PumpUntil([&] { return !qt_test::AbstractNameHeld(claim); }, 5000))
            << "the claim ends with its holder";
    }
}

// A network-less sandbox starts its programs in a network namespace of their
// own, where the abstract socket names of the machine are not seen: the
// second copy still finds the first.
TEST(TimerProgram, SecondCopyInAnotherNetworkNamespaceEndsAtOnce) {
    // The user id is tested first, so the trial run of unshare happens only as root; a missing
    // unshare gives a negative result and skips as well.
    if (getuid() != 0 || QProcess::execute("unshare", {"-n", "true"}) != 0)
        GTEST_SKIP() << "no network namespace to be had (needs root and unshare)";
    const QString claim = QStringLiteral("YudetamaTimer-%1").arg(getuid());
    if (qt_test::AbstractNameHeld(claim)) GTEST_SKIP() << "the timer runs on this machine already";
    // Both copies share this folder: unshare -n parts the network alone, and files stay visible to
    // both.
    const QString runtime = QDir(qt_test::RunFolder()).filePath("netns-copy");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess first, second;
    for (QProcess* p : {&first, &second}) {
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
    }
    first.start(YT_PROGRAM, {});
    ASSERT_TRUE(first.waitForStarted(5000));
    ASSERT_TRUE(qt_test::PumpUntil([&] { return qt_test::AbstractNameHeld(claim); }, 15000));
    // unshare replaces itself with the program, so the pid and exit code seen by second are those
    // of the timer.
    second.start("unshare", {"-n", YT_PROGRAM});
    EXPECT_TRUE(second.waitForFinished(15000)) << "the second copy ends at once";
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running) << "the first is untouched";
    if (second.state() != QProcess::NotRunning) {
        second.kill();  // by its pid
        second.waitForFinished(5000);
    }
    first.kill();  // by its pid
    first.waitForFinished(5000);
}
#endif

}  // namespace
