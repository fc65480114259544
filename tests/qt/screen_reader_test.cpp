// What a screen reader reads of the real program: the program runs on a
// private X server and a private session bus with its own accessibility bus
// (at-spi2-core), and a dumper (atspi_dump.py, pyatspi) walks the tree as a
// screen reader would: every role and name, what shows, and the time left
// changing.
#ifdef YT_PROGRAM
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QRegularExpression>
#include <set>

#include "private_bus.h"

namespace {

// One line of the dumper's output, its five fields split at tabs. A Dump keeps the nodes in the
// order they were printed.
struct Node {
    int Depth = 0;
    QString Role, Name;
    bool Showing = false;
    QString Value;
};
using Dump = std::vector<Node>;

// Three processes meet on the private bus: the accessibility launcher, the copied program and the
// dumper. They find it through the bus addresses that PrivateBus::SetUp puts in this process's
// environment, which they inherit.
class ScreenReaders : public qt_test::PrivateBus {
  protected:
    void SetUp() override {
        // Both skips come before anything is started. TearDown still runs after a skip, and finds
        // its processes not running.
        if (qgetenv("QT_QPA_PLATFORM") != "xcb")
            GTEST_SKIP() << "screen readers need an X server (tests/qt/under-xvfb)";
        // The copy is started without a network namespace of its own, so it shares its abstract
        // socket names with a timer that this user already has open.
        if (qt_test::AbstractNameHeld(QStringLiteral("YudetamaTimer-%1").arg(getuid())))
            GTEST_SKIP() << "the timer runs on this machine already";
        PrivateBus::SetUp();
        ASSERT_TRUE(QFile::exists(kLauncher)) << "at-spi2-core is not installed";
        ASSERT_TRUE(OnPrivateBus());
        launcher_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        launcher_.start(kLauncher, {"--launch-immediately"});
        ASSERT_TRUE(launcher_.waitForStarted(5000));
        QDBusConnection bus = QDBusConnection::connectToBus(address_, "yt-a11y");
        // A started launcher is not yet a ready one. The program must not start before the bus
        // name is registered, or it could find no accessibility bus to join.
        EXPECT_TRUE(qt_test::PumpUntil(
            [&] { return bus.interface()->isServiceRegistered("org.a11y.Bus").value(); }, 10000))
            << "no accessibility bus";
        QDBusConnection::disconnectFromBus("yt-a11y");
    }
    void TearDown() override {
        // The program goes first, then the launcher, and the base class ends the bus daemon last,
        // so neither loses the bus while it is shutting down.
        for (QProcess* p : {&program_, &launcher_})
            if (p->state() != QProcess::NotRunning) {
                p->terminate();  // the launcher ends its bus with it
                if (!p->waitForFinished(3000)) {
                    p->kill();  // by its pid
                    p->waitForFinished(3000);
                }
            }
        PrivateBus::TearDown();
    }

