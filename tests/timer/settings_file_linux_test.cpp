// The settings file against what a POSIX file system lets others plant:
// links, pipes, devices, modes, other users' files, and a kill mid-save.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/codepage.h"
#include "platform/headless.h"
#include "platform/pump.h"
#include "timer/main_window/frm_main.h"
#include "timer/settings_file/settings_file.h"
#include "timer/timer_test_support.h"

namespace timer::settings_file {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// Runs `body` in a child process, as the user nobody when we are root, and
// gives what it returned; the child's own failures count as false.
bool InChild(const std::function<bool()>& body, bool asNobody = false) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (asNobody && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(2);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class SettingsFilePosix : public ::testing::Test {
  protected:
    test::TempFolder folder_;
    std::u16string Path() const { return folder_.Path() + u"/Yudetama Timer.Ini"; }
    fs::path File() const { return fs::path(Path()); }
    static mode_t Mode(const fs::path& p) {
        struct stat st {};
        ::lstat(p.c_str(), &st);
        return st.st_mode & 07777;
    }
};

TEST_F(SettingsFilePosix, ALinkPlantedWhereTheNewFileWasWrittenIsNotFollowed) {
    folder_.WriteBytes(u"victim", "untouched");
    fs::create_symlink(folder_.File(u"victim"), fs::path(Path() + u".new"));
    ASSERT_TRUE(Write(Path(), {{Key::UserName, u"new"}}));
    EXPECT_EQ(folder_.ReadBytes(u"victim"), "untouched");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(File())));
    EXPECT_EQ(folder_.ReadBytes(u"Yudetama Timer.Ini"), "UserName: new\r\n");
}

TEST_F(SettingsFilePosix, PipesAndDevicesAreNotReadNorReplaced) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        {"a link to /dev/null", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make(File());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Read(Path()).status, ReadStatus::Failed);
        EXPECT_FALSE(Write(Path(), {{Key::UserName, u"new"}}));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"Yudetama Timer.Ini"}));
        fs::remove(File());
    }
}

TEST_F(SettingsFilePosix, ASaveKeepsTheModeAndALinkStaysALink) {
    folder_.WriteBytes(u"Yudetama Timer.Ini", "UserName: old\r\n");
    ::chmod(File().c_str(), 0600);
    ASSERT_TRUE(Write(Path(), {{Key::UserName, u"new"}}));
    EXPECT_EQ(Mode(File()), 0600u);

    // The settings kept elsewhere, behind a relative link, as dotfile managers do.
    fs::create_directory(folder_.File(u"real"));
    folder_.WriteBytes(u"real/settings.ini", "UserName: old\r\n");
    ::chmod(folder_.File(u"real/settings.ini").c_str(), 0640);
    fs::remove(File());
    fs::create_symlink("real/settings.ini", File());
    ASSERT_TRUE(Write(Path(), {{Key::UserName, u"linked"}}));
    EXPECT_TRUE(fs::is_symlink(File()));
    EXPECT_EQ(folder_.ReadBytes(u"real/settings.ini"), "UserName: linked\r\n");
    EXPECT_EQ(Mode(folder_.File(u"real/settings.ini")), 0640u);
    EXPECT_EQ(fs::directory_iterator(folder_.File(u"real"))->path().filename(), "settings.ini");
    EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"Yudetama Timer.Ini", "real"}));

    // A link with no target yet: the target is made, the link kept.
    fs::remove(File());
    fs::create_symlink("real/later.ini", File());
    ASSERT_TRUE(Write(Path(), {{Key::UserName, u"first"}}));
    EXPECT_TRUE(fs::is_symlink(File()));
    EXPECT_EQ(folder_.ReadBytes(u"real/later.ini"), "UserName: first\r\n");
}

TEST_F(SettingsFilePosix, WhatMayNotBeWrittenIsNotReplaced) {
    // The folder is everyone's to write; the file and the folder are root's.
    folder_.WriteBytes(u"Yudetama Timer.Ini", "UserName: old\r\n");
    ::chmod(fs::path(folder_.Path()).c_str(), 0777);
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    // Another user's file in a folder we may write.
    EXPECT_FALSE(InChild([this] { return Write(Path(), {{Key::UserName, u"new"}}); }, true));
    EXPECT_EQ(folder_.ReadBytes(u"Yudetama Timer.Ini"), "UserName: old\r\n");
    EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"Yudetama Timer.Ini"}));
}

