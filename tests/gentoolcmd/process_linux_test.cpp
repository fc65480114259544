// Starting a program or batch file and waiting for its end, with real
// processes started from files in a temporary folder.
#include <gtest/gtest.h>

#include <chrono>

#include "gentoolcmd/gentoolcmd.h"
#include "system_test_support.h"
#include "text_test_support.h"

namespace gentoolcmd {
namespace {

using system_test::TempFolder;
using system_test::WriteFile;
namespace fs = std::filesystem;

class WaitShellTest : public ::testing::Test {
  protected:
    void Script(const std::string& name, const std::string& body, bool executable) {
        WriteFile(t / name, body);
        fs::permissions(t / name, executable ? fs::perms::owner_all
                                             : fs::perms::owner_read | fs::perms::owner_write);
    }
    std::string Q(const std::string& rel) const {
        return std::string("'").append((t / rel).string()).append("'");
    }
    TempFolder t;
};

TEST_F(WaitShellTest, ReturnsOnlyAfterTheProgramHasEnded) {
    Script("slow.sh", "#!/bin/sh\nsleep 0.4\necho done > " + Q("marker") + "\nexit 3\n", true);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitShell(t.Text("slow.sh"), 1));  // its exit code is no failure of the wait
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    EXPECT_TRUE(fs::exists(t / "marker"));
}

TEST_F(WaitShellTest, AHiddenProgramIsWaitedForToo) {
    Script("quiet.sh", "#!/bin/sh\nsleep 0.2\necho out\necho err >&2\ntouch " + Q("marker") + "\n",
           true);
    EXPECT_TRUE(WaitShell(t.Text("quiet.sh"), 0));
    EXPECT_TRUE(fs::exists(t / "marker"));
}

TEST_F(WaitShellTest, ABatchFileRunsThroughTheInterpreterByItsName) {
    // Neither executable nor safe to read as a command line: the interpreter
    // gets it as its script file.
    for (const std::string name : {"run.bat", "Run.Bat", "x; touch INJECTED; .BAT"}) {
        fs::remove(t / "marker");
        Script(name, "touch " + Q("marker") + "\n", false);
        EXPECT_TRUE(WaitShell(t.Text(name), 1)) << name;
        EXPECT_TRUE(fs::exists(t / "marker")) << name;
    }
    EXPECT_FALSE(fs::exists("INJECTED"));
    EXPECT_FALSE(fs::exists(t / "INJECTED"));
}

TEST_F(WaitShellTest, AMissingFileStartsNothing) {
    EXPECT_FALSE(WaitShell(t.Text("missing.exe"), 1));
    EXPECT_FALSE(WaitShell(t.Text("missing.bat"), 1));
    EXPECT_FALSE(WaitShell(u"", 1));
    EXPECT_FALSE(WaitShell(t.Text(""), 1));  // a folder
}

TEST_F(WaitShellTest, AFileThatIsNoProgramIsAnError) {
    Script("notes.txt", "just text\n", false);
    Script("noshebang",
           "\x7f"
           "ELF garbage",
           true);
    EXPECT_EQ(text_test::KindOf([&] { WaitShell(t.Text("notes.txt"), 1); }),
              ErrorKind::PermissionDenied);
    EXPECT_EQ(text_test::KindOf([&] { WaitShell(t.Text("noshebang"), 1); }),
              ErrorKind::InvalidArgument);
}

}  // namespace
}  // namespace gentoolcmd
