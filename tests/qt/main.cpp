// The Qt tests run offscreen, with a private runtime folder and D-Bus
// addresses that lead nowhere: no test reaches the machine's own buses
// unless it starts a private one itself.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <string>

#include "platform/qt_seams.h"
#include "qt_test_support.h"

namespace qt_test {
namespace {
QString g_runFolder;
}
QString RunFolder() { return g_runFolder; }
}  // namespace qt_test

int main(int argc, char** argv) {
    const char* tmp = getenv("TMPDIR");
    std::string made = std::string(tmp && *tmp ? tmp : "/tmp") + "/yt-qt-tests-XXXXXX";
    char* folder = mkdtemp(made.data());
    if (!folder) return 2;
    qt_test::g_runFolder = QString::fromLocal8Bit(folder);
    // After the single-instance claims (static, made later) let go.
    atexit([] { QDir(qt_test::g_runFolder).removeRecursively(); });
    const std::string nowhere = std::string("unix:path=") + folder + "/no-bus";
    const char* bus = getenv("YT_QT_TEST_EXIT_ROW_BUS");  // the parent's private bus
    if (!getenv("YT_QT_TEST_CHILD") && !getenv("YT_QT_TEST_SOUND_CHILD"))
        setenv("XDG_RUNTIME_DIR", folder, 1);
    // Files the program writes for its user go into the run's folder too.
    setenv("XDG_DATA_HOME", (std::string(folder) + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (std::string(folder) + "/config").c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", bus ? bus : nowhere.c_str(), 1);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", bus ? bus : nowhere.c_str(), 1);
    setenv("QT_QPA_PLATFORM", getenv("QT_QPA_PLATFORM") ? getenv("QT_QPA_PLATFORM") : "offscreen",
           1);
    // No sound server unless a test starts one (none is started on demand).
    if (!getenv("YT_QT_TEST_SOUND_CHILD"))
        setenv("PULSE_SERVER", (std::string("unix:") + folder + "/no-sound-server").c_str(), 1);
    // Quiet about the missing audio device.
    setenv("QT_LOGGING_RULES", "qt.multimedia*=false", 0);
    // This run's single-instance claims are its own (children share them),
    // apart from those of the real program a test starts.
    if (!getenv("YT_QT_TEST_CLAIM_SUFFIX"))
        setenv("YT_QT_TEST_CLAIM_SUFFIX", ("-test" + std::to_string(getpid())).c_str(), 1);
    platform::qt::SetInstanceClaimSuffix(getenv("YT_QT_TEST_CLAIM_SUFFIX"));
    QApplication app(argc, argv);
    int rc;
    if (getenv("YT_QT_TEST_SOUND_CHILD")) {
        rc = SoundChild();
    } else if (bus) {
        rc = ExitRowChild();
    } else if (getenv("YT_QT_TEST_CHILD")) {
        rc = HeldInstanceChild();
    } else {
        ::testing::InitGoogleTest(&argc, argv);
        rc = RUN_ALL_TESTS();
    }
    return rc;
}
