// File procedures where this system's own rights and file kinds come in.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "gentoolcmd/gentoolcmd.h"
#include "platform/headless.h"
#include "system_test_support.h"
#include "text_test_support.h"

namespace gentoolcmd {
namespace {

using system_test::kSep;
using system_test::TempFolder;
using system_test::WriteFile;
namespace fs = std::filesystem;

// Checks file tests, deletion and folder creation where Unix rights, pipes and colons in names
// decide the outcome. The cases are built in a temporary folder, and the two that rest on denied
// rights are skipped for root, whom those rights do not stop.
TEST(ExistFile, FalseForAFileThatCannotBeRead) {
    if (system_test::RunningAsRoot()) GTEST_SKIP() << "root reads every file";
    TempFolder t;
    WriteFile(t / "locked.txt", "x");
    ::chmod((t / "locked.txt").c_str(), 0);
    EXPECT_FALSE(ExistFile(t.Text("locked.txt")));
}

TEST(ExistFile, DoesNotHangOnAPipeWithoutWriter) {
    TempFolder t;
    ASSERT_EQ(::mkfifo((t / "pipe").c_str(), 0600), 0);
    // A plain blocking open for reading would wait here for a writer that never comes, and the
    // test would hang instead of failing.
    EXPECT_TRUE(ExistFile(t.Text("pipe")));
}

TEST(ExistKill, AFailedDeletionReachesTheCaller) {
    if (system_test::RunningAsRoot()) GTEST_SKIP() << "root deletes in any folder";
    TempFolder t;
    WriteFile(t / "ro" / "a.txt", "x");
    ::chmod((t / "ro").c_str(), 0555);
    // Deleting a file takes the write right on its folder, not on the file. Mode 0555 still lets
    // a.txt be found, so it is the removal itself that fails.
    EXPECT_EQ(text_test::KindOf([&] { ExistKill(t.Text("ro/a.txt")); }),
              ErrorKind::PermissionDenied);
    EXPECT_TRUE(fs::exists(t / "ro" / "a.txt"));
}

TEST(DirMake, AColonInAFolderNameIsNoDrive) {
    platform::headless::Session s;
    TempFolder t;
    // After the added separator the only one left follows the colon.
    std::u16string colon = t.Text("x:");
    DirMake(colon);
    EXPECT_EQ(colon, t.Text("x:") + kSep);
    EXPECT_FALSE(fs::exists(t / "x:"));
}

}  // namespace
}  // namespace gentoolcmd
