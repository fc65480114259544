// The settings file against what Windows lets others do to it: devices in
// its place, a file held open by another program, its attributes.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "timer/settings_file/settings_file.h"
#include "timer/timer_test_support.h"

namespace timer::settings_file {
namespace {

class SettingsFileWin32 : public ::testing::Test {
  protected:
    test::TempFolder folder_;
    std::u16string Path() const { return folder_.Path() + u"\\Yudetama Timer.Ini"; }
    // The wide Windows functions take wchar_t, which has 16 bits there, so the UTF-16 units can be
    // copied one by one.
    std::wstring WidePath() const {
        const std::u16string p = Path();
        return std::wstring(p.begin(), p.end());
    }
};

// Opening NUL succeeds and reading it ends at once, so without a check for devices it would pass
// for an empty settings file, and a save into it would seem to work while keeping nothing.
TEST_F(SettingsFileWin32, ADeviceIsNoSettingsFile) {
    for (const std::u16string device : {u"NUL", u"CON", u"\\\\.\\NUL"}) {
        EXPECT_EQ(Read(device).status, ReadStatus::Failed);
        EXPECT_FALSE(Write(device, {{Key::UserName, u"new"}}));
    }
}

TEST_F(SettingsFileWin32, AFileAnotherProgramHoldsIsNotReplaced) {
    folder_.WriteBytes(u"Yudetama Timer.Ini", "UserName: old\r\n");
    // Sharing only for reading lets Read open the file but denies others writing, deleting and
    // renaming for as long as the handle is open.
    const HANDLE held = CreateFileW(WidePath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Read(Path()).status, ReadStatus::Read);
    EXPECT_FALSE(Write(Path(), {{Key::UserName, u"new"}}));
    CloseHandle(held);
    EXPECT_EQ(folder_.ReadBytes(u"Yudetama Timer.Ini"), "UserName: old\r\n");
    EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"Yudetama Timer.Ini"}));
    // The same save works once the handle is closed, so the open handle was the cause.
    EXPECT_TRUE(Write(Path(), {{Key::UserName, u"new"}}));
}

TEST_F(SettingsFileWin32, ASaveKeepsTheFilesAttributes) {
    folder_.WriteBytes(u"Yudetama Timer.Ini", "UserName: old\r\n");
    ASSERT_TRUE(SetFileAttributesW(WidePath().c_str(), FILE_ATTRIBUTE_HIDDEN));
    // Without this check a file system that drops the attribute would look like a fault of the
    // save.
    if (!(GetFileAttributesW(WidePath().c_str()) & FILE_ATTRIBUTE_HIDDEN))
        GTEST_SKIP() << "this file system keeps no hidden attribute";
    // A new file put in place of the old one starts with attributes of its own, so the hidden one
    // has to be carried over.
    ASSERT_TRUE(Write(Path(), {{Key::UserName, u"new"}}));
    EXPECT_TRUE(GetFileAttributesW(WidePath().c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(folder_.ReadBytes(u"Yudetama Timer.Ini"), "UserName: new\r\n");
    SetFileAttributesW(WidePath().c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
}  // namespace timer::settings_file
