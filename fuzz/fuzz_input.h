// Decoding a fuzzer's input into the arguments of the module's procedures:
// numbers favour the edges of 16 and 32 bits, texts mix ASCII, Japanese,
// full-width and broken UTF-16.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>

namespace fuzz {

// Turns one run of fuzzer bytes into typed arguments, each call drawing from the same provider.
// The number methods use one draw to choose between a short list of edge values and the type's
// wider range, while Text spells UTF-16 units out of bytes. The same bytes and order of calls give
// the same values, so a finding can be replayed. The bytes are not copied and must outlive the
// object.
class Input {
  public:
    // longTexts: texts may grow past 32767 units (the 16-bit lengths' edge).
    Input(const uint8_t* data, size_t size, bool longTexts = true)
        : p_(data, size), longTexts_(longTexts) {}

    template <typename T>
    T Pick(std::initializer_list<T> choices) {
        // The list must not be empty, or size() - 1 wraps round to the largest size_t. Once the
        // input is used up, the first choice comes out.
        return *(choices.begin() + p_.ConsumeIntegralInRange<size_t>(0, choices.size() - 1));
    }

    int32_t Int32() {
        // 2147483647 / 15 is 143165576, the last value whose fifteenfold (2147483640) still fits
        // 32 bits.
        static constexpr std::array<int32_t, 16> kEdges = {
            std::numeric_limits<int32_t>::min(),
            std::numeric_limits<int32_t>::min() + 1,
            -2147483647 / 15,
            -32769,
            -32768,
            -1,
            0,
            1,
            2,
            15,
            255,
            32767,
            32768,
            65535,
            2147483647 / 15,
            std::numeric_limits<int32_t>::max(),
        };
        if (p_.ConsumeBool())
            return kEdges[p_.ConsumeIntegralInRange<size_t>(0, kEdges.size() - 1)];
        return p_.ConsumeIntegral<int32_t>();
    }

    int16_t Int16() {
        if (p_.ConsumeBool())
            return Pick<int16_t>({-32768, -32767, -1, 0, 1, 2, 255, 256, 32766, 32767});
        return p_.ConsumeIntegral<int16_t>();
    }

    double Real() {
        // Infinity and NaN come only from this list, as ConsumeFloatingPoint stays within the
        // finite doubles.
        if (p_.ConsumeBool())
            return Pick<double>({0.0, -0.5, 0.5, 1.5, 2.5, -32768.5, 32767.5, 2147483647.5,
                                 -2147483648.5, 1e300, -1e300,
                                 std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN()});
        return p_.ConsumeFloatingPoint<double>();
    }

    bool Flag() { return p_.ConsumeBool(); }

    // Bytes from 0xC0 up take the next byte with them: 0xF6 0x00 gives 0xD800, a lone surrogate.
    // Such a byte at the very end is dropped.
    std::u16string Text() {
        const std::string bytes = p_.ConsumeRandomLengthString(256);
        std::u16string out;
        for (size_t i = 0; i < bytes.size(); ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b < 0x80) {
                out += static_cast<char16_t>(b);
            } else if (b < 0xC0) {
                out += kInteresting[b & 0x3F];
            } else if (i + 1 < bytes.size()) {
                // A raw unit, surrogates included.
                out += static_cast<char16_t>((b & 0x3F) << 10 |
                                             static_cast<unsigned char>(bytes[++i]) << 2);
            }
        }
        // Now and then past what a 16-bit length can count.
        if (longTexts_ && !out.empty() && p_.ConsumeIntegralInRange<int>(0, 31) == 0) {
            // The copy keeps the step fixed while out grows: 3 units end at 32772. An empty piece
            // would loop for ever, hence the test above.
            const std::u16string piece = out;
            while (out.size() < 32768 + piece.size()) out += piece;
        }
        return out;
    }

    // A loop on this must draw something in each pass, or it never ends.
    bool Done() { return p_.remaining_bytes() == 0; }
    FuzzedDataProvider& Provider() { return p_; }

  private:
    // Indexed by a byte's low six bits, so it needs all 64 entries: 0xB1 picks entry 49, 0xD800.
    static constexpr std::array<char16_t, 64> kInteresting = {
        u'あ',  u'ア', u'ｱ',  u'ﾞ',  u'ﾟ',  u'漢',  u'字',  u'ー',  u'・',  u'〜',  u'～',
        u'￥',  u'¥',  u'\\', u'/',  u':',  u'.',   u'*',   u'?',   u'"',   u'<',   u'>',
        u'|',   u' ',  u'　', u'０', u'９', u'Ａ',  u'ｚ',  u'，',  u'．',  u'－',  u'＋',
        u'＄',  u'％', u'年', u'月', u'日', u'時',  u'分',  u'秒',  u'円',  u'万',  u'億',
        u'兆',  u'\0', u'\r', u'\n', u'\t', 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xFFFD, 0xFFFF,
        0xFEFF, u'ß',  u'é',  u'Ω',  u'€',  u'①',   u'Ⅰ',   u'㈱',  u'髙',
    };
    FuzzedDataProvider p_;
    bool longTexts_;
};

}  // namespace fuzz
