// Path pieces where this system's native paths differ.
#include <gtest/gtest.h>

#include <string>

#include "gentoolcmd/gentoolcmd.h"
#include "platform/system.h"
#include "text_test_support.h"

namespace gentoolcmd {
namespace {

TEST(PathPiecesTest, SlashIsAPlainCharacter) {
    EXPECT_EQ(GetFileName(u"C:\\a/b"), u"a/b");
    EXPECT_EQ(GetPathName(u"a/b"), u"");
    EXPECT_EQ(GetFileExt(u"C:\\a.b/file"), u"b/file");
}

}  // namespace
}  // namespace gentoolcmd
