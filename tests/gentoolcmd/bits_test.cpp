// Bit strings, smaller and larger, key translation.
#include "gentoolcmd/bits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "gentoolcmd/gentoolcmd.h"

namespace gentoolcmd {
namespace {

// The value is cut to 16 bits before the shift and zeros come in from the left: -2 becomes 0xFFFE,
// then 0x7FFF. A count of zero or less shifts nothing, and 16 or more leaves 0.
TEST(ShiftRightTest, ShiftsTheLowSixteenBits) {
    struct Case {
        int32_t value;
        int16_t count;
        int32_t expected;
    };
    const Case cases[] = {
        {0x1234, 0, 0x1234}, {0x1234, -3, 0x1234}, {0x1234, 4, 0x123}, {-1, 0, 0xFFFF},
        {-1, 15, 1},         {-1, 16, 0},          {-1, 32767, 0},     {0x12345, 0, 0x2345},
        {0x7FFF0000, 1, 0},  {INT32_MIN, 0, 0},    {-2, 1, 0x7FFF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(detail::ShiftRight(c.value, c.count), c.expected) << c.value << " >> " << c.count;
    }
}

// Higher bits are dropped, not refused: 0x1A5C3 is written as 0xA5C3.
TEST(GetBitTest, WritesTheLowSixteenBitsMostSignificantFirst) {
    const std::pair<int32_t, std::u16string> cases[] = {
        {5, u"0000000000000101"},       {-1, u"1111111111111111"},
        {65536, u"0000000000000000"},   {32768, u"1000000000000000"},
        {0, u"0000000000000000"},       {-2, u"1111111111111110"},
        {0x1A5C3, u"1010010111000011"}, {INT32_MIN + 1, u"0000000000000001"},
    };
    for (const auto& [bit, expected] : cases) EXPECT_EQ(GetBit(bit), expected) << bit;
}

TEST(MinMaxTest, CompareAsSignedNumbers) {
    EXPECT_EQ(IsMin(3, -7), -7);
    EXPECT_EQ(IsMax(3, -7), 3);
    EXPECT_EQ(IsMin(-7, 3), -7);
    EXPECT_EQ(IsMax(-7, 3), 3);
    EXPECT_EQ(IsMin(5, 5), 5);
    EXPECT_EQ(IsMax(-5, -5), -5);
    // At the ends of the range a comparison by 16-bit difference would wrap.
    EXPECT_EQ(IsMin(INT16_MIN, INT16_MAX), INT16_MIN);
    EXPECT_EQ(IsMax(INT16_MIN, INT16_MAX), INT16_MAX);
}

TEST(ChangeKeyCodeTest, TranslatesCtrlKeysAndSwallowsTheRest) {
    const std::pair<int16_t, int16_t> table[] = {
        {113, 112}, {116, 116}, {117, 117}, {118, 118}, {119, 119}, {65, 120},
        {74, 123},  {48, 39},   {49, 122},  {50, 36},   {51, 47},   {53, 33},
        {54, 38},   {55, 34},   {56, 40},   {57, 37},   {76, 44},
    };
    // Keys outside the table must give 0, among them 52, the one digit key it lacks.
    for (int key = -1; key <= 255; ++key) {
        int16_t expected = 0;
        for (auto [from, to] : table) {
            if (from == key) expected = to;
        }
        EXPECT_EQ(ChangeKeyCode(static_cast<int16_t>(key), 2), expected) << key;
    }
}

TEST(ChangeKeyCodeTest, OtherShiftStatesLeaveTheKey) {
    // The state must be exactly 2: 3, 6, 7 and -2 contain that bit too, yet leave the key alone.
    // Under state 2, 65 would become 120 and 52 would become 0.
    for (int16_t shift : {0, 1, 3, 4, 6, 7, -2}) {
        for (int16_t key : {65, 52, 112, 113, 0}) EXPECT_EQ(ChangeKeyCode(key, shift), key);
    }
}

}  // namespace
}  // namespace gentoolcmd
