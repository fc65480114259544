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

// The Windows start: batch files through the command interpreter.
TEST(WaitShellWindows, RunsABatchFileWithBlanksAndSymbolsInItsName) {
    TempFolder t;
    const fs::path marker = t / "marker.txt";
    WriteFile(t / "a b&c.bat", "@echo off\r\necho done> \"" + marker.string() + "\"\r\n");
    EXPECT_TRUE(WaitShell(t.Text("a b&c.bat"), 0));
    EXPECT_TRUE(fs::exists(marker));
    EXPECT_FALSE(WaitShell(t.Text("missing.bat"), 0));
}

}  // namespace
}  // namespace gentoolcmd
