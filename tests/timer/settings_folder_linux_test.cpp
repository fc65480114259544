// The user's folders on Linux and an installed copy's folder that its user
// may not write (run as a user other than root: root may write any folder).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/headless.h"
#include "platform/pump.h"
#include "platform/system.h"
#include "timer/main_window/frm_main.h"
#include "timer/timer_test_support.h"

namespace timer {
namespace test {

// Nobody can create files in /proc/self, not even root, so tests using this folder need no change
// of permissions and run under any account.
std::u16string UnwritableFolder() { return u"/proc/self"; }

}  // namespace test
namespace {

using platform::UserFolderKind;
namespace fs = std::filesystem;

// Sets environment variables for a test and puts them back after it.
class Environment {
  public:
    // A null value removes the variable. The old value is copied into a string because the pointer
    // from getenv may no longer hold after setenv.
    void Set(const char* name, const char* value) {
        // Only the first call for a name saves anything; a second one would otherwise save the
        // test's own value as the original.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Environment() {
        for (const auto& [name, value] : saved_)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }

  private:
    // An entry without a value means the variable was not set before, and the destructor removes
    // it rather than leaving it empty.
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(UserFolders, FollowTheXdgBaseFolders) {
    struct Case {
        const char* config;
        const char* data;
        std::u16string settings, dataFolder;
    } cases[] = {
        {"/c", "/d", u"/c/yudetama-timer", u"/d/yudetama-timer"},
        {nullptr, nullptr, u"/home/u/.config/yudetama-timer",
         u"/home/u/.local/share/yudetama-timer"},
        // Relative or empty: not a base folder, the default holds.
        {"rel", "", u"/home/u/.config/yudetama-timer", u"/home/u/.local/share/yudetama-timer"},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so the variables are back to their original state before the
        // next case sets its own.
        Environment env;
        env.Set("HOME", "/home/u");
        env.Set("XDG_CONFIG_HOME", c.config);
        env.Set("XDG_DATA_HOME", c.data);
        EXPECT_EQ(platform::UserFolder(UserFolderKind::Settings), c.settings);
        EXPECT_EQ(platform::UserFolder(UserFolderKind::Data), c.dataFolder);
    }
}

TEST(UserFolders, AreMadeForTheUserAlone) {
    test::TempFolder home;
    const fs::path top(home.Path());
    // Set explicitly so that the later check compares with a known mode that differs from the 0700
    // given to new folders.
    fs::permissions(top, fs::perms(0755));
    const std::u16string folder = home.Path() + u"/.config/yudetama-timer";
    ASSERT_TRUE(platform::MakeUserFolder(folder));
    EXPECT_TRUE(platform::MakeUserFolder(folder)) << "there already";
    auto mode = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; };
    EXPECT_EQ(mode(top), fs::perms(0755)) << "a folder that was there keeps its mode";
    EXPECT_EQ(mode(top / ".config"), fs::perms(0700));
    EXPECT_EQ(mode(top / ".config/yudetama-timer"), fs::perms(0700));
    // A regular file where a parent folder should be makes the call fail.
    home.WriteBytes(u"file", "x");
    EXPECT_FALSE(platform::MakeUserFolder(home.Path() + u"/file/sub"));
}

// A program folder that its user may read but not write, as /usr/lib is.
class ReadOnlyProgramFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip here keeps the test body from running, but TearDown still runs.
        if (geteuid() == 0) GTEST_SKIP() << "root may write any folder; run as another user";
        user_ = home_.Path() + u"/config/yudetama-timer";
    }
    // Removing files needs write permission on their folder, so it is given back before program_
    // is destroyed.
    void TearDown() override { fs::permissions(fs::path(program_.Path()), fs::perms(0700)); }
    void MakeReadOnly() { fs::permissions(fs::path(program_.Path()), fs::perms(0555)); }

    // One start and quit; the settings file it used.
    std::u16string Run() {
        // The session and its folders must be in place before the form is made, and the click
        // queued before Run starts. The boxes are counted while the session still exists.
        platform::headless::Session s;
        s.SetProgramFolder(program_.Path());
        s.SetUserFolder(UserFolderKind::Settings, user_);
        FrmMain frm;
        s.After(1, platform::headless::Action::Click(u"FrmMain.CmdEnd"));
        platform::Run([&] { frm.Form_Initialize(); });
        boxes_ = s.MessageBoxes().size();
        return frm.SettingsFilePath();
    }

    test::TempFolder program_, home_;
    std::u16string user_;
    size_t boxes_ = 0;
};

// The user's folder does not exist at the start, so the save on quitting has to create it.
TEST_F(ReadOnlyProgramFolder, WithoutASettingsFileTheyGoToTheUsersFolder) {
    MakeReadOnly();
    EXPECT_FALSE(platform::FolderWritable(program_.Path()));
    EXPECT_EQ(Run(), user_ + u"/Yudetama Timer.Ini");
    EXPECT_TRUE(fs::is_regular_file(fs::path(user_) / "Yudetama Timer.Ini"));
    EXPECT_TRUE(program_.Names().empty());
    EXPECT_EQ(boxes_, 0u) << "saved without a word";
}

TEST_F(ReadOnlyProgramFolder, ASettingsFileThereStaysInUse) {
    program_.WriteBytes(u"Yudetama Timer.Ini", "UserName: beside\r\n");
    // The file itself stays writable; only its folder is not. It has to be written before
    // MakeReadOnly, after which no file can be created there.
    fs::permissions(program_.File(u"Yudetama Timer.Ini"), fs::perms(0644));
    MakeReadOnly();
    EXPECT_EQ(Run(), program_.Path() + u"/Yudetama Timer.Ini");
    // The user's folder must not even be created while the file beside the program is in use.
    EXPECT_FALSE(fs::exists(fs::path(user_)));
}

}  // namespace
}  // namespace timer
