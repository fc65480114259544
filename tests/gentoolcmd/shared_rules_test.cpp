// The rules every procedure shares: rounding, the leading number of a text,
// the byte width of a character and the code page conversion behind it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/rules.h"
#include "gentoolcmd/text_test_support.h"
#include "platform/codepage.h"

namespace gentoolcmd {
namespace {

using detail::ByteWidth;
using detail::LeadingNumber;
using detail::RoundToInt16;
using detail::RoundToInt32;
using text_test::KindOf;

TEST(ErrorTest, KindsCarryVisualBasicNumbers) {
    const std::pair<ErrorKind, int32_t> table[] = {
        {ErrorKind::InvalidArgument, 5},   {ErrorKind::Overflow, 6},
        {ErrorKind::TypeMismatch, 13},     {ErrorKind::MissingProperty, 438},
        {ErrorKind::BadFileName, 52},      {ErrorKind::FileNotFound, 53},
        {ErrorKind::PermissionDenied, 70}, {ErrorKind::DiskNotReady, 71},
        {ErrorKind::PathFileAccess, 75},   {ErrorKind::PathNotFound, 76},
    };
    for (auto [kind, number] : table) {
        Error e(kind);
        EXPECT_EQ(e.number(), number);
        EXPECT_EQ(e.kind(), kind);
        EXPECT_STRNE(e.what(), "");
    }
    // Callers may catch it as a standard exception.
    EXPECT_THROW(throw Error(ErrorKind::Overflow), std::runtime_error);
}

TEST(RoundingTest, HalvesGoToEven) {
    EXPECT_EQ(RoundToInt16(2.5), 2);
    EXPECT_EQ(RoundToInt16(3.5), 4);
    EXPECT_EQ(RoundToInt16(-2.5), -2);
    EXPECT_EQ(RoundToInt16(-3.5), -4);
    EXPECT_EQ(RoundToInt16(0.4999), 0);
    EXPECT_EQ(RoundToInt32(1234567.5), 1234568);
}

TEST(RoundingTest, OutOfRangeIsOverflow) {
    EXPECT_EQ(RoundToInt16(32767.4), 32767);
    EXPECT_EQ(RoundToInt16(-32768.5), -32768);  // the half goes to the even -32768
    EXPECT_EQ(KindOf([] { RoundToInt16(32767.5); }), ErrorKind::Overflow);
    EXPECT_EQ(KindOf([] { RoundToInt16(-32769); }), ErrorKind::Overflow);
    EXPECT_EQ(KindOf([] { RoundToInt32(2147483647.5); }), ErrorKind::Overflow);
    EXPECT_EQ(KindOf([] { RoundToInt32(NAN); }), ErrorKind::Overflow);
}

TEST(IntDivTest, RoundsDividendThenCutsTowardZero) {
    EXPECT_EQ(detail::IntDiv(7, 2), 3);
    EXPECT_EQ(detail::IntDiv(-7, 2), -3);
    EXPECT_EQ(detail::IntDiv(2.5, 1), 2);
    EXPECT_EQ(detail::IntDiv(3.5, 2), 2);  // 4 / 2
    EXPECT_EQ(KindOf([] { detail::IntDiv(1, 0); }), ErrorKind::InvalidArgument);
}

TEST(LeadingNumberTest, ReadsUpToTheFirstCharacterThatCannotContinue) {
    const std::pair<std::u16string, double> table[] = {
        {u"12", 12}, {u"  12abc", 12}, {u"-5", -5},  {u"+7x", 7}, {u"1.5.3", 1.5},   {u"abc", 0},
        {u"", 0},    {u"-", 0},        {u".5", 0.5}, {u"09", 9},  {u"12:34:56", 12}, {u" - 3", 0},
    };
    for (const auto& [text, value] : table) {
        EXPECT_DOUBLE_EQ(LeadingNumber(text), value) << std::string(text.begin(), text.end());
    }
    // Numbers too long for a double: the largest digits still count, beyond
    // them the value is infinite, and leading zeros never count.
    const std::u16string nines(309, u'9');
    EXPECT_EQ(LeadingNumber(u"1" + std::u16string(308, u'0')), 1e308);
    EXPECT_EQ(LeadingNumber(nines), HUGE_VAL);
    EXPECT_EQ(LeadingNumber(u"-" + nines + nines + u"x"), -HUGE_VAL);
    EXPECT_EQ(LeadingNumber(std::u16string(32000, u'0') + u"25.5"), 25.5);
    EXPECT_EQ(LeadingNumber(u"0." + std::u16string(400, u'0') + u"1"), 0);
}

TEST(StrictNumberTest, AnythingButANumberIsATypeMismatch) {
    EXPECT_DOUBLE_EQ(detail::StrictNumber(u" 19991216 "), 19991216);
    EXPECT_EQ(KindOf([] { detail::StrictNumber(u""); }), ErrorKind::TypeMismatch);
    EXPECT_EQ(KindOf([] { detail::StrictNumber(u"12a"); }), ErrorKind::TypeMismatch);
    EXPECT_EQ(KindOf([] { detail::StrictNumber(u"1.2.3"); }), ErrorKind::TypeMismatch);
}

TEST(ByteWidthTest, FullWidthIsTwoBytesHalfWidthOne) {
    for (char16_t c : std::u16string(u"Aa1 ~\\\tｱｶﾟ｡ﾟ")) EXPECT_EQ(ByteWidth(c), 1) << int(c);
    for (char16_t c : std::u16string(u"あア漢字Ａ１　、ー①")) EXPECT_EQ(ByteWidth(c), 2) << int(c);
    // Characters the code page cannot hold count as the one-byte "?".
    for (char16_t c : std::u16string(u"é€\xD800")) EXPECT_EQ(ByteWidth(c), 1) << int(c);
}

TEST(AnsiCodeTest, TwoByteCodesAreNegative) {
    EXPECT_EQ(detail::AnsiCode(u'A'), 65);
    EXPECT_EQ(detail::AnsiCode(u'\t'), 9);
    EXPECT_EQ(detail::AnsiCode(u'ｱ'), 0xB1);
    EXPECT_EQ(detail::AnsiCode(u'あ'), static_cast<int16_t>(0x82A0));
}

TEST(CodePageTest, ConvertsBothWaysExactly) {
    EXPECT_EQ(platform::ToAnsi(u"あｶA"), "\x82\xA0\xB6\x41");
    EXPECT_EQ(platform::ToAnsi(u"亜"), "\x88\x9F");
    EXPECT_EQ(platform::FromAnsi("\x82\xA0\xB6\x41"), u"あｶA");
    EXPECT_EQ(platform::ToAnsi(u"é"), "?");
    EXPECT_EQ(platform::ToAnsi(u""), "");
}

TEST(CodePageTest, LookAlikesAreRefusedAlikeOnEveryPlatform) {
    // The code page's own forms convert; look-alikes that a lenient table
    // would also map do not, so a text measures the same everywhere.
    EXPECT_EQ(platform::ToAnsi(u"～￢"), "\x81\x60\x81\xCA");
    EXPECT_EQ(platform::ToAnsi(u"¥〜¬"), "???");
    EXPECT_EQ(platform::ToAnsi(u"\U0001F95A"), "??");  // a surrogate pair: two units
    EXPECT_EQ(detail::ByteWidth(u'〜'), 1);
    EXPECT_EQ(detail::ByteWidth(u'～'), 2);
}

TEST(CodePageTest, Utf8BothWaysKeepsEveryByteOfANativeName) {
    EXPECT_EQ(platform::ToUtf8(u"aあ\U0001F95A"), "a\xE3\x81\x82\xF0\x9F\xA5\x9A");
    EXPECT_EQ(platform::FromUtf8("a\xE3\x81\x82\xF0\x9F\xA5\x9A"), u"aあ\U0001F95A");
    // A lone surrogate that stands for no byte is no character.
    EXPECT_EQ(platform::ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
    EXPECT_EQ(platform::ToUtf8(std::u16string(1, u'\xDC7F')), "\xEF\xBF\xBD");
    // Bytes that are no UTF-8 (Latin-1 "é", an overlong "/", an encoded
    // surrogate, a cut-off character) stay themselves, one escape each.
    const std::string odd[] = {"caf\xE9",  "\xC0\xAF",   "\xED\xA0\x80",
                               "\xE3\x81", "\xFF\xFE/x", "\xE3\x81\xE3\x81\x82"};
    for (const std::string& bytes : odd) {
        const std::u16string text = platform::FromUtf8(bytes);
        EXPECT_EQ(platform::ToUtf8(text), bytes);
        EXPECT_EQ(text.find(u'\uFFFD'), std::u16string::npos);
    }
    EXPECT_EQ(platform::FromUtf8("caf\xE9"), u"caf\xDCE9");
    EXPECT_EQ(platform::FromUtf8("\xE3\x81\xE3\x81\x82"), u"\xDCE3\xDC81あ");
    // Every byte value, alone and after a lead byte.
    for (int b = 0; b < 256; ++b) {
        const std::string bytes = {static_cast<char>(b), '\xC3', static_cast<char>(b)};
        EXPECT_EQ(platform::ToUtf8(platform::FromUtf8(bytes)), bytes) << b;
    }
}

TEST(CurrencyTest, FourDecimalPlaces) {
    EXPECT_EQ(Currency(12.5).Raw(), 125000);
    EXPECT_EQ(Currency(-0.00005).Raw(), 0);  // halves to even
    EXPECT_EQ(Currency::FromRaw(-1).Raw(), -1);
    EXPECT_EQ(KindOf([] { Currency c(1e30); }), ErrorKind::Overflow);
}

}  // namespace
}  // namespace gentoolcmd
