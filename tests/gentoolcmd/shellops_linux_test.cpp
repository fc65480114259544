// Shell copy, move and delete against the real file system, with the trash
// in a temporary data folder and the questions answered by the headless user.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "gentoolcmd/gentoolcmd.h"
#include "platform/headless.h"
#include "system_test_support.h"

namespace gentoolcmd {
namespace {

using system_test::ReadFile;
using system_test::TempFolder;
using system_test::WriteFile;
namespace fs = std::filesystem;

// Runs Copy and Trash on small trees that each test plants in its own temporary folder, then
// checks the returned status, the files left behind and the message boxes the session recorded.
// The trash is read back as two parallel folders, the items under "files" and one ".trashinfo"
// text per item under "info". Answers to questions have to be registered with the session before
// the call that asks them. Google Test builds the fixture anew for each test, so files and
// recorded boxes do not carry over, but cases looped inside one test share them and therefore use
// folders or names of their own.
class ShellTest : public ::testing::Test {
  protected:
    // The trash's content: name -> restore information.
    std::vector<std::string> TrashedNames() const {
        std::vector<std::string> out;
        std::error_code ec;
        // With the error code, a trash folder that does not exist yet gives an empty list instead
        // of an exception; the mode tests need this, as their first case deletes for good before
        // anything was trashed.
        for (const auto& e : fs::directory_iterator(t / "data" / "Trash" / "files", ec))
            out.push_back(e.path().filename().string());
        // Directory order is unspecified, so the names are sorted to make the list comparable.
        std::sort(out.begin(), out.end());
        return out;
    }
    // A missing information file reads as an empty text, so a search in it fails the test instead
    // of throwing.
    std::string TrashInfo(const std::string& name) const {
        return ReadFile(t / "data" / "Trash" / "info" / (name + ".trashinfo"));
    }
    std::u16string In(const std::string& rel) const { return t.Text(rel); }

