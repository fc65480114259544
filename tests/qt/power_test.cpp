// Keeping the computer awake and hearing of its sleep, against the fake login
// manager (and desktop) on a private bus that the test starts.
#include "platform/power.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTime>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/codepage.h"
#include "platform/qt_seams.h"
#include "platform/system.h"
#include "private_bus.h"
#include "qt_test_support.h"
#include "timer/main_window/frm_main.h"

namespace {

using qt_test::PrivateBus;

const QStringList kLogindTaken = {"Inhibit ssss idle Yudetama Timer タイマー動作中です block",
                                  "Inhibit ssss sleep Yudetama Timer タイマー動作中です delay"};
const QStringList kLogindReleased = {"Released idle", "Released sleep"};

class Power : public PrivateBus {
  protected:
    bool Has(const QStringList& lines) const {
        const QStringList calls = Calls();
        for (const QString& l : lines)
            if (!calls.contains(l)) return false;
        return true;
    }
    bool WaitFor(const QStringList& lines, int timeoutMs = 5000) {
        return qt_test::PumpUntil([&] { return Has(lines); }, timeoutMs);
    }
    std::string Log() const { return Calls().join('\n').toStdString(); }
};

TEST_F(Power, KeepingAwakeAsksLogindAndTheDesktopAndLetsGo) {
    struct Case {
        QStringList fake;
        QStringList taken, released;
    };
    const Case cases[] = {
        {{}, {}, {}},
        // Plasma and Xfce: their power manager's own interface.
        {{"--power-management", "--portal"},
         {"PowerInhibit ss Yudetama Timer タイマー動作中です"},
         {"PowerUnInhibit u 9"}},
        {{"--portal", "--gnome"}, {"PortalInhibit sua{sv}  8 タイマー動作中です"}, {"PortalClose"}},
        {{"--gnome"},
         {"SessionInhibit susu Yudetama Timer 0 タイマー動作中です 8"},
         {"SessionUninhibit u 7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fake.join(' ').toStdString());
        StartFake(c.fake);
        ASSERT_TRUE(OnPrivateBus());
        {
            // A fresh backend, so that it connects to this fake's names.
            platform::QtBackend backend;
            platform::InstallBackend(&backend);
            {
                platform::StayAwake awake;
                EXPECT_TRUE(WaitFor(kLogindTaken + c.taken)) << Log();
            }
            EXPECT_TRUE(WaitFor(kLogindReleased + c.released)) << Log();
            EXPECT_EQ(Calls().size(), 4 + 2 * c.taken.size()) << Log();
            platform::InstallBackend(backend_.get());
        }
    }
}

TEST_F(Power, ADelayLockGrantedAsTheSuspendBeginsIsLetGoAtOnce) {
    StartFake({"--suspend-at-delay-lock"});
    ASSERT_TRUE(OnPrivateBus());
    platform::QtBackend backend;
    platform::InstallBackend(&backend);
    {
        platform::StayAwake awake;
        EXPECT_TRUE(WaitFor({"Released sleep"})) << "the delay lock holds the suspend up";
        EXPECT_FALSE(Has({"Released idle"})) << Log();
    }
    platform::InstallBackend(backend_.get());
}

// Runs `steps` in order from the event loop while the timer lives: each waits
// for its condition, then acts. Stops at the first that does not come within
// its time.
std::unique_ptr<QTimer> RunSteps(
    std::vector<std::pair<std::function<bool()>, std::function<void()>>> steps) {
    auto owned = std::make_unique<QTimer>();
    QTimer* timer = owned.get();
    auto at = std::make_shared<size_t>(0);
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        if (*at == steps.size()) {
            timer->stop();
            return;
        }
        if (steps[*at].first()) {
            *waited = 0;
            steps[(*at)++].second();
        } else if (++*waited > 500) {
            ADD_FAILURE() << "step " << *at << " did not come";
            *at = steps.size();
            platform::PostInput([] { platform::End(); });
        }
    });
    timer->start(20);
    return owned;
}

// A watch of the real window at a target three minutes ahead on a clock that
// reads noon; then the computer sleeps ten minutes (the fake's signal, and the
// clock moved on meanwhile).
class SleptWatch : public Power {
  protected:
    void SetUp() override {
        Power::SetUp();
        folder_ = QDir(qt_test::RunFolder()).filePath("slept-watch");
        QDir(folder_).removeRecursively();
        QDir().mkpath(folder_);
        platform::SetProgramFolderOverride(platform::qt::FromQ(folder_));
        shift_ = 12 * 3600 - QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
        platform::SetClockShift(shift_);
    }
    void TearDown() override {
        platform::SetClockShift(0);
        platform::SetProgramFolderOverride(std::nullopt);
        Power::TearDown();
    }
    void WriteSettings(bool wakeUp) {
        const std::u16string b = wakeUp ? u"True" : u"False";
        const std::u16string s = wakeUp ? u"False" : u"True";
        const std::vector<std::u16string> lines = {
            u"UserName: ABC",  u"Ohayo-  : " + b,     u"TimeH(0): 12", u"TimeM(0): 3",
            u"Oyasumi-: " + s, u"TimeH(1): 12",       u"Timem(1): 3",  u"Start   : 1",
            u"Wave    : 0",    u"WaveFile: none.wav", u"TimeChk : 0",  u"ChkCount: 5",
            u"TimeM(4): 5",    u"SaveSet : 1"};
        std::u16string text;
        for (const std::u16string& line : lines) text += line + u"\r\n";
        QFile f(QDir(folder_).filePath("Yudetama Timer.Ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const std::string bytes = platform::ToAnsi(text);
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    // Once the watch holds its requests the suspend begins; as logind does,
    // the computer sleeps only once the delay lock is let go, and the clock
    // has moved on ten minutes when it wakes.
    std::pair<std::function<bool()>, std::function<void()>> Suspend() {
        return {[this] { return Has(kLogindTaken); },
                [this] { TellFake("PrepareForSleep", {true}); }};
    }
    std::pair<std::function<bool()>, std::function<void()>> Resume() {
        return {[this] { return Calls().contains(kLogindReleased[1]); },
                [this] {
                    platform::SetClockShift(shift_ + 600);
                    TellFake("PrepareForSleep", {false});
                }};
    }
    // Answers the message box that comes up with `answer`, noting its text.
    std::pair<std::function<bool()>, std::function<void()>> Answer(
        QMessageBox::StandardButton answer) {
        return {[] {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    return box && box->isVisible();
                },
                [this, answer] {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    boxes_ << box->windowTitle() + ": " + box->text();
                    box->button(answer)->click();
                }};
    }
    QString folder_;
    double shift_ = 0;
    QStringList boxes_;
};

TEST_F(SleptWatch, ASleepPastTheTargetEndsASleepTimersWatchWithoutPoweringOff) {
    StartFake();
    ASSERT_TRUE(OnPrivateBus());
    WriteSettings(false);
    timer::FrmMain frm;
    const auto steps = RunSteps({Suspend(),
                                 Resume(),
                                 Answer(QMessageBox::Ok),
                                 {[&] { return Has(kLogindReleased); }, [] { platform::End(); }}});
    platform::Run([&] { frm.Form_Initialize(); });
    EXPECT_EQ(boxes_, QStringList{QStringLiteral(
                          "Yudetama Timer: ＰＣがスリープしている間か時計が変更されたときに、"
                          "設定時刻が過ぎてしまいました。電源は落とさずに、監視を中断します。")});
    EXPECT_EQ(frm.Caption(), u"おやすみ - 12:03 - 中断中");
    EXPECT_FALSE(Has({"PowerOff b True"})) << Log();
    // The delay lock went at the suspend and came back after it.
    EXPECT_EQ(Calls().count(kLogindTaken[1]), 2) << Log();
}

TEST_F(SleptWatch, ASleepPastTheTargetRingsAWakeUpAtOnce) {
    StartFake();
    ASSERT_TRUE(OnPrivateBus());
    WriteSettings(true);
    timer::FrmMain frm;
    const auto steps =
        RunSteps({Suspend(), Resume(), Answer(QMessageBox::Ok), Answer(QMessageBox::No)});
    platform::Run([&] { frm.Form_Initialize(); });
    ASSERT_EQ(boxes_.size(), 2) << boxes_.join('\n').toStdString();
    EXPECT_EQ(boxes_[0], QStringLiteral("お目覚めタイマー: ABCさん、時間ですよ！ 起きて～！"));
    EXPECT_TRUE(boxes_[1].startsWith(QStringLiteral("終了確認: ")));
    EXPECT_TRUE(WaitFor(kLogindReleased)) << "the answer No ended the program";
}

// A sound file that is a FIFO (or a file on a mount that no longer answers):
// opening it for reading waits for a writer. A watchdog writer lets such a
// wait end after a while, so that a fault shows as lateness, not a hang.
class FifoSound : public SleptWatch {
  protected:
    void SetUp() override {
        SleptWatch::SetUp();
        fifo_ = QDir(folder_).filePath("sound.wav");
        ASSERT_EQ(mkfifo(QFile::encodeName(fifo_).constData(), 0600), 0);
        watchdog_ = std::thread([this] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
            while (!stop_) {
                if (std::chrono::steady_clock::now() >= until) {
                    const int w = ::open(QFile::encodeName(fifo_).constData(),
                                         O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    if (w >= 0) ::close(w);  // a reader waited: it goes on, at the end
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    void TearDown() override {
        stop_ = true;
        watchdog_.join();
        SleptWatch::TearDown();
    }
    QString fifo_;
    std::atomic<bool> stop_{false};
    std::thread watchdog_;
};

// The notice plays its sound as it opens, three seconds before a sleep
// target: the computer is powered off on time.
TEST_F(FifoSound, ASleepWatchWithItsNoticePowersOffOnTime) {
    StartFake();
    ASSERT_TRUE(OnPrivateBus());
    platform::SetClockShift(shift_ - 3);  // 11:59:57
    const std::vector<std::u16string> lines = {
        u"Ohayo-  : False", u"Oyasumi-: True", u"TimeH(1): 12",
        u"Timem(1): 0",     u"Start   : 1",    u"Wave    : 1",
        u"TimeChk : 1",     u"ChkCount: 1",    u"WaveFile: " + platform::qt::FromQ(fifo_)};
    std::u16string text;
    for (const std::u16string& line : lines) text += line + u"\r\n";
    QFile ini(QDir(folder_).filePath("Yudetama Timer.Ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QByteArray::fromStdString(platform::ToAnsi(text)));
    ini.close();
    timer::FrmMain frm;
    QElapsedTimer took;
    took.start();
    qint64 poweredOff = -1;
    const auto steps = RunSteps({{[&] { return Has({"PowerOff b True"}); },
                                  [&] {
                                      poweredOff = took.elapsed();
                                      platform::End();
                                  }}});
    platform::Run([&] { frm.Form_Initialize(); });
    EXPECT_TRUE(frm.NoticeShownFlag) << "the notice opened";
    EXPECT_GE(poweredOff, 2000) << Log();
    EXPECT_LT(poweredOff, 5000) << Log();
}

// The test button with that file: it returns at once, and the quit button
// still ends the program.
TEST_F(FifoSound, TheTestButtonLeavesTheQuitWorking) {
    timer::FrmMain frm;
    QElapsedTimer took;
    bool ended = false;
    platform::Run([&] {
        frm.Form_Initialize();
        frm.LblWave.SetTag(platform::qt::FromQ(fifo_));
        took.start();
        platform::UserInput::Click(frm.CmdTest);
        EXPECT_LT(took.elapsed(), 1000) << "テスト held the program";
        platform::UserInput::Click(frm.CmdEnd);
        ended = true;
    });
    EXPECT_TRUE(platform::ProgramEnded() || ended);
    EXPECT_LT(took.elapsed(), 3000) << "the quit held on";
}

// The Windows-functions row's run button, in a program of its own that the
// fake login manager ends with SIGTERM at once after its reply, as systemd
// does: the settings the user changed are in the file all the same.
TEST_F(Power, TheRunButtonsSettingsOutliveTheSigtermThatFollowsTheRequest) {
    struct Case {
        int entry;
        QString request;
    };
    for (const Case& c :
         {Case{0, "PowerOff b True"}, Case{1, "Terminate"}, Case{2, "Reboot b True"}}) {
        SCOPED_TRACE(c.entry);
        StartFake({"--term-caller"});
        ASSERT_TRUE(OnPrivateBus());
        const QString folder = QDir(qt_test::RunFolder()).filePath("exit-row");
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("YT_QT_TEST_EXIT_ROW_BUS", address_);
        env.insert("YT_QT_TEST_EXIT_ROW_FOLDER", folder);
        env.insert("YT_QT_TEST_EXIT_ROW_ENTRY", QString::number(c.entry));
        env.insert("YT_QT_TEST_CLAIM_SUFFIX", QStringLiteral("-exit-row-%1").arg(getpid()));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {});
        ASSERT_TRUE(child.waitForFinished(30000));
        EXPECT_TRUE(Calls().contains(c.request)) << Log();
        EXPECT_TRUE(Calls().contains(QStringLiteral("SIGTERM %1").arg(child.processId())) ||
                    child.exitStatus() == QProcess::CrashExit)
            << Log();
        QFile ini(QDir(folder).filePath("Yudetama Timer.Ini"));
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly)) << "no settings file";
        const QByteArray text = ini.readAll();
        EXPECT_TRUE(text.startsWith(
            "UserName: " + QByteArray::fromStdString(platform::ToAnsi(u"ぎりぎりの設定")) + "\r\n"))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith("SaveSet : 1\r\n")) << "the whole file";
    }
}

#ifdef YT_PROGRAM
TEST_F(Power, AKilledProgramLetsGoOfItsRequests) {
    StartFake();
    ASSERT_TRUE(OnPrivateBus());
    // A copy of the program in a folder of its own, whose settings start a
    // watch at launch.
    const QString folder = QDir(qt_test::RunFolder()).filePath("killed");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString program = QDir(folder).filePath("yudetama-timer");
    ASSERT_TRUE(QFile::copy(YT_PROGRAM, program));
    QFile ini(QDir(folder).filePath("Yudetama Timer.Ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("Oyasumi-: True\r\nStart   : 1\r\nTimeChk : 0\r\n");
    ini.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", folder);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    qt_test::StartProgram(p, program);
    ASSERT_TRUE(p.waitForStarted(5000));
    EXPECT_TRUE(WaitFor(kLogindTaken, 15000)) << Log();
    EXPECT_FALSE(Has(kLogindReleased));
    p.kill();  // by its pid
    p.waitForFinished(5000);
    EXPECT_TRUE(WaitFor(kLogindReleased)) << Log();
}
#endif

}  // namespace

// The program of the run-button test: a first start in its folder, a new
// user name, the row unlocked and run with the entry asked for.
int ExitRowChild() {
    platform::QtBackend backend;
    platform::InstallBackend(&backend);
    platform::SetProgramFolderOverride(
        platform::qt::FromQ(qEnvironmentVariable("YT_QT_TEST_EXIT_ROW_FOLDER")));
    const int entry = qEnvironmentVariableIntValue("YT_QT_TEST_EXIT_ROW_ENTRY");
    int rc = 0;
    {
        timer::FrmMain frm;
        rc = platform::Run([&] {
            frm.Form_Initialize();
            frm.TxtUser.SetText(u"ぎりぎりの設定");
            platform::UserInput::Click(frm.ChkWin);
            platform::UserInput::SelectItem(frm.CmbMenu, entry);
            platform::UserInput::Click(frm.CmdExitWin);
        });
    }
    platform::InstallBackend(nullptr);
    return rc;
}
