// Path pieces: putting folder names together and cutting paths apart.
#include <gtest/gtest.h>

#include <string>

#include "gentoolcmd/gentoolcmd.h"
#include "platform/system.h"
#include "text_test_support.h"

namespace gentoolcmd {
namespace {

using text_test::Case;
using text_test::ExpectAll;
using text_test::Show;

// ソ, 予 and 表 have 0x5C ("\") as their second byte in code page 932.

TEST(AddDirSepTest, EndsTheTextInASeparator) {
    // The check has to go by characters: judged by its last byte, ソ would pass for a path that is
    // already closed and get no separator. An empty text becomes a lone backslash.
    const Case cases[] = {
        {u"C:\\Temp", u"C:\\Temp\\"},
        {u"C:\\Temp\\", u"C:\\Temp\\"},
        {u"", u"\\"},
        {u"C:\\ソ", u"C:\\ソ\\"},
        {u"表", u"表\\"},
        {u"C:\\a/b", u"C:\\a/b\\"},
    };
    ExpectAll(AddDirSep, cases);
}

using AddCurDriveTest = text_test::ProgramFolderTest;

// Only the drive of D:\Tools is used, not its folder. A backslash goes in between when the text
// does not start with one, and \\x keeps both of its own.
TEST_F(AddCurDriveTest, PutsTheProgramDriveInFront) {
    platform::SetProgramFolderOverride(u"D:\\Tools");
    const Case cases[] = {
        {u"", u"D:\\"},
        {u"Program Files\\Sounds\\a.wav", u"D:\\Program Files\\Sounds\\a.wav"},
        {u"\\Windows", u"D:\\Windows"},
        {u"\\\\x", u"D:\\\\x"},
        {u"表\\ソ.wav", u"D:\\表\\ソ.wav"},
    };
    ExpectAll(AddCurDrive, cases);

    // A bare drive is enough, and its letter keeps its case.
    platform::SetProgramFolderOverride(u"e:");
    EXPECT_EQ(AddCurDrive(u"a"), u"e:\\a");
}

// Whichever comes last decides, so C:\a:b and C:a\b both give b. A text that ends in a separator
// or colon has no file name.
TEST(GetFileNameTest, KeepsWhatFollowsTheLastSeparatorOrColon) {
    const Case cases[] = {
        {u"C:\\Dir\\File.txt", u"File.txt"},
        {u"C:File.txt", u"File.txt"},
        {u"C:\\Dir\\", u""},
        {u"File.txt", u"File.txt"},
        {u"", u""},
        {u"C:\\予定\\表.txt", u"表.txt"},
        {u"ソ", u"ソ"},
        {u"a:b:c", u"c"},
        {u"C:\\a:b", u"b"},
        {u"C:a\\b", u"b"},
        {u"C:", u""},
    };
    ExpectAll(GetFileName, cases);
}

// A colon does not count here: C:file.txt has no path, though GetFileName does cut at its colon.
// Of two separators at the end only one is kept.
TEST(GetPathNameTest, KeepsTheTextUpToTheLastSeparator) {
    const Case cases[] = {
        {u"C:\\Dir\\File.txt", u"C:\\Dir\\"},
        {u"C:\\Dir\\", u"C:\\Dir\\"},
        {u"C:\\Dir\\\\", u"C:\\Dir\\"},
        {u"\\", u"\\"},
        {u"\\\\", u"\\"},
        {u"a\\", u"a\\"},
        {u"File.txt", u""},
        {u"", u""},
        {u"C:file.txt", u""},
        {u"C:\\予定\\表.txt", u"C:\\予定\\"},
        {u"表", u""},
        {u"予ソ表", u""},
        // The full-width reverse solidus compares equal to the backslash as text.
        {u"C:\\Dir\uFF3CFile.txt", u"C:\\Dir\uFF3C"},
        {u"\uFF3C", u"\uFF3C"},
    };
    ExpectAll(GetPathName, cases);
}

TEST(GetPathNameTest, LooksBackAtMost260Positions) {
    // With 260 characters behind it a separator is still found. One more and the result is empty,
    // just as for a text without any folder.
    const std::u16string reach(260, u'a');
    EXPECT_EQ(GetPathName(u"\\" + reach), u"\\");
    EXPECT_EQ(GetPathName(u"x\\" + reach), u"x\\");
    EXPECT_EQ(GetPathName(u"\\" + reach + u"a"), u"");
    EXPECT_EQ(GetPathName(u"x\\y\\" + reach + u"a"), u"");
    // The longest text: found at the end, lost in front.
    const std::u16string longest(32766, u'a');
    EXPECT_EQ(GetPathName(longest + u"\\"), longest + u"\\");
    EXPECT_EQ(GetPathName(u"\\" + longest), u"");
}

// Only the part behind the last separator or colon is looked at, so the dot in C:\Dir.old\File
// does not count. Of several dots the last one decides.
TEST(GetFileExtTest, TakesTheExtensionOfTheFileNameOnly) {
    const Case cases[] = {
        {u"C:\\Dir\\Sound.Wav", u"Wav"},
        {u"C:\\Dir.old\\File", u""},
        {u"a.tar.gz", u"gz"},
        {u"File.", u""},
        {u".wav", u"wav"},
        {u"", u""},
        {u"C:.txt", u"txt"},
        {u"C:\\予定.d\\表", u""},
        {u"表.ソ", u"ソ"},
    };
    ExpectAll(GetFileExt, cases);
}

}  // namespace
}  // namespace gentoolcmd
