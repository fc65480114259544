// The input method's reading: the buffer rules, fed with readings, and the
// procedure on controls with and without a window.
#include <gtest/gtest.h>

#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/imebuffer.h"
#include "platform/codepage.h"
#include "platform/headless.h"
#include "system_test_support.h"
#include "text_test_support.h"

namespace gentoolcmd {
namespace {

using detail::ReadingFromBuffer;

TEST(ReadingFromBuffer, CutsTheReadingOutOfTheBuffer) {
    const std::string kana128 = platform::ToAnsi(std::u16string(128, u'ｱ'));  // 128 bytes
    const std::string kana256 = platform::ToAnsi(std::u16string(256, u'ｱ'));  // fills it
    const std::string blank256 = platform::ToAnsi(u"ﾔﾏﾀﾞ ﾀﾛｳ" + std::u16string(248, u'ｱ'));
    const std::string wide128 = platform::ToAnsi(std::u16string(128, u'あ'));  // 256 bytes
    struct Case {
        const char* What;
        std::string Written;
        std::u16string Expected;
    };
    const Case cases[] = {
        {"nothing written", "", u""},
        {"a reading", platform::ToAnsi(u"ﾔﾏﾀﾞ"), u"ﾔﾏﾀﾞ"},
        {"a reading with a blank", platform::ToAnsi(u"ﾔﾏﾀﾞ ﾀﾛｳ"), u"ﾔﾏﾀﾞ ﾀﾛｳ"},
        {"half the buffer", kana128, std::u16string(128, u'ｱ')},
        {"a full buffer without a blank", kana256, u""},
        {"more than fits", kana256 + "xyz", u""},
        {"a full buffer with a blank", blank256, u"ﾔﾏﾀﾞ"},
        // Two-byte characters come back as fewer units, padded with blanks.
        {"a full buffer of two-byte characters", wide128, std::u16string(128, u'あ')},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadingFromBuffer(c.Written), c.Expected) << c.What;
}

TEST(ResultRead, AControlWithoutAWindowIsAMissingProperty) {
    platform::headless::Session s;
    system_test::TestForm frm;
    EXPECT_EQ(text_test::KindOf([&] { ResultRead(frm.Label1); }), ErrorKind::MissingProperty);
}

TEST(ResultRead, AsksTheInputMethodAfreshOnEveryCall) {
    platform::headless::Session s;
    system_test::TestForm frm;
    EXPECT_EQ(ResultRead(frm.Text1), u"");
    s.SetImeReading(u"ﾔﾏﾀﾞ ﾀﾛｳ");
    EXPECT_EQ(ResultRead(frm.Text1), u"ﾔﾏﾀﾞ ﾀﾛｳ");
    EXPECT_EQ(ResultRead(frm), u"ﾔﾏﾀﾞ ﾀﾛｳ");
    // A reading that fills the buffer without a blank is lost, as the buffer rules say.
    s.SetImeReading(std::u16string(300, u'ｱ'));
    EXPECT_EQ(ResultRead(frm.Text1), u"");
    s.SetImeReading(u"");
    EXPECT_EQ(ResultRead(frm.Text1), u"");
}

}  // namespace
}  // namespace gentoolcmd