// The user's file in a folder that is root's: no new file can be made beside
// it, so the file itself is rewritten, keeping its mode and owner. (Without
// root: our own file in a folder we made read-only.)
TEST_F(SettingsFilePosix, AFileWeMayWriteInAFolderWeMayNotIsRewrittenInPlace) {
    const bool root = ::geteuid() == 0;
    const uid_t user = root ? kNobody : ::geteuid();
    const gid_t group = root ? kNobody : ::getegid();
    const auto asUser = [root](const std::function<bool()>& body) {
        return root ? InChild(body, true) : body();
    };
    const auto lockFolder = [this, root](bool locked) {
        ::chmod(fs::path(folder_.Path()).c_str(), locked && !root ? 0555 : 0755);
    };
    folder_.WriteBytes(u"Yudetama Timer.Ini", "UserName: old and longer than the new\r\n");
    if (root) {
        ASSERT_EQ(::chown(File().c_str(), user, group), 0);
    }
    ::chmod(File().c_str(), 0640);
    lockFolder(true);
    struct stat before {};
    ::stat(File().c_str(), &before);
    const std::vector<Entry> entries = {{Key::UserName, u"Zoë"}, {Key::Start, u"0"}};
    EXPECT_TRUE(asUser([this, &entries] { return Write(Path(), entries); }));
    EXPECT_EQ(folder_.ReadBytes(u"Yudetama Timer.Ini"),
              "\xEF\xBB\xBFUserName: Zo\xc3\xab\r\nStart   : 0\r\n");
    struct stat after {};
    ::stat(File().c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, user);
    EXPECT_EQ(after.st_gid, group);
    EXPECT_EQ(Mode(File()), 0640u);
    EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"Yudetama Timer.Ini"}));
    EXPECT_TRUE(asUser([this] { return Read(Path()).entries.size() == 2; }));

    // The old rules hold there too: not a file we may not read, nor one
    // read-only for its owner, nor another user's.
    const auto save = [this] { return Write(Path(), {{Key::UserName, u"new"}}); };
    const std::string kept = folder_.ReadBytes(u"Yudetama Timer.Ini");
    for (mode_t mode : {0200, 0444, 0446}) {
        SCOPED_TRACE(mode);
        ::chmod(File().c_str(), mode);
        EXPECT_FALSE(asUser(save));
        ::chmod(File().c_str(), 0640);
        EXPECT_EQ(folder_.ReadBytes(u"Yudetama Timer.Ini"), kept);
    }
    if (root) {
        ASSERT_EQ(::chown(File().c_str(), 0, 0), 0);
        ::chmod(File().c_str(), 0644);
        EXPECT_FALSE(asUser(save));
        EXPECT_EQ(folder_.ReadBytes(u"Yudetama Timer.Ini"), kept);
    }
    // No first file where the folder takes none.
    lockFolder(false);
    fs::remove(File());
    lockFolder(true);
    EXPECT_FALSE(asUser(save));
    EXPECT_TRUE(folder_.Names().empty());
    lockFolder(false);
}

TEST_F(SettingsFilePosix, LeftoversAreOnlyOurOwnFilesBesideTheLinksTarget) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
    const timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    const auto age = [&hourAgo](const fs::path& p) {
        ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), hourAgo, AT_SYMLINK_NOFOLLOW), 0);
    };
    folder_.WriteBytes(u"Yudetama Timer.Ini", "UserName: x\r\n");
    folder_.WriteBytes(u".yt-000000001.tmp", "theirs");
    ASSERT_EQ(::chown(folder_.File(u".yt-000000001.tmp").c_str(), kNobody, kNobody), 0);
    age(folder_.File(u".yt-000000001.tmp"));
    fs::create_symlink("Yudetama Timer.Ini", folder_.File(u".yt-000000002.tmp"));
    age(folder_.File(u".yt-000000002.tmp"));
    RemoveLeftovers(Path());
    EXPECT_EQ(folder_.Names(), (std::vector<std::string>{".yt-000000001.tmp", ".yt-000000002.tmp",
                                                         "Yudetama Timer.Ini"}));

    // Behind a link, a save makes its files beside the target.
    fs::create_directory(folder_.File(u"real"));
    folder_.WriteBytes(u"real/.yt-000000003.tmp", "ours");
    age(folder_.File(u"real/.yt-000000003.tmp"));
    fs::remove(File());
    fs::create_symlink("real/settings.ini", File());
    RemoveLeftovers(Path());
    EXPECT_TRUE(fs::is_empty(folder_.File(u"real")));
}