    platform::headless::Session s;
    TempFolder t;
    // Declared after the folder because its value is built from it. Members are destroyed in
    // reverse order, so the variable gets its old value back before the folder is removed.
    system_test::ScopedEnv data{"XDG_DATA_HOME", (t / "data").string()};
    system_test::TestForm frm;
};

TEST_F(ShellTest, CopyModesCopyOrMoveAndOverwriteWithoutAsking) {
    struct Case {
        int32_t Mode;
        bool Moves;
    };
    // Modes 0 and 2 copy, 1 and 3 move. Each mode gets its own folder, "m0" to "m3", so a source
    // moved away in one case is not missed by the next.
    for (const Case c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{3, true}}) {
        const std::string dir = "m" + std::to_string(c.Mode);
        WriteFile(t / dir / "src" / "a.txt", "new");
        WriteFile(t / dir / "dest" / "a.txt", "old");
        // Copy takes the name by reference and may rewrite it, so each call gets a variable of its
        // own rather than a temporary.
        std::u16string name = In(dir + "/src/a.txt");
        EXPECT_EQ(Copy(frm, c.Mode, name, In(dir + "/dest")), 1) << c.Mode;
        EXPECT_EQ(ReadFile(t / dir / "dest" / "a.txt"), "new") << c.Mode;
        EXPECT_EQ(fs::exists(t / dir / "src" / "a.txt"), !c.Moves) << c.Mode;
    }
    EXPECT_TRUE(s.MessageBoxes().empty());
}

TEST_F(ShellTest, CopyCreatesTheDestinationAndTakesAFolderWithItsTrailingSeparator) {
    WriteFile(t / "Data" / "sub" / "b.txt", "b");
    WriteFile(t / "Data" / "a.txt", "a");
    // The target does not exist, so a copy that followed the link would find nothing to read.
    fs::create_symlink("/nonexistent/target", t / "Data" / "link");
    // The rights are cut only after the content is written, since the file can then no longer be
    // opened for writing by an ordinary user.
    fs::permissions(t / "Data" / "a.txt", fs::perms::owner_read | fs::perms::owner_exec);
    std::u16string name = In("Data/");
    EXPECT_EQ(Copy(frm, 0, name, In("new/deeper")), 1);
    // The trailing separator is stripped in the caller's variable too, and the folder itself
    // arrives under the destination, not just its content.
    EXPECT_EQ(name, In("Data"));
    EXPECT_EQ(ReadFile(t / "new" / "deeper" / "Data" / "sub" / "b.txt"), "b");
    EXPECT_EQ(ReadFile(t / "new" / "deeper" / "Data" / "a.txt"), "a");
    // Links are copied as links, and a file keeps its rights.
    EXPECT_EQ(fs::read_symlink(t / "new" / "deeper" / "Data" / "link"), "/nonexistent/target");
    // The mask keeps the nine read, write and execute bits and leaves out special ones such as
    // set-group-ID.
    EXPECT_EQ(fs::status(t / "new" / "deeper" / "Data" / "a.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_TRUE(fs::exists(t / "Data" / "a.txt"));
}

TEST_F(ShellTest, CopyTakesTheFilesAPatternMatches) {
    WriteFile(t / "src" / "a.txt", "a");
    WriteFile(t / "src" / "b.txt", "b");
    WriteFile(t / "src" / "c.log", "c");
    WriteFile(t / "src" / "noext", "n");
    std::u16string pattern = In("src/*.txt");
    // One call copies both matches and still reports a single 1, so the status is no count of
    // files.
    EXPECT_EQ(Copy(frm, 0, pattern, In("d1")), 1);
    EXPECT_TRUE(fs::exists(t / "d1" / "a.txt"));
    EXPECT_TRUE(fs::exists(t / "d1" / "b.txt"));
    EXPECT_FALSE(fs::exists(t / "d1" / "c.log"));
    // "*.*" takes names without an extension too.
    std::u16string all = In("src/*.*");
    EXPECT_EQ(Copy(frm, 0, all, In("d2")), 1);
    EXPECT_TRUE(fs::exists(t / "d2" / "noext"));
    EXPECT_TRUE(fs::exists(t / "d2" / "c.log"));
}

TEST_F(ShellTest, CopyWithQuestionsFollowsTheAnswer) {
    struct Case {
        int32_t Answer;
        int16_t Status;
        std::string Content;
    };
    // A No skips the file and still counts as success, 1; only Cancel turns the status into -9. In
    // both cases the old content stays.
    const Case cases[] = {{platform::vb::Yes, 1, "new"},
                          {platform::vb::No, 1, "old"},
                          {platform::vb::Cancel, -9, "old"}};
    for (const Case& c : cases) {
        const std::string dir = "q" + std::to_string(c.Answer);
        WriteFile(t / dir / "src" / "a.txt", "new");
        WriteFile(t / dir / "dest" / "a.txt", "old");
        s.OnMessageBox(u"ファイルの上書きの確認", c.Answer);
        std::u16string name = In(dir + "/src/a.txt");
        EXPECT_EQ(Copy(frm, 4, name, In(dir + "/dest")), c.Status) << c.Answer;
        EXPECT_EQ(ReadFile(t / dir / "dest" / "a.txt"), c.Content) << c.Answer;
    }
    // One box per case: each of the three calls met exactly one existing file.
    EXPECT_EQ(s.MessageBoxes().size(), 3u);
    EXPECT_NE(s.MessageBoxes()[0].Text.find(u"a.txt"), std::u16string::npos);
}

// Mode 5 moves with questions. The Yes given for the folder also covers a.txt inside it, which is
// replaced without a second box, while keep.txt shows that the old folder is merged into and not
// replaced.
TEST_F(ShellTest, MoveMergesAFolderIntoAnExistingOneAfterOneQuestion) {
    WriteFile(t / "src" / "F" / "a.txt", "new a");
    WriteFile(t / "src" / "F" / "sub" / "b.txt", "b");
    WriteFile(t / "dest" / "F" / "a.txt", "old a");
    WriteFile(t / "dest" / "F" / "keep.txt", "keep");
    s.OnMessageBox(u"フォルダの上書きの確認", platform::vb::Yes);
    std::u16string name = In("src/F");
    EXPECT_EQ(Copy(frm, 5, name, In("dest")), 1);
    EXPECT_EQ(ReadFile(t / "dest" / "F" / "a.txt"), "new a");
    EXPECT_EQ(ReadFile(t / "dest" / "F" / "sub" / "b.txt"), "b");
    EXPECT_EQ(ReadFile(t / "dest" / "F" / "keep.txt"), "keep");
    EXPECT_FALSE(fs::exists(t / "src" / "F"));
    EXPECT_EQ(s.MessageBoxes().size(), 1u);
}

TEST_F(ShellTest, CopyFailuresLeaveTheFilesIntactAndReportMinusOne) {
    WriteFile(t / "here" / "a.txt", "a");
    fs::create_directories(t / "tree" / "inner");
    WriteFile(t / "tree" / "x.txt", "x");

    // The four refused calls are a missing file, a pattern without a match, a file copied onto
    // itself and a folder moved into its own subfolder.
    std::u16string missing = In("nothing.txt");
    EXPECT_EQ(Copy(frm, 0, missing, In("out")), -1);
    std::u16string none = In("here/*.none");
    EXPECT_EQ(Copy(frm, 0, none, In("out")), -1);
    // Onto itself: the file must not be emptied.
    std::u16string self = In("here/a.txt");
    EXPECT_EQ(Copy(frm, 0, self, In("here")), -1);
    EXPECT_EQ(ReadFile(t / "here" / "a.txt"), "a");
    // A folder into its own subfolder.
    std::u16string tree = In("tree");
    // Mode 1 is a move, so a wrong start here could lose the source; x.txt must still be in its
    // old place.
    EXPECT_EQ(Copy(frm, 1, tree, In("tree/inner")), -1);
    EXPECT_TRUE(fs::exists(t / "tree" / "x.txt"));
    // Each failure shows the shell's error box.
    EXPECT_EQ(s.MessageBoxes().size(), 4u);
    for (const auto& b : s.MessageBoxes()) EXPECT_EQ(b.Style, platform::vb::Critical);
}

TEST_F(ShellTest, AModeWithoutOperationIsRefused) {
    WriteFile(t / "a.txt", "a");
    for (int32_t mode : {6, -1}) {
        std::u16string name = In("a.txt");
        EXPECT_EQ(Copy(frm, mode, name, In("out")), -1) << mode;
    }
    EXPECT_TRUE(fs::is_directory(t / "out"));  // the destination was made all the same
    EXPECT_FALSE(fs::exists(t / "out" / "a.txt"));
    EXPECT_TRUE(fs::exists(t / "a.txt"));
}

TEST_F(ShellTest, TrashModesDeleteForGoodOrIntoTheTrash) {
    struct Case {
        int32_t Mode;
        bool Trashed;
    };
    // Modes 1 and 3 go to the trash, 0, 2 and 7 delete for good. Mode 7 shows that being odd is
    // not enough to mean the trash.
    for (const Case c :
         {Case{0, false}, Case{1, true}, Case{2, false}, Case{3, true}, Case{7, false}}) {
        const std::string name = "f" + std::to_string(c.Mode) + ".txt";
        WriteFile(t / name, "x");
        EXPECT_EQ(Trash(frm, c.Mode, false, In(name)), 1) << c.Mode;
        EXPECT_FALSE(fs::exists(t / name)) << c.Mode;
        const auto trashed = TrashedNames();
        // The trash fills up over the loop, but each mode's file has its own name, so an earlier
        // item cannot satisfy a later case.
        EXPECT_EQ(std::find(trashed.begin(), trashed.end(), name) != trashed.end(), c.Trashed)
            << c.Mode;
    }
    EXPECT_TRUE(s.MessageBoxes().empty());
}

TEST_F(ShellTest, TheTrashKeepsWhereEachItemCameFrom) {
    // The space and the percent sign have to be escaped in the information file, as %20 and %25;
    // the two files differ only in folder and content.
    WriteFile(t / "one" / "a b%.txt", "1");
    WriteFile(t / "two" / "a b%.txt", "2");
    fs::create_directories(t / "dir" / "inner");
    EXPECT_EQ(Trash(frm, 1, false, In("one/a b%.txt")), 1);
    EXPECT_EQ(Trash(frm, 1, false, In("two/a b%.txt")), 1);
    EXPECT_EQ(Trash(frm, 3, false, In("dir")), 1);
    const auto names = TrashedNames();
    ASSERT_EQ(names.size(), 3u);
    // The second item of the same name gets a name of its own.
    const std::string first = TrashInfo("a b%.txt");
    // The folder's own path is put in unescaped, so this comparison needs a temporary path without
    // characters that the trash escapes.
    EXPECT_NE(first.find("[Trash Info]\nPath=" + (t / "one").string() + "/a%20b%25.txt\n"),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("\nDeletionDate="), std::string::npos);
    // The name chosen for the second item is not fixed here: it is whichever one is neither the
    // plain file name nor "dir".
    const auto second = std::find_if(names.begin(), names.end(), [](const std::string& n) {
        return n != "a b%.txt" && n != "dir";
    });
    ASSERT_NE(second, names.end());
    EXPECT_EQ(ReadFile(t / "data" / "Trash" / "files" / *second), "2");
    EXPECT_NE(TrashInfo(*second).find("/two/a%20b%25.txt"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(t / "data" / "Trash" / "files" / "dir" / "inner"));
}

TEST_F(ShellTest, WildcardsTakeFoldersOnlyWhenTheModeSaysSo) {
    // The folder is called "sub.txt" so that it matches the pattern as well. Mode 0 leaves it
    // standing, mode 2 removes it along with the file.
    for (int32_t mode : {0, 2}) {
        const std::string dir = "w" + std::to_string(mode);
        WriteFile(t / dir / "a.txt", "a");
        fs::create_directories(t / dir / "sub.txt");
        EXPECT_EQ(Trash(frm, mode, false, In(dir + "/*.txt")), 1);
        EXPECT_FALSE(fs::exists(t / dir / "a.txt"));
        EXPECT_EQ(fs::exists(t / dir / "sub.txt"), mode == 0) << mode;
    }
}

TEST_F(ShellTest, DeletingAFolderNeverFollowsItsLinks) {
    WriteFile(t / "outside" / "precious.txt", "keep");
    fs::create_directories(t / "victim");
    // The link points at a real folder with a file in it, so a delete that descended through it
    // would destroy precious.txt.
    fs::create_directory_symlink(t / "outside", t / "victim" / "link");
    EXPECT_EQ(Trash(frm, 2, false, In("victim")), 1);
    EXPECT_FALSE(fs::exists(t / "victim"));
    EXPECT_EQ(ReadFile(t / "outside" / "precious.txt"), "keep");
}

TEST_F(ShellTest, TrashAsksFirstWhenAskedTo) {
    WriteFile(t / "a.txt", "a");
    s.OnMessageBox(u"ファイルの削除の確認", platform::vb::No);
    // A No to the only question gives -9 here, unlike Copy, where a No to overwriting still
    // returns 1.
    EXPECT_EQ(Trash(frm, 1, true, In("a.txt")), -9);
    EXPECT_TRUE(fs::exists(t / "a.txt"));
    s.OnMessageBox(u"ファイルの削除の確認", platform::vb::Yes);
    EXPECT_EQ(Trash(frm, 1, true, In("a.txt")), 1);
    EXPECT_FALSE(fs::exists(t / "a.txt"));
    ASSERT_EQ(s.MessageBoxes().size(), 2u);
    EXPECT_EQ(s.MessageBoxes()[0].Text, u"'a.txt' をごみ箱に移しますか?");
    EXPECT_EQ(s.MessageBoxes()[0].Style, platform::vb::YesNo | platform::vb::Question);
}

TEST_F(ShellTest, TrashRefusesMissingFilesAndNamesOfNoItem) {
    WriteFile(t / "in" / "keep.txt", "k");
    // ".." here names the test's own folder: a fault would take only that.
    for (const std::u16string& name : {In("missing.txt"), In("in/.."), In("in/.")}) {
        // Both ways of deleting are tried, for good and into the trash, since each must refuse the
        // name before it touches anything.
        EXPECT_EQ(Trash(frm, 2, false, name), -1) << detail::ToNative(name);
        EXPECT_EQ(Trash(frm, 1, false, name), -1) << detail::ToNative(name);
    }
    EXPECT_EQ(ReadFile(t / "in" / "keep.txt"), "k");
}

// Another process swaps a folder of the tree for a link to a folder of
// files of the same names while the walk runs: whatever the walk then does,
// it never reaches through the link.
TEST_F(ShellTest, AFolderSwappedForALinkDuringAWalkIsNeverFollowed) {
    // The files have the same names inside and outside the tree, so only the content, "x" or
    // "precious", tells which side was reached.
    const auto plant = [this](const std::string& folder, const std::string& content) {
        for (int i = 0; i < 20; ++i) WriteFile(t / folder / ("f" + std::to_string(i)), content);
    };
    const auto outsideWhole = [this] {
        for (int i = 0; i < 20; ++i)
            if (ReadFile(t / "outside" / ("f" + std::to_string(i))) != "precious") return false;
        return true;
    };
    plant("outside", "precious");
    int reached = 0;
    for (int round = 0; round < 80; ++round) {
        plant("tree/sub", "x");
        std::atomic<bool> stop{false};
        std::thread swapper([&] {
            const fs::path sub = t / "tree" / "sub", kept = t / "tree" / "kept";
            while (!stop) {
                // The rename fails while the walk has already removed the folder or it is not back
                // yet; the loop then simply tries again until it is stopped.
                if (::rename(sub.c_str(), kept.c_str()) != 0) continue;
                ::symlink((t / "outside").c_str(), sub.c_str());
                // The link stays for about 20 microseconds and the real folder for as long, so the
                // walk can meet either one, or see it change between two of its steps.
                std::this_thread::sleep_for(std::chrono::microseconds(20));
                ::unlink(sub.c_str());
                ::rename(kept.c_str(), sub.c_str());
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
        });
        // Even rounds delete and odd rounds copy. The status is ignored, because a call may
        // rightly fail when the folder vanishes under it.
        const bool copying = round % 2 == 1;
        if (copying) {
            std::u16string name = In("tree");
            Copy(frm, 0, name, In("copy"));
        } else {
            Trash(frm, 2, false, In("tree"));
        }
        stop = true;
        // The thread has to end before the checks and the cleanup, or it would go on renaming
        // inside the tree they read and remove.
        swapper.join();
        if (!outsideWhole()) ++reached;
        // A link copied as a link is right; files copied through it are not.
        if (fs::is_directory(fs::symlink_status(t / "copy" / "tree" / "sub")) &&
            ReadFile(t / "copy" / "tree" / "sub" / "f0") == "precious")
            ++reached;
        // Outside is planted again so that damage from one round is not counted in the following
        // ones.
        plant("outside", "precious");
        fs::remove_all(t / "tree");
        fs::remove_all(t / "copy");
    }
    EXPECT_EQ(reached, 0);
}

// Names up to the file system's limit of 255 bytes: the copy's temporary
// file and the trash's information file must not make them longer.
TEST_F(ShellTest, NamesUpToTheLimitAreCopiedAndTrashed) {
    // Ends at 85 characters of 3 bytes, exactly 255 bytes.
    std::string kana;
    while (kana.size() + 3 <= 255) kana += "\xe3\x81\x82";  // あ, 3 bytes
    std::vector<std::string> names = {kana, std::string(255, 'n')};
    // ".trashinfo" takes 10 bytes, so 245 is the longest name that fits with it uncut; 246 is the
    // first that has to be shortened.
    for (size_t size : {246, 247, 248, 250, 254, 255})
        names.push_back(std::string(size - 4, 'a') + ".txt");
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        WriteFile(t / "src" / name, "content");
        std::u16string from = In("src/" + name);
        EXPECT_EQ(Copy(frm, 0, from, In("dest")), 1);
        EXPECT_EQ(ReadFile(t / "dest" / name), "content");
        // Twice the same name: the second gets a number and still fits.
        EXPECT_EQ(Trash(frm, 1, false, In("src/" + name)), 1);
        EXPECT_EQ(Trash(frm, 1, false, In("dest/" + name)), 1);
        EXPECT_FALSE(fs::exists(t / "src" / name));
        EXPECT_FALSE(fs::exists(t / "dest" / name));
    }
    const auto trashed = TrashedNames();
    // Eight names, each trashed once from the source and once from the copy, make 16 items.
    ASSERT_EQ(trashed.size(), 2 * names.size());
    // The information keeps each item's whole name, cut names or not.
    std::multiset<std::string> restored, expected;
    for (const std::string& n : trashed) {
        EXPECT_LE(n.size() + std::string(".trashinfo").size(), 255u) << n;
        EXPECT_EQ(detail::FromNative(n).find(u'\uFFFD'), std::u16string::npos) << n;
        const std::string info = TrashInfo(n);
        const size_t from = info.find("Path="), end = info.find('\n', from);
        ASSERT_NE(from, std::string::npos) << info;
        // Skips the 5 characters of "Path=" and stops before the line end; the part after the last
        // slash is then the item's escaped name.
        const std::string path = info.substr(from + 5, end - from - 5);
        restored.insert(path.substr(path.rfind('/') + 1));
    }
    for (const std::string& name : names) {
        std::string escaped;
        for (unsigned char c : name) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            // Escapes only bytes from 0x80 up, so あ becomes %E3%81%82. That is enough here because
            // the ASCII names hold just letters and a dot.
            escaped += c < 0x80 ? std::string(1, static_cast<char>(c)) : hex;
        }
        expected.insert(escaped);
        // Inserted twice because each name was trashed twice; the multisets compare the counts as
        // well.
        expected.insert(escaped);
    }
    EXPECT_EQ(restored, expected);
    EXPECT_TRUE(s.MessageBoxes().empty());
}

// Names that are no UTF-8 (Latin-1, as an old archive leaves them) are
// found, copied and trashed under their own bytes.
TEST_F(ShellTest, NamesThatAreNoUtf8KeepTheirBytes) {
    // A lone 0xE9 byte followed by ASCII or the end is no valid UTF-8, so both the folder and the
    // file test the way through the module's UTF-16 texts and back.
    const std::string folder = "caf\xE9", name = "r\xE9sum\xE9.txt";
    WriteFile(t / folder / name, "latin");
    EXPECT_TRUE(ExistFile(In(folder + "/" + name)));
    std::u16string from = In(folder);
    EXPECT_EQ(Copy(frm, 0, from, In("dest")), 1);
    EXPECT_EQ(ReadFile(t / "dest" / folder / name), "latin");
    EXPECT_EQ(Trash(frm, 1, false, In(folder + "/" + name)), 1);
    ASSERT_EQ(TrashedNames(), (std::vector<std::string>{name}));
    // The escape is made from the raw byte, %E9, and not from the two bytes é would have in UTF-8.
    EXPECT_NE(TrashInfo(name).find("/caf%E9/r%E9sum%E9.txt\n"), std::string::npos)
        << TrashInfo(name);
    EXPECT_TRUE(s.MessageBoxes().empty());
}

}  // namespace
}  // namespace gentoolcmd
