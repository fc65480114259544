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
#include "private_bus.h"
#include "qt_test_support.h"

namespace {

using namespace platform;
using qt_test::PrivateBus;
using qt_test::QtTest;

TEST_F(PrivateBus, ShutDownRestartAndLogOffReachLogind) {
    StartFake();
    // The request runs inside the test process, so this is the pid logind is expected to be asked
    // about.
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
    // Calls() keeps growing through the test, so each case compares just the entries after those
    // already seen. The four single-call cases bring this to 4, and the log-off case then takes
    // entries 4 and 5.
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
    // Comparing the whole list also shows that logind's Terminate was not called as well.
    EXPECT_EQ(Calls(), QStringList{"Logout u 1"});
}

TEST_F(PrivateBus, RefusalIsReportedAndExitWindowsShowsItsBox) {
    StartFake({"--refuse", "PowerOff"});
    EXPECT_EQ(Request(ewx::Shutdown), 0);
    QString text, title;
    QMessageBox::Icon icon{};
    // Set up before ExitWindows, whose modal box would otherwise wait for a key that never comes.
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
    // One entry is from Request and one from ExitWindows; the -2 between them adds none.
    EXPECT_EQ(Calls(), (QStringList{"PowerOff b True", "PowerOff b True"}));
}

TEST_F(PrivateBus, OtherModesAreRefusedWithoutARequest) {
    StartFake();
    for (int32_t flags : {3, 16, 32, 0x100, -1, -2}) EXPECT_EQ(Request(flags), 0) << flags;
    // A 0 alone could also mean the login manager refused; the empty log shows it was never asked.
    EXPECT_TRUE(Calls().isEmpty());
}

// Built on QtTest rather than PrivateBus, so no bus or fake is started.
class NoBus : public QtTest {};

TEST_F(NoBus, AnAbsentBusRefusesAtOnce) {
    const QString nowhere = "unix:path=" + qt_test::RunFolder() + "/no-bus";
    // These must stop the test before the loop, which calls RequestSessionEnd directly: on a live
    // bus it could end the user's session.
    ASSERT_EQ(qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS"), nowhere);
    ASSERT_EQ(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), nowhere);
    QElapsedTimer t;
    t.start();
    for (int32_t flags : {ewx::Logoff, ewx::Shutdown, ewx::Reboot})
        EXPECT_EQ(RequestSessionEnd(flags), 0);
    // The limit covers all three requests together, so one long D-Bus timeout would break it.
    EXPECT_LT(t.elapsed(), 3000);
}

}  // namespace
