// Where the settings file lies: beside a portable copy, in the user's own
// settings folder for an installed copy whose folder the user may not write.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/headless.h"
#include "platform/pump.h"
#include "platform/system.h"
#include "timer/main_window/frm_main.h"
#include "timer/timer_test_support.h"

namespace timer {
namespace {

using platform::UserFolderKind;
using platform::headless::Action;

constexpr char16_t kIni[] = u"Yudetama Timer.Ini";

// Uses the platform's own separator because the tests compare whole paths as strings.
std::u16string Join(std::u16string folder, std::u16string_view name) {
    folder += platform::NativePathSeparator();
    folder += name;
    return folder;
}

// One run that types a name and quits through the quit button.
std::u16string RunAndQuit(const std::u16string& programFolder, const std::u16string& userFolder,
                          const std::u16string& typed) {
    platform::headless::Session s;
    s.SetProgramFolder(programFolder);
    s.SetUserFolder(UserFolderKind::Settings, userFolder);
    FrmMain frm;
    // Typing comes at 1 and the quit click at 2, so the name is in the box before the program
    // saves and ends. An empty name leaves the box alone.
    if (!typed.empty()) s.After(1, Action::TypeText(u"FrmMain.TxtUser", typed));
    s.After(2, Action::Click(u"FrmMain.CmdEnd"));
    platform::Run([&] { frm.Form_Initialize(); });
    // Has to be an EXPECT: a fatal ASSERT returns without a value and is not allowed in a function
    // that returns one.
    EXPECT_TRUE(s.MessageBoxes().empty()) << "no box about the settings file";
    return frm.SettingsFilePath();
}

TEST(SettingsFolder, AnUnwritableProgramFolderKeepsTheSettingsInTheUsersFolder) {
    test::TempFolder home;
    const std::u16string user = Join(Join(home.Path(), u"config"), u"yudetama-timer");
    const std::u16string program = test::UnwritableFolder();
    // If the folder could be written, the settings would rightly stay there and the rest would
    // prove nothing.
    ASSERT_FALSE(platform::FolderWritable(program));

    const std::u16string path = RunAndQuit(program, user, u"ゆで卵");
    EXPECT_EQ(path, Join(user, kIni));
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(path)));
    // The next start reads them back from there.
    platform::headless::Session s;
    s.SetProgramFolder(program);
    s.SetUserFolder(UserFolderKind::Settings, user);
    // A new form in a new session, with nothing typed, so the name can only come from the saved
    // file.
    FrmMain frm;
    platform::Run([&] { frm.Form_Initialize(); });
    EXPECT_EQ(frm.TxtUser.Text(), u"ゆで卵");
}

// The user's folder is offered here too but must not be used or created.
TEST(SettingsFolder, AWritableProgramFolderKeepsThemBesideTheProgram) {
    test::TempFolder program, home;
    const std::u16string user = Join(home.Path(), u"yudetama-timer");
    EXPECT_EQ(RunAndQuit(program.Path(), user, u""), Join(program.Path(), kIni));
    EXPECT_TRUE(program.Exists(kIni));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(user)));
}

// No settings folder is given to the session, so the program's folder is the answer even though it
// cannot be written.
TEST(SettingsFolder, WithoutAUserFolderTheProgramFolderStays) {
    const std::u16string program = test::UnwritableFolder();
    platform::headless::Session s;
    s.SetProgramFolder(program);
    EXPECT_EQ(platform::SettingsFolder(kIni), program);
}

// The folder must be empty after the probe, as a file left there would appear beside the program.
// A folder that does not exist counts as not writable.
TEST(SettingsFolder, TheWritableProbeLeavesNothingBehind) {
    test::TempFolder folder;
    EXPECT_TRUE(platform::FolderWritable(folder.Path()));
    EXPECT_TRUE(folder.Names().empty());
    EXPECT_FALSE(platform::FolderWritable(Join(folder.Path(), u"none")));
}

}  // namespace
}  // namespace timer