    // Starts a copy of the program in a folder of its own, with this
    // settings file (none when empty).
    void StartProgram(const QByteArray& settings) {
        // The folder lies inside the numbered one of this test, so no copy from an earlier test is
        // there; QFile::copy does not overwrite and would fail on one.
        const QString folder = QDir(folder_).filePath("program");
        QDir().mkpath(folder);
        // The folder also serves as XDG_RUNTIME_DIR, which has to belong to its owner alone.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString program = QDir(folder).filePath("yudetama-timer");
        ASSERT_TRUE(QFile::copy(YT_PROGRAM, program));
        // The file is closed, and so flushed, at the end of this block, before the program starts
        // and can read it.
        if (!settings.isEmpty()) {
            QFile ini(QDir(folder).filePath("Yudetama Timer.Ini"));
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write(settings);
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Qt otherwise exposes its widgets only once assistive technology is reported as active;
        // here nothing reports it.
        env.insert("QT_ACCESSIBILITY", "1");
        env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        env.insert("XDG_RUNTIME_DIR", folder);
        program_.setProcessEnvironment(env);
        program_.setProcessChannelMode(QProcess::ForwardedChannels);
        program_.start(program, {});
        ASSERT_TRUE(program_.waitForStarted(5000));
    }

    // Runs the dumper's steps; the dumps they printed.
    std::vector<Dump> Read(const QStringList& steps) {
        QProcess dumper;
        dumper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        dumper.start("/usr/bin/python3", QStringList{YT_ATSPI_DUMP, "Yudetama Timer"} + steps);
        // This blocks without pumping events, which is fine because the program under test runs in
        // its own process. The limit has to cover the wait steps too.
        EXPECT_TRUE(dumper.waitForFinished(60000));
        EXPECT_EQ(dumper.exitCode(), 0);
        // A separator line ends a dump, so there is always one more entry than separators: two
        // dumps give three entries, and the last, holding what follows the final separator, is
        // dropped below. With no output at all the result is empty.
        std::vector<Dump> dumps(1);
        for (const QString& line : QString::fromUtf8(dumper.readAllStandardOutput()).split('\n')) {
            if (line == "---") {
                dumps.emplace_back();
                continue;
            }
            const QStringList f = line.split('\t');
            // Skips what is not a node, such as the empty string that split leaves after the last
            // newline.
            if (f.size() < 5) continue;
            dumps.back().push_back({f[0].toInt(), f[1], f[2], f[3] == "showing", f[4]});
        }
        dumps.pop_back();
        return dumps;
    }

    // The first match in tree order, or null. The pointer leads into the dump and is good only as
    // long as that lives.
    static const Node* Find(const Dump& d, const QString& role, const QString& name) {
        for (const Node& n : d)
            if (n.Role == role && n.Name == name) return &n;
        return nullptr;
    }
    // Being a set, it merges nodes of the same name, so its size counts different names, not
    // widgets.
    static std::set<QString> Names(const Dump& d, const QString& role) {
        std::set<QString> out;
        for (const Node& n : d)
            if (n.Role == role) out.insert(n.Name);
        return out;
    }
    // Matches 00:00:00 to 00:05:59, enough for the five-minute countdown and the three-minute
    // noodle timer. Labels that are not showing are passed over; the result is empty if none fits.
    static QString TimeShown(const Dump& d) {
        static const QRegularExpression time(QStringLiteral("^00:0[0-5]:[0-5][0-9]$"));
        for (const Node& n : d)
            if (n.Role == "label" && n.Showing && time.match(n.Name).hasMatch()) return n.Name;
        return {};
    }

    static constexpr const char* kLauncher = "/usr/libexec/at-spi-bus-launcher";
    QProcess launcher_, program_;
};

TEST_F(ScreenReaders, ReadEveryControlByItsRoleAndNameAndTheTimeLeftAsItCounts) {
    // A countdown of 5 minutes with its notice 5 minutes ahead: the countdown
    // window opens at once.
    StartProgram(
        "CountDwn: True\r\nTimeM(4): 5\r\nChkCount: 5\r\nTimeChk : 1\r\n"
        "Start   : 1\r\nSaveSet : 1\r\nOhayo-  : False\r\nOyasumi-: False\r\n");
    // The wait is longer than a second, so the seconds shown must have changed between the two
    // dumps.
    const std::vector<Dump> dumps = Read({"dump", "wait=1.6", "dump"});
    ASSERT_EQ(dumps.size(), 2u);
    const Dump& d = dumps[0];

    const std::set<QString> frames = Names(d, "frame");
    EXPECT_TRUE(frames.count("カウントダウン開始！")) << "the windows are frames by their captions";
    EXPECT_EQ(frames.size(), 2u);
    for (const QString& f : frames) EXPECT_FALSE(f.isEmpty()) << "a minimised window too";

    const std::set<QString> options = {"お目覚めタイマー",       "おやすみタイマー",
                                       "カウントダウンタイマー", "ラーメンタイマー( ３分 )",
                                       "うどんタイマー( ４分 )", "時間指定タイマー"};
    // Compared as whole sets, here and for the scroll bars: a control that is missing, renamed or
    // added fails the test.
    EXPECT_EQ(Names(d, "radio button"), options);
    EXPECT_FALSE(Names(d, "check box").count("お目覚めタイマー")) << "no option is a check box";
    const std::set<QString> spinners = {"お目覚めタイマー 時",       "お目覚めタイマー 分",
                                        "おやすみタイマー 時",       "おやすみタイマー 分",
                                        "カウントダウンタイマー 分", "電源切断前にお知らせ 分前",
                                        "時間指定タイマー 分"};
    EXPECT_EQ(Names(d, "scroll bar"), spinners);
    EXPECT_TRUE(Find(d, "text", "おなまえ")) << "the name box is named after its label";
    EXPECT_EQ(Names(d, "filler"), std::set<QString>{}) << "nothing is an unnamed filler";

    // The noodle panel lies below the compact window: not showing.
    for (const QString& name : {QStringLiteral("ＧＯ！"), QStringLiteral("時間指定タイマー")})
        for (const Node& n : d)
            if (n.Name == name) {
                // Each node of the name is checked, where Find would give only the first.
                EXPECT_FALSE(n.Showing) << name.toStdString();
            }
    const Node* start = Find(d, "push button", "タイマー開始！");
    ASSERT_TRUE(start);
    EXPECT_TRUE(start->Showing);

    const QString first = TimeShown(dumps[0]), later = TimeShown(dumps[1]);
    EXPECT_FALSE(first.isEmpty()) << "the countdown's time left is a label with its text";
    EXPECT_FALSE(later.isEmpty());
    EXPECT_NE(first, later) << "and it counts";
}

TEST_F(ScreenReaders, ReadTheNoodleTimerAndItsProgressBar) {
    StartProgram({});  // a first start: the window shows, idle
    // The steps run in this order within one dumper: 機能 is pressed first and given half a second
    // before ＧＯ！ is looked for, and the dump is taken while the timer runs.
    const std::vector<Dump> dumps =
        Read({"press=機能", "wait=0.5", "press=ＧＯ！", "wait=1.6", "dump"});
    ASSERT_EQ(dumps.size(), 1u);
    const Dump& d = dumps[0];
    const Node* bar = nullptr;
    for (const Node& n : d)
        if (n.Role == "progress bar") bar = &n;
    ASSERT_TRUE(bar) << "the message box is a progress bar";
    EXPECT_EQ(bar->Name, "フタを確認してね！");
    EXPECT_TRUE(bar->Showing);
    bool number = false;
    const double value = bar->Value.toDouble(&number);
    EXPECT_TRUE(number) << "with its value";
    EXPECT_GE(value, 0);
    EXPECT_LE(value, 10);
    // A three-minute timer read about 1.6 seconds after its start shows some 00:02:58. The prefix
    // takes 00:02:50 to 00:02:59, and 00:03:00 covers a first second that has not yet been
    // counted.
    EXPECT_TRUE(TimeShown(d).startsWith("00:02:5") || TimeShown(d) == "00:03:00")
        << TimeShown(d).toStdString();
    const Node* go = Find(d, "push button", "やめる");
    ASSERT_TRUE(go) << "ＧＯ！ reads やめる while it runs";
    EXPECT_TRUE(go->Showing);
}

}  // namespace
#endif
