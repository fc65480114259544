// Bit strings, smaller and larger, key translation.
#include "gentoolcmd/bits.h"

#include <string>

#include "gentoolcmd/gentoolcmd.h"

namespace gentoolcmd {

namespace detail {

int32_t ShiftRight(int32_t Value, int16_t Count) {
    const uint32_t low = static_cast<uint32_t>(Value) & 0xFFFFu;
    if (Count <= 0) return static_cast<int32_t>(low);
    if (Count >= 16) return 0;
    return static_cast<int32_t>(low >> Count);
}

}  // namespace detail

std::u16string GetBit(int32_t Bit) {
    std::u16string bits;
    bits.reserve(16);
    for (int16_t n = 15; n >= 0; --n)
        bits.push_back((detail::ShiftRight(Bit, n) & 1) ? u'1' : u'0');
    return bits;
}

int16_t IsMin(int16_t Para1, int16_t Para2) { return Para1 > Para2 ? Para2 : Para1; }

int16_t IsMax(int16_t Para1, int16_t Para2) { return Para1 < Para2 ? Para2 : Para1; }

int16_t ChangeKeyCode(int16_t ChangeKey, int16_t ChangeShift) {
    if (ChangeShift != 2) return ChangeKey;  // only Ctrl alone translates
    switch (ChangeKey) {
        case 113:
            return 112;  // F2 -> F1
        case 116:
            return 116;  // F5
        case 117:
            return 117;  // F6
        case 118:
            return 118;  // F7
        case 119:
            return 119;  // F8
        case 65:
            return 120;  // A -> F9
        case 74:
            return 123;  // J -> F12
        case 48:
            return 39;  // 0 -> Right
        case 49:
            return 122;  // 1 -> F11
        case 50:
            return 36;  // 2 -> Home
        case 51:
            return 47;  // 3 -> Help
        case 53:
            return 33;  // 5 -> Page Up
        case 54:
            return 38;  // 6 -> Up
        case 55:
            return 34;  // 7 -> Page Down
        case 56:
            return 40;  // 8 -> Down
        case 57:
            return 37;  // 9 -> Left
        case 76:
            return 44;  // L -> ","
        default:
            return 0;  // Ctrl swallows every other key
    }
}

}  // namespace gentoolcmd