TEST_F(SettingsFilePosix, AWriteThatFailsHalfwayLeavesTheOldFileAndNothingElse) {
    folder_.WriteBytes(u"Yudetama Timer.Ini", "UserName: old\r\n");
    // A file size limit below the new content: the write itself fails.
    EXPECT_FALSE(InChild([this] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{8, 8};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return Write(Path(), {{Key::UserName, std::u16string(100, u'x')}});
    }));
    EXPECT_EQ(folder_.ReadBytes(u"Yudetama Timer.Ini"), "UserName: old\r\n");
    EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"Yudetama Timer.Ini"}));
}

TEST_F(SettingsFilePosix, AKillDuringASaveLeavesAWholeOldOrNewFile) {
    const std::vector<Entry> a = {{Key::UserName, std::u16string(3000, u'a')}};
    const std::vector<Entry> b = {{Key::UserName, std::u16string(5000, u'b')}, {Key::Start, u"1"}};
    ASSERT_TRUE(Write(Path(), a));
    const std::string textA = folder_.ReadBytes(u"Yudetama Timer.Ini");
    ASSERT_TRUE(Write(Path(), b));
    const std::string textB = folder_.ReadBytes(u"Yudetama Timer.Ini");
    for (int round = 0; round < 40; ++round) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            for (int n = 0;; ++n) Write(Path(), n % 2 ? a : b);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500 + 997 * (round % 7)));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        const std::string now = folder_.ReadBytes(u"Yudetama Timer.Ini");
        ASSERT_TRUE(now == textA || now == textB) << "round " << round << ": " << now.size();
    }
}

// A program folder whose name is not UTF-8 (Latin-1 "café"): the settings
// are read from it and saved back into it, not into a look-alike.
TEST(ProgramFolderPosix, AFolderNameThatIsNoUtf8KeepsItsSettings) {
    using platform::headless::Action;
    test::TempFolder base;
    const std::string folder = platform::ToUtf8(base.Path()) + "/Timer caf\xE9";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string file = folder + "/Yudetama Timer.Ini";
    { std::ofstream(file, std::ios::binary) << "UserName: ABC\r\nStart   : 0\r\n"; }

    platform::headless::Session s;
    s.SetProgramFolder(platform::FromUtf8(folder));
    s.After(10, Action::Click(u"FrmMain.CmdEnd"));
    FrmMain frm;
    platform::Run([&] { frm.Form_Initialize(); });
    EXPECT_TRUE(s.MessageBoxes().empty());
    EXPECT_EQ(frm.TxtUser.Text(), u"ABC");
    std::ifstream in(file, std::ios::binary);
    const std::string saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(saved.rfind("UserName: ABC\r\n", 0), 0u) << saved;
    EXPECT_NE(saved.find("SaveSet : "), std::string::npos);
    // Nothing beside the folder, nothing else in it.
    EXPECT_EQ(base.Names(), (std::vector<std::string>{"Timer caf\xE9"}));
}

// The program's folder is root's, the settings file the user's: typed, quit,
// started again, the name is there (and nothing else in the folder).
TEST(ProgramFolderPosix, AFolderThatTakesNoNewFileStillKeepsWhatWasTyped) {
    using platform::headless::Action;
    test::TempFolder folder;
    const bool root = ::geteuid() == 0;
    folder.WriteBytes(u"Yudetama Timer.Ini", "UserName: ABC\r\nStart   : 0\r\n");
    const fs::path file = folder.File(u"Yudetama Timer.Ini");
    if (root) {
        ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
    }
    ::chmod(fs::path(folder.Path()).c_str(), root ? 0755 : 0555);
    const auto run = [&folder](const std::u16string& typed) {
        platform::headless::Session s;
        s.SetProgramFolder(folder.Path());
        if (!typed.empty()) s.After(10, Action::TypeText(u"FrmMain.TxtUser", typed));
        s.After(20, Action::Click(u"FrmMain.CmdEnd"));
        FrmMain frm;
        platform::Run([&frm] { frm.Form_Initialize(); });
        return s.MessageBoxes().empty() ? frm.TxtUser.Text() : u"(a message)";
    };
    const auto twice = [&run] {
        return run(u"Zoë 太郎\r\n") == u"Zoë 太郎 " && run(u"") == u"Zoë 太郎 ";
    };
    EXPECT_TRUE(root ? InChild(twice, true) : twice());
    ::chmod(fs::path(folder.Path()).c_str(), 0755);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"Yudetama Timer.Ini"}));
    EXPECT_EQ(folder.ReadBytes(u"Yudetama Timer.Ini").rfind("\xEF\xBB\xBFUserName: Zo\xc3\xab ", 0),
              0u);
}

}  // namespace
}  // namespace timer::settings_file
