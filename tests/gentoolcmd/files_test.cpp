// File existence, deletion and folder creation against the real file system.
#include <gtest/gtest.h>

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

// Checks the file and folder procedures against real files in a temporary folder: testing for a
// file, deleting it, warning about a missing one and creating a chain of folders. Results are read
// from the return value, from the disk or from the message boxes that a headless session records.
// DirMake also changes the text it is given, so its tests pass a named string and look at it
// afterwards.
TEST(ExistFile, TellsOpenableFilesFromEverythingElse) {
    TempFolder t;
    WriteFile(t / "empty.txt", "");
    WriteFile(t / "a.txt", "x");
    fs::create_directory(t / "folder");
    struct Case {
        std::u16string Path;
        bool Expected;
    };
    // The wildcard names would match a.txt if they were taken as patterns, and the last name would
    // become a.txt if it were cut at its NUL. All three must be false although that file exists.
    const Case cases[] = {
        {t.Text("empty.txt"), true},
        {t.Text("a.txt"), true},
        {u"", false},
        {t.Text("folder"), false},
        {t.Text("missing.txt"), false},
        {t.Text("*.txt"), false},
        {t.Text("a.tx?"), false},
        {t.Text("a.txt") + std::u16string(1, u'\0') + u"x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ExistFile(c.Path), c.Expected) << text_test::Show(c.Path);
}

TEST(ExistKill, DeletesAnExistingFileAndIgnoresAMissingOne) {
    TempFolder t;
    WriteFile(t / "a.txt", "x");
    ExistKill(t.Text("a.txt"));
    EXPECT_FALSE(fs::exists(t / "a.txt"));
    EXPECT_NO_THROW(ExistKill(t.Text("a.txt")));
    // A folder is no file: it stays.
    fs::create_directory(t / "folder");
    EXPECT_NO_THROW(ExistKill(t.Text("folder")));
    EXPECT_TRUE(fs::exists(t / "folder"));
}

TEST(FileFound, WarnsOnlyAboutAMissingFileWithItsNameInUpperCase) {
    platform::headless::Session s;
    TempFolder t;
    WriteFile(t / "here.txt", "x");
    FileFound(t.Text("here.txt"));
    EXPECT_TRUE(s.MessageBoxes().empty());

    FileFound(u"c:\\data\\a.txt");
    ASSERT_EQ(s.MessageBoxes().size(), 1u);
    EXPECT_EQ(s.MessageBoxes()[0].Text, u"[ C:\\DATA\\A.TXT ] が見つかりません。");
    EXPECT_EQ(s.MessageBoxes()[0].Title, u"警告");
    EXPECT_EQ(s.MessageBoxes()[0].Style, 16);
}

// The session takes the events that DirMake processes on its way and records any message box; the
// folder holds what it creates.
class DirMakeTest : public ::testing::Test {
  protected:
    platform::headless::Session s;
    TempFolder t;
};

TEST_F(DirMakeTest, CreatesEveryMissingLevelAndEndsTheCallersTextWithASeparator) {
    // With or without a trailing separator: the same folders.
    for (const std::u16string& tail : {std::u16string(), kSep}) {
        // Each round gets its own root, so the second has to create all its levels instead of
        // finding those of the first.
        const std::u16string root = t.Text(tail.empty() ? "plain" : "slash");
        const std::u16string path = root + kSep + u"Data" + kSep + u"Work" + kSep + u"Day1";
        // DirMake changes dir in place, so path is kept apart for the comparison. Both rounds
        // expect one separator at the end: it is added when missing and not doubled when present.
        std::u16string dir = path + tail;
        DirMake(dir);
        EXPECT_TRUE(fs::is_directory(detail::ToPath(path)));
        EXPECT_EQ(dir, path + kSep);
    }
}

TEST_F(DirMakeTest, ProcessesEventsBetweenLevels) {
    // A handler that runs during the walk sees the outer levels created.
    std::vector<bool> seen;
    // Each handler notes whether the outer folder exists at the moment it runs. Only the first
    // note is checked, so the test does not depend on how many handlers run during the walk. They
    // hold references to seen, which must outlive the call.
    for (int i = 0; i < 3; ++i)
        s.Post(platform::headless::Action::Call([&] { seen.push_back(fs::exists(t / "a")); }));
    std::u16string dir = t.Text("a") + kSep + u"b";
    DirMake(dir);
    EXPECT_TRUE(fs::is_directory(t / "a" / "b"));
    ASSERT_FALSE(seen.empty());
    EXPECT_FALSE(seen.front());  // the first pass pumps before it creates
}

TEST_F(DirMakeTest, GoesDeeperThanTenLevels) {
    std::u16string dir = t.Text("deep");
    fs::path expected = t / "deep";
    // With "deep" itself, L0 to L13 make 15 missing levels for a single call.
    for (int i = 0; i < 14; ++i) {
        dir += kSep + u"L" + detail::FromPath(std::to_string(i));
        expected /= std::string("L").append(std::to_string(i));
    }
    DirMake(dir);
    EXPECT_TRUE(fs::is_directory(expected));
}

TEST_F(DirMakeTest, ShortTextsAndATrailingColonCreateNothing) {
    std::u16string empty;
    // A text without any separator gets a backslash, as here and for "C:" below, while the paths
    // built with kSep are expected to end in kSep.
    DirMake(empty);
    EXPECT_EQ(empty, u"\\");
    std::u16string root = kSep;
    DirMake(root);
    EXPECT_EQ(root, kSep);
    std::u16string drive = u"C:";
    DirMake(drive);
    EXPECT_EQ(drive, u"C:\\");
}

TEST_F(DirMakeTest, ExistingFoldersAndImpossibleLevelsAreIgnored) {
    fs::create_directories(t / "have" / "this");
    WriteFile(t / "file", "x");
    std::u16string existing = t.Text("have/this");
    EXPECT_NO_THROW(DirMake(existing));
    // A level that is a file cannot hold folders: nothing is reported.
    std::u16string blocked = t.Text("file") + kSep + u"sub";
    EXPECT_NO_THROW(DirMake(blocked));
    EXPECT_FALSE(fs::exists(t / "file" / "sub"));
    // Covers both calls above: neither the existing folder nor the blocked level may bring up a
    // message.
    EXPECT_TRUE(s.MessageBoxes().empty());
}

}  // namespace
}  // namespace gentoolcmd
