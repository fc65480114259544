// Searching, erasing and replacing characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>

#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/text_test_support.h"

namespace gentoolcmd {
namespace {

using namespace std::string_literals;
using text_test::KindOf;
using text_test::kTooLong;
using text_test::Show;

// Checks the functions that search, erase and overwrite characters: EraseString, RePlase,
// InstrChar, SearchCtrlCode and StripTerminator. Tables hold the worked cases, and RePlase is also
// compared on random texts with a plain model, OverwriteStepByStep, that does the same work one
// position at a time. Positions count from 1, and texts too long for sixteen bits must fail with
// an overflow. The last test times these and a few other text functions on texts of the greatest
// length, to catch a walk whose cost grows with the square of the length.
TEST(EraseStringTest, RemovesEveryOccurrenceOfEachCharacter) {
    const struct {
        std::u16string target, erase, expected;
    } table[] = {
        {u"1999/12/16-01", u"/-", u"1999121601"},
        {u"aaXbXX", u"X", u"aab"},
        {u"abc", u"", u"abc"},
        {u"abc", u"xyz", u"abc"},
        {u"", u"a", u""},
        {u"aaaa", u"a", u""},
        {u"a,b;c,", u";,;,", u"abc"},
        {u"AaＡａ", u"a", u"AＡａ"},  // exact codes: case and width differ
        {u"a\0b\0"s, u"\0"s, u"ab"},
    };
    for (const auto& c : table) {
        EXPECT_EQ(EraseString(c.target, c.erase), c.expected) << Show(c.target) << Show(c.erase);
    }
}

// The overwrite of RePlase written out step by step, to hold the real one to.
std::u16string OverwriteStepByStep(std::u16string work, const std::u16string& oldStr,
                                   const std::u16string& newStr, bool anyTarget) {
    // The length can be taken once, since each write replaces k units by k others and the text
    // only shrinks after the loop.
    const size_t n = work.size();
    // Two NULs at most stand in for a shorter replacement, and the final erase drops them. With
    // "abc" and "a" all three units are written and "abcabc" becomes "aa"; with an empty
    // replacement only two are, so each c stays and the result is "cc".
    const std::u16string written = newStr + u"\0\0"s;
    for (size_t i = 0; i < n; ++i) {
        // Without anyTarget the matching places are written, with it the others. The piece is read
        // from the changed text, and i moves by one, so earlier writes take part in later
        // comparisons.
        if ((work.substr(i, oldStr.size()) == oldStr) != anyTarget) {
            // A write stops at the length of the old piece, of the new text with its NULs, or of
            // what is left, whichever is shortest. An empty old piece gives 0 and changes nothing.
            const size_t k = std::min({oldStr.size(), written.size(), n - i});
            work.replace(i, k, written.substr(0, k));
        }
    }
    std::erase(work, u'\0');
    return work;
}

TEST(RePlaseTest, OverwritesInPlace) {
    // A row traced: "aaaa" with "aa" and "ba" goes to "baaa", then "bbaa", then "bbba", because
    // the a just written starts the next match. A replacement longer than the old piece is cut, so
    // the text never grows.
    const struct {
        std::u16string target, oldStr, newStr;
        bool anyTarget;
        std::u16string expected;
    } table[] = {
        {u"2000/01/05", u"/", u"", false, u"20000105"},
        {u"a,b,c", u",", u";", false, u"a;b;c"},
        {u"abc", u"b", u"XY", false, u"aXc"},
        {u"abcdef", u"bcde", u"X", false, u"aXef"},
        {u"aaa", u"aa", u"b", false, u"ba"},
        {u"12-34", u"-", u"x", true, u"xx-xx"},
        {u"abcabc", u"abc", u"ab", false, u"abab"},  // one shorter: the NULs fill the rest
        {u"abcabc", u"abc", u"a", false, u"aa"},     // two shorter
        {u"abcabc", u"abc", u"", false, u"cc"},      // three shorter: the rest stays
        {u"abcdeabcde", u"abcde", u"X", false, u"XdeXde"},
        {u"abc", u"b", u"", false, u"ac"},
        {u"abc", u"ab", u"", false, u"c"},
        {u"abab", u"ab", u"XYZ", false, u"XYXY"},  // only the first |OldStr| units
        {u"aaaa", u"aa", u"ab", false, u"abab"},   // writes feed later pieces
        {u"aaaa", u"aa", u"ba", false, u"bbba"},
        {u"abc", u"", u"X", false, u"abc"},
        {u"abc", u"", u"X", true, u"abc"},
        {u"a-b-", u"-", u"", true, u"--"},
        {u"abab", u"ab", u"", true, u"a"},
        {u"abab", u"ab", u"x", true, u"axxx"},  // the short last piece differs too
        {u"a\0b"s, u"x", u"y", false, u"ab"},   // NULs go even without a match
        {u"axb", u"x", u"\0"s, false, u"ab"},
        {u"", u"a", u"b", true, u""},
        {u"Aa", u"a", u"b", false, u"Ab"},
    };
    for (const auto& c : table) {
        EXPECT_EQ(RePlase(c.target, c.oldStr, c.newStr, c.anyTarget), c.expected)
            << Show(c.target) << " " << Show(c.oldStr) << " " << Show(c.newStr) << " "
            << c.anyTarget;
    }
    EXPECT_EQ(RePlase(u"a b", u" ", u"0"), u"a0b");  // AnyTargetFlag left out
}

TEST(RePlaseTest, AgreesWithTheStepByStepOverwrite) {
    // Small alphabets make matches, overlaps and NULs frequent.
    std::mt19937 random(20240601);
    // The s suffix keeps the NUL as a fourth unit; without it the text would end after the b. The
    // doubled a makes runs and overlapping matches more likely.
    const std::u16string alphabet = u"aab\0"s;
    auto text = [&](size_t maxLen) {
        std::u16string s(std::uniform_int_distribution<size_t>(0, maxLen)(random), u'a');
        for (char16_t& c : s) c = alphabet[random() % alphabet.size()];
        return s;
    };
    for (int round = 0; round < 20000; ++round) {
        // The new text may be longer than the old piece, and each of the three may be empty, so
        // cuts and empty pieces come up as well. The fixed seed gives the same texts on every run.
        const std::u16string target = text(14), oldStr = text(5), newStr = text(7);
        const bool anyTarget = random() % 2 == 0;
        const std::u16string result = RePlase(target, oldStr, newStr, anyTarget);
        ASSERT_EQ(result, OverwriteStepByStep(target, oldStr, newStr, anyTarget))
            << Show(target) << " " << Show(oldStr) << " " << Show(newStr) << " " << anyTarget;
        ASSERT_LE(result.size(), target.size());
    }
}

// The first place in the text counts, not the order of the set: "abc;d,f" gives 4 for the
// semicolon although the comma is named first. 0 means that nothing was found.
TEST(InstrCharTest, FindsTheFirstCharacterOfTheSet) {
    EXPECT_EQ(InstrChar(u"abc,def", u",;"), 4);
    EXPECT_EQ(InstrChar(u"abc;d,f", u",;"), 4);
    EXPECT_EQ(InstrChar(u"abc", u"xyz"), 0);
    EXPECT_EQ(InstrChar(u"abc", u""), 0);
    EXPECT_EQ(InstrChar(u"", u"a"), 0);
    EXPECT_EQ(InstrChar(u"ａa", u"a"), 2);
    EXPECT_EQ(InstrChar(std::u16string(32766, u'a') + u"b", u"cb"), 32767);
}

// Without a stop the result is one past the end, so "abc" gives 4 and an empty text 1. Half-width
// katakana are single bytes in code page 932 and are passed over.
TEST(SearchCtrlCodeTest, StopsAtAControlOrTwoByteCharacter) {
    const std::pair<std::u16string, int16_t> table[] = {
        {u"abc\tdef", 4}, {u"abc", 4},    {u"abあ", 3}, {u"", 1},    {u"\0ab"s, 1}, {u"ｱｲｳ", 4},
        {u"a b~", 5},     {u"ab\x1F", 3}, {u"aＡ", 2},  {u"é\n", 2},  // "?" does not stop the walk
    };
    for (const auto& [text, pos] : table) EXPECT_EQ(SearchCtrlCode(text), pos) << Show(text);
    EXPECT_EQ(SearchCtrlCode(std::u16string(32766, u'a')), 32767);
    // One past the longest text no longer fits 16 bits.
    EXPECT_EQ(KindOf([] { SearchCtrlCode(std::u16string(32767, u'a')); }), ErrorKind::Overflow);
}

// What follows the first NUL is dropped even if it holds text, and a text without a NUL comes back
// whole.
TEST(StripTerminatorTest, CutsAtTheFirstNul) {
    EXPECT_EQ(StripTerminator(u"C:\\WINDOWS\0\0\0"s), u"C:\\WINDOWS");
    EXPECT_EQ(StripTerminator(u"ab\0cd\0"s), u"ab");
    EXPECT_EQ(StripTerminator(u"\0abc"s), u"");
    EXPECT_EQ(StripTerminator(u"abc"), u"abc");
    EXPECT_EQ(StripTerminator(u""), u"");
}

// Each text argument is made too long in turn while the others stay short, so a length check left
// out for one of them shows up.
TEST(SearchTest, TextsBeyondSixteenBitsOverflow) {
    EXPECT_EQ(KindOf([] { EraseString(kTooLong, u"a"); }), ErrorKind::Overflow);
    EXPECT_EQ(KindOf([] { EraseString(u"a", kTooLong); }), ErrorKind::Overflow);
    EXPECT_EQ(KindOf([] { RePlase(kTooLong, u"a", u"b"); }), ErrorKind::Overflow);
    EXPECT_EQ(KindOf([] { RePlase(u"a", kTooLong, u"b"); }), ErrorKind::Overflow);
    EXPECT_EQ(KindOf([] { RePlase(u"a", u"a", kTooLong); }), ErrorKind::Overflow);
    EXPECT_EQ(KindOf([] { InstrChar(kTooLong, u"a"); }), ErrorKind::Overflow);
    EXPECT_EQ(KindOf([] { InstrChar(u"a", kTooLong); }), ErrorKind::Overflow);
    EXPECT_EQ(KindOf([] { SearchCtrlCode(kTooLong); }), ErrorKind::Overflow);
    EXPECT_EQ(KindOf([] { StripTerminator(kTooLong); }), ErrorKind::Overflow);
}

// Texts of the greatest length, with pieces as long as they can be, go
// through in one pass; a quadratic walk would take seconds here.
TEST(LongTextTest, LongestTextsGoThroughQuickly) {
    const std::u16string same(32767, u'a');
    const std::u16string half(16383, u'a');
    // 16383 two-byte characters and one single byte make 32767 bytes, the most that sixteen bits
    // can count.
    const std::u16string wide = std::u16string(16383, u'あ') + u"a";
    const std::u16string digits(32767, u'7');
    const std::u16string katakana(32766, u'ｱ');
    // The code tables are built once, outside the timing.
    ByteLen(u"あ");
    SearchCtrlCode(u"ｱ");

    using Clock = std::chrono::steady_clock;
    // The time covers the check inside the call as well, and the limit applies to each call on its
    // own.
    const auto within = [](const char* what, auto&& call) {
        const auto start = Clock::now();
        call();
        const auto ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        EXPECT_LT(ms, 50.0) << what;
    };
    within("RePlase match", [&] { EXPECT_EQ(RePlase(same, half, half).size(), 32767u); });
    // Each match turns only two units into NULs, and the next one starts right behind them. That
    // happens at 0, 2 and so on up to 16384, which is 8193 times, so 16386 of the 32767 units go
    // and 16381 stay.
    within("RePlase shrink", [&] { EXPECT_EQ(RePlase(same, half, u"").size(), 16381u); });
    // The old piece starts with a b and matches nowhere, so every place is overwritten with NULs
    // and nothing is left.
    within("RePlase any", [&] { EXPECT_EQ(RePlase(same, u"b" + half, u"", true), u""); });
    within("EraseString", [&] { EXPECT_EQ(EraseString(same, same), u""); });
    within("InstrChar", [&] { EXPECT_EQ(InstrChar(same, digits), 0); });
    within("SearchCtrlCode", [&] { EXPECT_EQ(SearchCtrlCode(katakana), 32767); });
    within("ByteMid", [&] { EXPECT_EQ(ByteMid(wide, 32766, 2), u"あ"); });
    // The 16 are bytes: three wide characters take 6, the dots 3, and the end with its single a 7.
    within("FormatPathName", [&] { EXPECT_EQ(FormatPathName(16, wide), u"あああ...あああa"); });
    // The grouped number is far wider than the field, but the cut is made on the left, so the sign
    // at the end stays.
    within("ChangeNum", [&] { EXPECT_EQ(ChangeNum(3, 32767, digits).back(), u'+'); });
    within("Lconv", [&] { EXPECT_EQ(Lconv(4, std::u16string(32767, u' ')).back(), u'0'); });
}

}  // namespace
}  // namespace gentoolcmd
