// The exit request over D-Bus, against a fake login manager on a private bus
// that the test starts. Every request is made only after checking that both
// bus addresses lead to that private bus.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTest>

#include "gentoolcmd/gentoolcmd.h"
#include "platform/services.h"
#include "qt_test_support.h"

namespace {

using namespace platform;
using qt_test::QtTest;

class PrivateBus : public QtTest {
  protected:
    void SetUp() override {
        QtTest::SetUp();
        folder_ = QDir(qt_test::RunFolder()).filePath(QStringLiteral("bus-%1").arg(++count_));
        QDir().mkpath(folder_);
        const QString config = QDir(folder_).filePath("bus.conf");
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            QStringLiteral(
                R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <policy context="default">
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                .arg(folder_)
                .toUtf8());
        f.close();
        daemon_.start("dbus-daemon", {"--config-file=" + config, "--nofork", "--print-address=1"});
        ASSERT_TRUE(daemon_.waitForStarted(5000));
        ASSERT_TRUE(qt_test::PumpUntil([&] { return daemon_.canReadLine(); }, 5000));
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        ASSERT_TRUE(address_.startsWith("unix:path=" + folder_ + "/")) << address_.toStdString();
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address_.toUtf8());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
    }

    void TearDown() override {
        for (QProcess* p : {&fake_, &daemon_}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();  // by its pid
                p->waitForFinished(5000);
            }
        }
        const QByteArray nowhere = ("unix:path=" + qt_test::RunFolder() + "/no-bus").toUtf8();
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", nowhere);
        qputenv("DBUS_SESSION_BUS_ADDRESS", nowhere);
        QtTest::TearDown();
    }

    void StartFake(QStringList extra = {}) {
        const QString ready = QDir(folder_).filePath("ready");
        log_ = QDir(folder_).filePath("calls.log");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SYSTEM_BUS_ADDRESS", address_);
        fake_.setProcessEnvironment(env);
        fake_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        fake_.start("/usr/bin/python3",
                    QStringList{YT_FAKE_LOGIN1, "--log", log_, "--ready", ready} + extra);
        ASSERT_TRUE(qt_test::PumpUntil([&] { return QFile::exists(ready); }, 10000))
            << "the fake login manager did not come up";
    }

    // Never a request unless both buses are the private one.
    int32_t Request(int32_t flags) {
        const QString system = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
        const QString session = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
        if (system != address_ || session != address_ ||
            !address_.startsWith("unix:path=" + folder_ + "/")) {
            ADD_FAILURE() << "not the private bus: " << system.toStdString();
            return -1;
        }
        return ExitWindowsEx(flags);
    }

    QStringList Calls() const {
        QFile f(log_);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    static inline int count_ = 0;
    QString folder_, address_, log_;
    QProcess daemon_, fake_;
};

TEST_F(PrivateBus, ShutDownRestartAndLogOffReachLogind) {
    StartFake();
    const QString pid = QString::number(getpid());
    struct Case {
        int32_t flags;
        QStringList calls;
    };
    const Case cases[] = {
        {ewx::Shutdown, {"PowerOff b True"}},
        {ewx::PowerOff, {"PowerOff b True"}},
        {ewx::Shutdown | ewx::Force, {"PowerOff b True"}},
        {ewx::Reboot, {"Reboot b True"}},
        // No desktop session manager: the caller's own logind session ends.
        {ewx::Logoff, {"GetSessionByPID u " + pid, "Terminate"}},
    };
    int seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(Request(c.flags), 1);
        const QStringList calls = Calls().mid(seen);
        seen += calls.size();
        EXPECT_EQ(calls, c.calls);
    }
}

TEST_F(PrivateBus, LogOffGoesToTheDesktopSessionManagerWhenThereIsOne) {
    StartFake({"--gnome"});
    EXPECT_EQ(Request(ewx::Logoff), 1);
    EXPECT_EQ(Calls(), QStringList{"Logout u 1"});
}

TEST_F(PrivateBus, RefusalIsReportedAndExitWindowsShowsItsBox) {
    StartFake({"--refuse", "PowerOff"});
    EXPECT_EQ(Request(ewx::Shutdown), 0);
    QString text, title;
    QMessageBox::Icon icon{};
    qt_test::OnNextModal([&](QWidget* w) {
        auto* box = static_cast<QMessageBox*>(w);
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        QTest::keyClick(box, Qt::Key_Return);
    });
    ASSERT_EQ(Request(-2), 0);  // checks the buses; -2 is no request at all
    gentoolcmd::ExitWindows(ewx::Shutdown);
    EXPECT_EQ(text, QStringLiteral("ｼｽﾃﾑｴﾗｰが発生しました。"));
    EXPECT_EQ(title, QStringLiteral("ExitWindows"));
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(Calls(), (QStringList{"PowerOff b True", "PowerOff b True"}));
}

TEST_F(PrivateBus, OtherModesAreRefusedWithoutARequest) {
    StartFake();
    for (int32_t flags : {3, 16, 32, 0x100, -1, -2}) EXPECT_EQ(Request(flags), 0) << flags;
    EXPECT_TRUE(Calls().isEmpty());
}

class NoBus : public QtTest {};

TEST_F(NoBus, AnAbsentBusRefusesAtOnce) {
    const QString nowhere = "unix:path=" + qt_test::RunFolder() + "/no-bus";
    ASSERT_EQ(qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS"), nowhere);
    ASSERT_EQ(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), nowhere);
    QElapsedTimer t;
    t.start();
    for (int32_t flags : {ewx::Logoff, ewx::Shutdown, ewx::Reboot})
        EXPECT_EQ(ExitWindowsEx(flags), 0);
    EXPECT_LT(t.elapsed(), 3000);
}

}  // namespace
