// Sound, the file dialogs and the single-instance claim of the Qt backend.
#include "platform/services.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <cstring>
#include <functional>

#include "platform/qt_seams.h"
#include "qt_test_support.h"

namespace {

using namespace platform;
using namespace std::string_literals;
using qt_test::QtTest;

QByteArray Le32(uint32_t v) {
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
}
QByteArray Le16(uint16_t v) { return Le32(v).left(2); }

// A RIFF/WAVE file: 8 kHz mono 16-bit PCM with `samples` samples.
QByteArray Wave(uint16_t format, int samples, bool withData = true) {
    QByteArray fmt = Le16(format) + Le16(1) + Le32(8000) + Le32(16000) + Le16(2) + Le16(16);
    QByteArray body = "WAVE" + QByteArray("fmt ") + Le32(16) + fmt;
    body += "LIST" + Le32(4) + "INFO";  // a chunk to skip
    if (withData) body += "data" + Le32(samples * 2) + QByteArray(samples * 2, 0);
    return "RIFF" + Le32(body.size()) + body;
}

QString WriteFile(const QString& name, const QByteArray& bytes) {
    const QString path = QDir(qt_test::RunFolder()).filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

TEST(WaveFiles, OnlyPlayableWavesCount) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool playable;
    };
    const Case cases[] = {
        {"pcm.wav", Wave(1, 8000), true},
        {"float.wav", Wave(3, 800), true},
        {"adpcm.wav", Wave(2, 800), false},
        {"nodata.wav", Wave(1, 0, false), false},
        {"empty-data.wav", Wave(1, 0), false},
        {"truncated.wav", Wave(1, 8000).left(30), false},
        {"text.wav", "just some text, not a sound", false},
        {"empty.wav", "", false},
    };
    for (const Case& c : cases) {
        const auto info = qt::ReadWaveInfo(WriteFile(c.name, c.bytes));
        EXPECT_EQ(info.has_value(), c.playable) << c.name;
        if (c.playable && std::string_view(c.name) == "pcm.wav") {
            EXPECT_DOUBLE_EQ(info->Seconds, 1.0);
        }
    }
    EXPECT_FALSE(qt::ReadWaveInfo(QDir(qt_test::RunFolder()).filePath("missing.wav")));
    EXPECT_FALSE(qt::ReadWaveInfo(qt_test::RunFolder())) << "a folder";

    // Neither waits for a writer nor reads a file larger than the player holds.
    const QString fifo = QDir(qt_test::RunFolder()).filePath("fifo.wav");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(qt::ReadWaveInfo(fifo)) << "a FIFO";
    const QString huge = WriteFile("huge.wav", Wave(1, 8000));
    ASSERT_TRUE(QFile::resize(huge, qt::kMaxSoundFileBytes + 1));  // sparse: no disk used
    EXPECT_FALSE(qt::ReadWaveInfo(huge)) << "over the limit";
    ASSERT_TRUE(QFile::resize(huge, qt::kMaxSoundFileBytes));
    EXPECT_TRUE(qt::ReadWaveInfo(huge)) << "at the limit";
}

class SoundTest : public QtTest {};

TEST_F(SoundTest, PlaysOnceOrLoopingStopsOnEmptyNameAndIsSilentWhenUnplayable) {
    const QString alarm = WriteFile("ALARM.WAV", Wave(1, 4000));
    const QString bad = WriteFile("bad.wav", "not a wave");
    qt::Sound sound;
    EXPECT_FALSE(sound.Play(bad, snd::Async | snd::NoDefault));
    EXPECT_FALSE(sound.Playing());
    EXPECT_FALSE(sound.Play(alarm, snd::Loop)) << "looping needs an asynchronous sound";

    EXPECT_TRUE(sound.Play(alarm, snd::Async | snd::NoDefault | snd::Loop));
    EXPECT_TRUE(sound.Playing());
    EXPECT_TRUE(sound.Play(QString(), snd::Async));
    EXPECT_FALSE(sound.Playing());

    // Through the service, as the windows call it.
    EXPECT_TRUE(SndPlaySound(qt::FromQ(alarm), snd::Async | snd::NoDefault));
    EXPECT_FALSE(SndPlaySound(qt::FromQ(bad), snd::Async | snd::NoDefault));
    EXPECT_TRUE(SndPlaySound(u"", snd::Async));
}

TEST_F(SoundTest, SynchronousSoundReturnsAfterItsLengthAtMost) {
    const QString beep = WriteFile("short.wav", Wave(1, 800));  // 0.1 s
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(SndPlaySound(qt::FromQ(beep), snd::Sync));
    EXPECT_LT(t.elapsed(), 2000);
}

class DialogTest : public QtTest {};

