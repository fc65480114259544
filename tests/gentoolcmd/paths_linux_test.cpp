// Path pieces where this system's native paths differ.
#include <gtest/gtest.h>

#include <string>

#include "gentoolcmd/gentoolcmd.h"
#include "platform/system.h"
#include "text_test_support.h"

namespace gentoolcmd {
namespace {

using text_test::Case;
using text_test::ExpectAll;
using AddCurDriveTest = text_test::ProgramFolderTest;

// Checks the path functions on paths with slashes. AddDirSep closes such a path with a slash,
// AddCurDrive takes the root as the drive when the program folder has no drive letter, and the
// cutting functions split at either separator.
TEST(AddDirSepTest, NativePathsGetASlash) {
    const Case cases[] = {
        {u"/tmp", u"/tmp/"},
        {u"/tmp/", u"/tmp/"},
        {u"C:\\Temp/", u"C:\\Temp/"},
        {u"a/b", u"a/b/"},
    };
    ExpectAll(AddDirSep, cases);
}

TEST_F(AddCurDriveTest, WithoutADriveLetterTheRootIsTheDrive) {
    platform::SetProgramFolderOverride(u"/opt/yt");
    // Only the first backslash becomes the root slash, so \\x turns into /\x. A text that already
    // starts with a slash stays as it is.
    const Case cases[] = {
        {u"", u"/"},
        {u"\\Windows", u"/Windows"},
        {u"/usr/share/a.wav", u"/usr/share/a.wav"},
        {u"Program Files\\Sounds\\a.wav", u"/Program Files\\Sounds\\a.wav"},
        {u"//x", u"//x"},
        {u"\\\\x", u"/\\x"},
    };
    ExpectAll(AddCurDrive, cases);
}

TEST(PathPiecesTest, SlashSeparatesNativePaths) {
    EXPECT_EQ(GetFileName(u"/usr/share/x.wav"), u"x.wav");
    EXPECT_EQ(GetFileName(u"C:\\a/b"), u"b");
    EXPECT_EQ(GetPathName(u"/usr/share/x.wav"), u"/usr/share/");
    EXPECT_EQ(GetPathName(u"C:\\a/b"), u"C:\\a/");
    EXPECT_EQ(GetPathName(u"/"), u"/");
    EXPECT_EQ(GetFileExt(u"/home/a.b/file"), u"");
    EXPECT_EQ(GetFileExt(u"/home/a.b/file.WAV"), u"WAV");
}

}  // namespace
}  // namespace gentoolcmd
