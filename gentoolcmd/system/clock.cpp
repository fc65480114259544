// Clock strings: HH:MM:SS and seconds.
#include <string>
#include <string_view>

#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/rules.h"
#include "shared/datetime.h"

namespace gentoolcmd {
namespace {

// Substring by 1-based position that, like Mid, is empty past the end.
std::u16string_view Piece(std::u16string_view text, size_t start, size_t length) {
    if (start > text.size()) return {};
    return text.substr(start - 1, length);
}

int32_t PieceValue(std::u16string_view piece) {
    return detail::RoundToInt32(detail::LeadingNumber(piece));
}

}  // namespace

int32_t TimeToTimer(const std::u16string& TimeStr) {
    const std::u16string_view text = TimeStr;
    // Fixed positions: the colons are never looked at, and the seconds are
    // the last two characters wherever they stand.
    const int32_t hours = PieceValue(Piece(text, 1, 2));
    const int32_t minutes = PieceValue(Piece(text, 4, 2));
    const int32_t seconds = PieceValue(text.substr(text.size() < 2 ? 0 : text.size() - 2));
    return hours * 3600 + minutes * 60 + seconds;
}

std::u16string TimerToTime(int32_t TimerValue) { return detail::FormatClock(TimerValue); }

}  // namespace gentoolcmd