TEST_F(DialogTest, OpenDialogShowsTheFiltersAndStartsInTheFolder) {
    const QString folder = QDir(qt_test::RunFolder()).filePath("sounds");
    QDir().mkpath(folder);
    QFile(QDir(folder).filePath("ALARM.wav")).open(QIODevice::WriteOnly);
    FileDialogRequest request;
    request.Filter = u"ｻｳﾝﾄﾞﾌｧｲﾙ (*.wav)\0*.wav\0すべてのﾌｧｲﾙ (*.*)\0*.*\0"s;
    request.FilterIndex = 1;
    request.InitialDir = qt::FromQ(folder);
    request.Flags = 0x81804;
    QStringList filters;
    QString selectedFilter, dir;
    qt_test::OnNextModal([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(d, nullptr);
        filters = d->nameFilters();
        selectedFilter = d->selectedNameFilter();
        dir = d->directory().absolutePath();
        // As a click in the list: the dialog does not overwrite a name field
        // that has the focus (which it may have, once a window was active).
        if (QWidget* typing = QApplication::focusWidget()) typing->clearFocus();
        d->selectFile(QDir(folder).filePath("ALARM.wav"));
        static_cast<QDialog*>(d)->accept();
    });
    EXPECT_EQ(ShowFileDialog(request), qt::FromQ(QDir(folder).filePath("ALARM.wav")));
    EXPECT_EQ(filters, (QStringList{"ｻｳﾝﾄﾞﾌｧｲﾙ (*.wav)", "すべてのﾌｧｲﾙ (*.*)"}));
    EXPECT_EQ(selectedFilter, QStringLiteral("ｻｳﾝﾄﾞﾌｧｲﾙ (*.wav)"));
    EXPECT_EQ(dir, folder);

    qt_test::OnNextModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(ShowFileDialog(request), u"") << "cancelled";

    // Descriptions without the pattern get it; ';' lists become Qt's spaces.
    request.Filter = u"Text\0*.txt;*.log\0"s;
    request.Save = true;
    qt_test::OnNextModal([&](QWidget* w) {
        auto* d = static_cast<QFileDialog*>(w);
        filters = d->nameFilters();
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
        d->reject();
    });
    ShowFileDialog(request);
    EXPECT_EQ(filters, QStringList{"Text (*.txt *.log)"});

    qt_test::OnNextModal([&](QWidget* w) {
        auto* d = static_cast<QFileDialog*>(w);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("フォルダの選択"));
        EXPECT_EQ(d->fileMode(), QFileDialog::Directory);
        // Into the folder, and choose it (a file name typed meanwhile would
        // be ignored while the name field has the focus).
        d->setDirectory(folder);
        static_cast<QDialog*>(d)->accept();
    });
    EXPECT_EQ(BrowseForFolder(nullptr, u"フォルダの選択"), qt::FromQ(folder));
}

class InstanceTest : public QtTest {
  protected:
    static void SquatAsNobody(const std::string& app, bool full,
                              const std::function<void()>& meanwhile);
};

TEST_F(InstanceTest, SecondProcessIsRefusedWhileTheFirstHoldsTheClaim) {
    EXPECT_TRUE(AcquireSingleInstance(u"YtQtTestInstance"));
    EXPECT_TRUE(AcquireSingleInstance(u"YtQtTestInstance")) << "the holder asking again";
    auto second = [](const char* app) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("YT_QT_TEST_CHILD", app);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        EXPECT_TRUE(child.waitForFinished(20000));
        return child.exitCode();
    };
    EXPECT_EQ(second("YtQtTestInstance"), 1) << "refused";
    EXPECT_EQ(second("YtQtTestOther"), 0) << "another application's claim is free";
}

// Anyone may take any name in the abstract namespace: another user's socket
// under our claim's name is no instance of ours, whether it lets us in (and
// tells who it is) or its queue is full (and nobody can tell).
TEST_F(InstanceTest, AnotherUsersSocketUnderOurNameDoesNotKeepUsFromStarting) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "its queue full" : "letting in");
        const std::u16string app = full ? u"YtQtTestSquattedFull" : u"YtQtTestSquatted";
        SquatAsNobody(qt::ToQ(app).toStdString(), full,
                      [&] { EXPECT_TRUE(AcquireSingleInstance(app)); });
    }
}

// Another user (nobody) binds the abstract name of `app`'s claim and listens
// without ever accepting; with `full`, it also fills the listen queue. Runs
// `meanwhile`, then lets go.
void InstanceTest::SquatAsNobody(const std::string& app, bool full,
                                 const std::function<void()>& meanwhile) {
    const std::string name = app + "-" + std::to_string(getuid()) +
                             qEnvironmentVariable("YT_QT_TEST_CLAIM_SUFFIX").toStdString();
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t squatter = fork();
    ASSERT_GE(squatter, 0);
    if (squatter == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::memcpy(a.sun_path + 1, name.data(), name.size());
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), length) != 0 || listen(fd, full ? 0 : 4) != 0)
            _exit(2);
        // Connections of its own until the kernel queues no more.
        for (int i = 0; full && i < 16; ++i) {
            const int self = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (connect(self, reinterpret_cast<sockaddr*>(&a), length) != 0) break;
        }
        char c = 1;
        if (write(ready[1], &c, 1) != 1) _exit(3);
        close(done[1]);
        (void)!read(done[0], &c, 1);  // until the test lets go
        _exit(0);
    }
    close(ready[1]);
    close(done[0]);
    char c = 0;
    EXPECT_EQ(read(ready[0], &c, 1), 1) << "the squatter did not bind";
    if (c == 1) meanwhile();
    close(done[1]);
    int status = 0;
    waitpid(squatter, &status, 0);
    close(ready[0]);
}

}  // namespace

