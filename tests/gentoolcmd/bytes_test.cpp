// Byte-wise measuring and cutting in code page 932, and path shortening.
#include <gtest/gtest.h>

#include <string>

#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/text_test_support.h"

namespace gentoolcmd {
namespace {

using text_test::KindOf;
using text_test::kTooLong;
using text_test::Show;

// Half-width katakana count one byte and full-width characters two, so the first row is 4 + 2 * 2
// = 8. A character outside the code page counts as the one byte of its replacement.
TEST(ByteLenTest, CountsOneOrTwoBytesACharacter) {
    const std::pair<std::u16string, int16_t> table[] = {
        {u"ｶﾀｶﾅ漢字", 8}, {u"", 0},    {u"abc", 3}, {u"ＡＢ１", 6},
        {u"あa", 3},      {u"ｱｲｳ", 3}, {u"é", 1},   {u"　", 2},
    };
    for (const auto& [text, bytes] : table) EXPECT_EQ(ByteLen(text), bytes) << Show(text);
}

// `pos` is a byte count for Left and Right but a start position counted from 1 for the Mid kinds.
// Only Mid uses `byteNum`; the other rows hold 0 there.
struct CutCase {
    enum Kind { Left, Right, Mid, MidNoLength } kind;
    std::u16string text;
    int16_t pos;
    int16_t byteNum;
    std::u16string expected;
};

std::u16string Cut(const CutCase& c) {
    switch (c.kind) {
        case CutCase::Left:
            return ByteLeft(c.text, c.pos);
        case CutCase::Right:
            return ByteRight(c.text, c.pos);
        case CutCase::Mid:
            return ByteMid(c.text, c.pos, c.byteNum);
        // Leaves the length out, so that the default argument is tested too.
        case CutCase::MidNoLength:
            return ByteMid(c.text, c.pos);
    }
    return u"";
}

// A character that the cut falls into is kept whole, so a result can be a byte longer than asked:
// 3 bytes from the left of あいう take あ, then い because only 2 bytes are used, giving 4. A Mid start
// inside a character moves back to its beginning. Starts below 1 count as 1, and a length of zero
// or less means up to the end.
TEST(ByteCutTest, NeverSplitsATwoByteCharacter) {
    const CutCase table[] = {
        {CutCase::Left, u"あいう", 3, 0, u"あい"},
        {CutCase::Left, u"abc", 2, 0, u"ab"},
        {CutCase::Left, u"あいう", 1, 0, u"あ"},
        {CutCase::Left, u"aあb", 2, 0, u"aあ"},
        {CutCase::Left, u"ｱｲｳ", 2, 0, u"ｱｲ"},
        {CutCase::Left, u"abc", 0, 0, u""},
        {CutCase::Left, u"abc", -3, 0, u""},
        {CutCase::Left, u"abあ", 4, 0, u"abあ"},
        {CutCase::Left, u"abc", 99, 0, u"abc"},
        {CutCase::Left, u"", 5, 0, u""},
        {CutCase::Right, u"あいう", 3, 0, u"いう"},
        {CutCase::Right, u"abc", 2, 0, u"bc"},
        {CutCase::Right, u"aあb", 2, 0, u"あb"},
        {CutCase::Right, u"abc", 0, 0, u""},
        {CutCase::Right, u"abc", -1, 0, u""},
        {CutCase::Right, u"abc", 3, 0, u"abc"},
        {CutCase::Right, u"abc", 99, 0, u"abc"},
        {CutCase::Mid, u"abあいう", 3, 3, u"あい"},
        {CutCase::MidNoLength, u"あいう", 2, 0, u"あいう"},
        {CutCase::MidNoLength, u"あいう", 3, 0, u"いう"},
        {CutCase::MidNoLength, u"abc", 5, 0, u""},
        {CutCase::Mid, u"abc", 5, 2, u""},
        {CutCase::Mid, u"abc", 4, 1, u""},
        {CutCase::Mid, u"abc", 3, 5, u"c"},
        {CutCase::Mid, u"abc", 0, 2, u"ab"},
        {CutCase::Mid, u"abc", -7, 0, u"abc"},
        {CutCase::Mid, u"abcdef", 2, 3, u"bcd"},
        {CutCase::Mid, u"abcdef", 2, -1, u"bcdef"},
        {CutCase::Mid, u"aあいb", 3, 1, u"あ"},
        {CutCase::Mid, u"", 1, 1, u""},
    };
    for (const CutCase& c : table) {
        EXPECT_EQ(Cut(c), c.expected)
            << "kind " << c.kind << " of " << Show(c.text) << " at " << c.pos << ", " << c.byteNum;
    }
}

// The answer rests on the byte width of the first character, so an empty text has none to judge
// and is an error.
TEST(IsKanjiTest, LooksAtTheFirstCharacterOnly) {
    EXPECT_TRUE(IsKanji(u"あA"));
    EXPECT_FALSE(IsKanji(u"Aあ"));
    EXPECT_TRUE(IsKanji(u"Ａ"));  // any two-byte character, not only kanji
    EXPECT_TRUE(IsKanji(u"ア"));
    EXPECT_FALSE(IsKanji(u"ｱ"));  // half-width katakana take one byte
    EXPECT_FALSE(IsKanji(u"é"));  // not in the code page: measured as its "?"
    EXPECT_EQ(KindOf([] { IsKanji(u""); }), ErrorKind::InvalidArgument);
}

TEST(FormatPathNameTest, KeepsBothEndsAroundThreeDots) {
    const std::u16string program = u"C:\\Program Files\\Icq\\Sounds\\Message.Wav";
    const std::u16string japanese = u"D:\\サウンド\\目覚まし\\ベル音.wav";
    // Both paths must be longer than the 24 bytes used below, or their rows would not test
    // shortening.
    ASSERT_EQ(ByteLen(program), 39);
    ASSERT_EQ(ByteLen(japanese), 31);

    // The rows agree with sides of half the maximum, cut toward zero, less 2 bytes: 24 gives 10,
    // both 10 and 11 give 3, and 5 gives none. A character across a side's limit stays whole, so
    // あ...え takes 7 bytes for a maximum of 6. An empty path fits into 0 bytes but not into -1,
    // which is why only the latter yields dots.
    const struct {
        int16_t maxLength;
        std::u16string path;
        std::u16string expected;
    } table[] = {
        {24, program, u"C:\\Program...essage.Wav"},
        {24, japanese, u"D:\\サウンド...ベル音.wav"},  // ド straddles the cut and stays
        {24, u"C:\\WINDOWS\\CHIMES.WAV", u"C:\\WINDOWS\\CHIMES.WAV"},
        {10, u"abcdefghij", u"abcdefghij"},   // exactly the maximum
        {10, u"abcdefghijk", u"abc...ijk"},   // one byte more
        {11, u"abcdefghijkl", u"abc...jkl"},  // the side length cuts toward zero
        {0, u"ab", u"..."},
        {5, u"abcdef", u"..."},
        {6, u"abcdefg", u"a...g"},
        {7, u"abcdefgh", u"a...h"},
        {6, u"あいうえ", u"あ...え"},
        {0, u"", u""},
        {-1, u"", u"..."},
        {-32768, u"abc", u"..."},
    };
    for (const auto& c : table) {
        EXPECT_EQ(FormatPathName(c.maxLength, c.path), c.expected)
            << Show(c.path) << " in " << c.maxLength;
    }
}

TEST(ByteStringsTest, SixteenBitCountsOverflow) {
    EXPECT_EQ(KindOf([] { ByteLen(kTooLong); }), ErrorKind::Overflow);
    EXPECT_EQ(KindOf([] { ByteLeft(kTooLong, 1); }), ErrorKind::Overflow);
    EXPECT_EQ(KindOf([] { ByteRight(kTooLong, 1); }), ErrorKind::Overflow);
    EXPECT_EQ(KindOf([] { ByteMid(kTooLong, 1, 1); }), ErrorKind::Overflow);
    EXPECT_EQ(KindOf([] { FormatPathName(24, kTooLong); }), ErrorKind::Overflow);

    // Short enough in characters, but the running byte count passes 32,767.
    const std::u16string wide(16384, u'あ');
    // 16384 characters of two bytes make 32768, one more than a 16-bit count holds. The Left and
    // Mid calls below reach the same sum, since after 16383 characters they stand at 32766 and
    // need one more.
    EXPECT_EQ(KindOf([&] { ByteLen(wide); }), ErrorKind::Overflow);
    EXPECT_EQ(KindOf([&] { ByteLeft(wide, 32767); }), ErrorKind::Overflow);
    EXPECT_EQ(KindOf([&] { ByteMid(wide, 32767); }), ErrorKind::Overflow);
    // A walk that stops before passing it is fine.
    EXPECT_EQ(ByteLeft(wide, 4), u"ああ");
    // Passes only if the count runs from the end and stops after two characters; measuring the
    // whole text first would overflow.
    EXPECT_EQ(ByteRight(wide, 3), u"ああ");

    // The largest counts that still fit.
    const std::u16string fits = std::u16string(16383, u'あ') + u"a";
    // 16383 * 2 + 1 is exactly 32767.
    EXPECT_EQ(ByteLen(fits), 32767);
    EXPECT_EQ(ByteLeft(fits, 32767), fits);
    // The two-byte characters fill bytes 1 to 32766, so the last position is the "a".
    EXPECT_EQ(ByteMid(fits, 32767), u"a");
    EXPECT_EQ(ByteLen(std::u16string(32767, u'ｱ')), 32767);
}

}  // namespace
}  // namespace gentoolcmd
