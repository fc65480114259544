// A private D-Bus daemon for one test, serving as both the system and the
// session bus, with the fake login manager (fake_login1.py) on it. Every
// request a test makes goes out only after checking that both bus addresses
// lead to that private bus.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include "platform/services.h"
#include "qt_test_support.h"

namespace qt_test {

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

    // Starts the fake (again: a new one, with a new log, in place of the last).
    void StartFake(QStringList extra = {}) {
        if (fake_.state() != QProcess::NotRunning) {
            fake_.kill();  // by its pid
            fake_.waitForFinished(5000);
        }
        ++fakes_;
        const QString ready = QDir(folder_).filePath(QStringLiteral("ready-%1").arg(fakes_));
        log_ = QDir(folder_).filePath(QStringLiteral("calls-%1.log").arg(fakes_));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SYSTEM_BUS_ADDRESS", address_);
        fake_.setProcessEnvironment(env);
        fake_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        fake_.start("/usr/bin/python3",
                    QStringList{YT_FAKE_LOGIN1, "--log", log_, "--ready", ready} + extra);
        ASSERT_TRUE(qt_test::PumpUntil([&] { return QFile::exists(ready); }, 10000))
            << "the fake login manager did not come up";
    }

    // Both buses are the private one; nothing may be asked otherwise.
    bool OnPrivateBus() const {
        const QString system = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
        const QString session = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
        if (system == address_ && session == address_ && !address_.isEmpty() &&
            address_.startsWith("unix:path=" + folder_ + "/"))
            return true;
        ADD_FAILURE() << "not the private bus: " << system.toStdString();
        return false;
    }

    // Never a request unless both buses are the private one.
    int32_t Request(int32_t flags) {
        return OnPrivateBus() ? platform::RequestSessionEnd(flags) : -1;
    }

    // Calls the fake's own test interface (org.yudetama.Fake) on the private bus.
    void TellFake(const QString& method, const QVariantList& args) {
        if (!OnPrivateBus()) return;
        QDBusConnection c = QDBusConnection::connectToBus(address_, QStringLiteral("yt-test-fake"));
        QDBusMessage m = QDBusMessage::createMethodCall(
            "org.freedesktop.login1", "/org/yudetama/Fake", "org.yudetama.Fake", method);
        m.setArguments(args);
        const QDBusMessage reply = c.call(m, QDBus::Block, 5000);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        QDBusConnection::disconnectFromBus(QStringLiteral("yt-test-fake"));
    }

    QStringList Calls() const {
        QFile f(log_);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    static inline int count_ = 0;
    int fakes_ = 0;
    QString folder_, address_, log_;
    QProcess daemon_, fake_;
};

}  // namespace qt_test