// The second process of the single-instance test: 0 when it got the claim.
int HeldInstanceChild() {
    platform::QtBackend backend;
    platform::InstallBackend(&backend);
    const bool got =
        platform::AcquireSingleInstance(qt::FromQ(qEnvironmentVariable("YT_QT_TEST_CHILD")));
    platform::InstallBackend(nullptr);
    return got ? 0 : 1;
}

namespace {

// With a sound server: a wave file really plays (a play-once sound ends by
// itself), a looping one goes on until stopped; an unplayable file gives the
// desktop's event sound unless NoDefault. The second process meets a
// private PulseAudio with a null sink, as Qt's audio connects once a process.
TEST(RealSound, PlaysThroughASoundServer) {
    const QString pulse = QStandardPaths::findExecutable("pulseaudio");
    if (pulse.isEmpty()) GTEST_SKIP() << "no pulseaudio here";
    const QString dir = QDir(qt_test::RunFolder()).filePath("pulse-home");
    QDir().mkpath(dir + "/runtime");
    QFile::setPermissions(dir + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir);
    env.insert("XDG_RUNTIME_DIR", dir + "/runtime");
    env.insert("PULSE_RUNTIME_PATH", dir + "/runtime/pulse");
    env.remove("PULSE_SERVER");
    QProcess server;
    server.setProcessEnvironment(env);
    server.start(pulse, {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                         "--load=module-native-protocol-unix",
                         "--load=module-null-sink sink_name=nullsink"});
    ASSERT_TRUE(server.waitForStarted(5000));
    const QString socket = dir + "/runtime/pulse/native";
    ASSERT_TRUE(qt_test::PumpUntil([&] { return QFile::exists(socket); }, 10000))
        << "the sound server did not come up";
    QProcess child;
    env.insert("PULSE_SERVER", "unix:" + socket);
    env.insert("YT_QT_TEST_SOUND_CHILD", WriteFile("chime.wav", Wave(1, 2400)));  // 0.3 s
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    EXPECT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 0) << "1: not played, 2: did not end, 3: loop stopped, 4: no stop, "
                                      "5: no default sound, 6: default sound did not end, "
                                      "7: default sound not stopped, 8: a default with NoDefault";
    server.kill();  // by its pid
    server.waitForFinished(5000);
}

}  // namespace

// The second process of the sound test; 0 when every step held.
int SoundChild() {
    platform::QtBackend backend;
    platform::InstallBackend(&backend);
    const QString path = qEnvironmentVariable("YT_QT_TEST_SOUND_CHILD");
    qt::Sound sound;
    auto pumpFor = [](int ms, const std::function<bool()>& until) {
        return qt_test::PumpUntil(until, ms);
    };
    int rc = 0;
    if (!sound.Play(path, platform::snd::Async | platform::snd::NoDefault))
        rc = 1;
    else if (!pumpFor(8000, [&] { return !sound.Playing(); }))
        rc = 2;
    if (rc == 0) {
        sound.Play(path, platform::snd::Async | platform::snd::Loop);
        pumpFor(1500, [] { return false; });
        if (!sound.Playing()) rc = 3;
        sound.Play(QString(), platform::snd::Async);
        if (sound.Playing()) rc = 4;
    }
    const QString bad = path + ".missing.wav";
    using platform::snd::Async;
    if (rc == 0 && !sound.Play(bad, platform::snd::Sync)) rc = 5;
    if (rc == 0 && (!sound.Play(bad, Async) || !sound.Playing())) rc = 5;
    if (rc == 0 && !pumpFor(8000, [&] { return !sound.Playing(); })) rc = 6;
    if (rc == 0) {
        sound.Play(bad, Async);
        sound.Play(QString(), Async);
        if (sound.Playing()) rc = 7;
    }
    if (rc == 0 && (sound.Play(bad, Async | platform::snd::NoDefault) || sound.Playing())) rc = 8;
    platform::InstallBackend(nullptr);
    return rc;
}

namespace {

// Only a Wayland shell never tells a window that it was minimised.
TEST(WindowStates, AreReportedEverywhereButOnWayland) {
    EXPECT_FALSE(qt::ReportsWindowStates("wayland"));
    EXPECT_FALSE(qt::ReportsWindowStates("wayland-egl"));
    EXPECT_TRUE(qt::ReportsWindowStates("xcb"));
    EXPECT_TRUE(qt::ReportsWindowStates("offscreen"));
    platform::QtBackend backend;
    EXPECT_TRUE(backend.WindowStatesReported()) << "on " << qApp->platformName().toStdString();
}

}  // namespace
