// The open-file, save-file and folder dialogs through the headless backend.
#include <gtest/gtest.h>

#include "gentoolcmd/gentoolcmd.h"
#include "platform/headless.h"
#include "system_test_support.h"

namespace gentoolcmd {
namespace {

using namespace std::string_literals;

// Runs the open, save and folder dialogs without a screen: a test queues an answer in the headless
// session, calls the function, then reads back the request the session recorded. Each dialog uses
// up one answer, so it must be queued before the call, and a dialog with none left counts as
// cancelled. File and folder requests land in the same list, told apart by Folder.
class DialogTest : public ::testing::Test {
  protected:
    platform::headless::Session s;
    system_test::TestForm frm;
};

TEST_F(DialogTest, SaveDialogAsksWithTheSaveFlagsAndReturnsThePath) {
    s.OnFileDialog(u"/home/user/out.txt");
    // The s suffix keeps the embedded NULs. Without it the string would be built from a plain
    // pointer and end at the first NUL, leaving only the first label.
    const std::u16string filter = u"ﾃｷｽﾄ (*.txt)\0*.txt\0すべてのﾌｧｲﾙ (*.*)\0*.*"s;
    EXPECT_EQ(ShowSaveFile(frm, filter, u"/home/user"), u"/home/user/out.txt");
    ASSERT_EQ(s.FileDialogs().size(), 1u);
    const auto& r = s.FileDialogs()[0];
    EXPECT_FALSE(r.Folder);
    EXPECT_EQ(r.OwnerName, u"FrmTest");
    EXPECT_TRUE(r.Request.Save);
    // Differs from the open dialog's 0x81804 only in the bit 0x2.
    EXPECT_EQ(r.Request.Flags, 0x81806u);
    EXPECT_EQ(r.Request.FilterIndex, 1);
    EXPECT_EQ(r.Request.InitialDir, u"/home/user");
    EXPECT_TRUE(r.Request.Title.empty());
    // The last pattern gets its NUL.
    EXPECT_EQ(r.Request.Filter, filter + u'\0');
}

TEST_F(DialogTest, OpenDialogAsksWithTheOpenFlagsAndTheFirstFilterEntry) {
    s.OnFileDialog(u"/snd/ALARM.wav");
    const std::u16string filter = u"ｻｳﾝﾄﾞﾌｧｲﾙ (*.wav)\0*.wav\0すべてのﾌｧｲﾙ (*.*)\0*.*\0"s;
    EXPECT_EQ(ShowOpenFile(frm, filter, u""), u"/snd/ALARM.wav");
    EXPECT_EQ(ShowOpenFile(frm, filter, u""), u"");  // cancelled
    ASSERT_EQ(s.FileDialogs().size(), 2u);
    const auto& r = s.FileDialogs()[0].Request;
    EXPECT_FALSE(r.Save);
    EXPECT_EQ(r.Flags, 0x81804u);
    EXPECT_EQ(r.FilterIndex, 1);
    EXPECT_EQ(r.Filter, filter);  // already ended by its NUL: unchanged
}

TEST_F(DialogTest, ResultsAreCutAtTheFirstNulAndOverlongPathsRefused) {
    struct Case {
        std::u16string Answer;
        std::u16string Expected;
    };
    // A slash and 254 letters make 255 characters, the longest path that still comes back. With
    // one more, 256, the result is empty rather than a shortened path that would name another
    // file.
    const std::u16string longest = u"/" + std::u16string(254, u'a');
    const Case cases[] = {
        {u"", u""},  // cancelled
        {u"/tmp/a.txt\0/tmp/junk"s, u"/tmp/a.txt"},
        {longest, longest},
        {longest + u"b", u""},
    };
    for (const Case& c : cases) {
        s.OnFileDialog(c.Answer);
        EXPECT_EQ(ShowSaveFile(frm, u"*.*", u""), c.Expected);
        s.OnFileDialog(c.Answer);
        EXPECT_EQ(ShowOpenFile(frm, u"*.*", u""), c.Expected);
        s.OnFolderDialog(c.Answer);
        EXPECT_EQ(SelectFolder(frm, 0), c.Expected);
    }
}

TEST_F(DialogTest, FolderDialogShowsItsTitle) {
    s.OnFolderDialog(u"/srv/data");
    EXPECT_EQ(SelectFolder(frm), u"/srv/data");
    ASSERT_EQ(s.FileDialogs().size(), 1u);
    EXPECT_TRUE(s.FileDialogs()[0].Folder);
    EXPECT_EQ(s.FileDialogs()[0].Request.Title, u"ﾌｫﾙﾀﾞを選択してください");
    EXPECT_EQ(s.FileDialogs()[0].OwnerName, u"FrmTest");
}

}  // namespace
}  // namespace gentoolcmd
