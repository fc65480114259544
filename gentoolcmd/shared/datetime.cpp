/*
 * Turns date and time text into whole days plus seconds, and counts of seconds back into clock
 * text. The small readers share one position into the text: each moves it past what it accepted,
 * and the first failure ends the whole attempt. ReadDateTime tries a bare time first, then a date
 * with an optional time, and shifts the day number so that 1899/12/30 is day 0. The weekday and
 * total-seconds helpers rely on that same base.
 */
#include "shared/datetime.h"

namespace gentoolcmd::detail {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Reads a run of ASCII digits at pos (between min and max of them) and moves
// pos past it.
bool ReadDigits(std::u16string_view text, size_t& pos, size_t min, size_t max, int& value) {
    size_t start = pos;
    int v = 0;
    while (pos < text.size() && pos - start < max && IsDigit(text[pos])) {
        v = v * 10 + (text[pos] - u'0');
        ++pos;
    }
    // A longer run is refused, not split: with max 2, "123" stops before the 3 and fails. On
    // failure value is untouched, but pos may already have moved.
    if (pos - start < min || (pos < text.size() && IsDigit(text[pos]))) return false;
    value = v;
    return true;
}

bool Expect(std::u16string_view text, size_t& pos, char16_t c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

// "H:MM" or "H:MM:SS" filling the whole rest of the text.
bool ReadTime(std::u16string_view text, size_t pos, int32_t& seconds) {
    int h = 0, m = 0, s = 0;
    if (!ReadDigits(text, pos, 1, 2, h) || !Expect(text, pos, u':') ||
        !ReadDigits(text, pos, 2, 2, m)) {
        return false;
    }
    if (pos < text.size()) {
        if (!Expect(text, pos, u':') || !ReadDigits(text, pos, 2, 2, s)) return false;
    }
    if (pos != text.size() || h > 23 || m > 59 || s > 59) return false;
    seconds = h * 3600 + m * 60 + s;
    return true;
}

// Days from 1970/01/01 in the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    y -= m <= 2;
    // Rounds down for negative years too, so yoe stays within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Years are counted from March, so the leap day falls at the end and needs no special case.
    // December is month 9 here: for the 30th, (153 * 9 + 2) / 5 + 29 = 304.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Works out to -25569, which makes 1970/01/01 day 25569.
const int64_t kBaseDay = DaysFromCivil(1899, 12, 30);

}  // namespace

std::optional<DateTime> ReadDateTime(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);

    DateTime result;
    // ReadTime sets Seconds only on success, so a failed try leaves it 0 for a date without a
    // time.
    if (ReadTime(text, 0, result.Seconds)) return result;  // a time alone: the base day

    size_t pos = 0;
    int year = 0, month = 0, day = 0;
    const size_t yearStart = pos;
    if (!ReadDigits(text, pos, 2, 4, year)) return std::nullopt;
    const size_t yearDigits = pos - yearStart;
    if (yearDigits == 3 || pos >= text.size()) return std::nullopt;
    const char16_t sep = text[pos];
    // A dash needs a four-digit year: "24/1/2" is read, "24-1-2" is not.
    if (!(sep == u'/' || (sep == u'-' && yearDigits == 4))) return std::nullopt;
    ++pos;
    if (!ReadDigits(text, pos, 1, 2, month) || !Expect(text, pos, sep) ||
        !ReadDigits(text, pos, 1, 2, day)) {
        return std::nullopt;
    }
    if (yearDigits == 2) {
        year += year < 30 ? 2000 : 1900;
    } else if (year < 100) {
        return std::nullopt;
    }
    // The month is tested first because DaysInMonth uses it as an array index.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
        return std::nullopt;
    }
    if (pos < text.size()) {
        if (!IsBlank(text[pos])) return std::nullopt;
        while (pos < text.size() && IsBlank(text[pos])) ++pos;
        if (!ReadTime(text, pos, result.Seconds)) return std::nullopt;
    }
    result.Days = DaysFromCivil(year, month, day) - kBaseDay;
    return result;
}

int DaysInMonth(int64_t year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Seconds count forward even before the base day: day -1 at 01:00:00 gives -86400 + 3600 = -82800.
int64_t TotalSeconds(const DateTime& value) { return value.Days * 86400 + value.Seconds; }

int Weekday(const DateTime& value) {
    // The base day was a Saturday (7).
    return static_cast<int>(((value.Days + 6) % 7 + 7) % 7) + 1;
}

std::u16string FormatNumber00(int64_t value) {
    const bool negative = value < 0;
    // Work on the unsigned magnitude so that the most negative value is safe.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::u16string digits;
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    // Padding comes before the sign, so -5 becomes "-05".
    if (digits.size() < 2) digits.insert(digits.begin(), u'0');
    if (negative) digits.insert(digits.begin(), u'-');
    return digits;
}

// 90000 gives "25:00:00" and -3661 gives "-01:-01:-01".
std::u16string FormatClock(int64_t seconds) {
    // C++ division cuts toward zero and the remainder keeps the dividend's sign.
    return FormatNumber00(seconds / 3600) + u":" + FormatNumber00(seconds % 3600 / 60) + u":" +
           FormatNumber00(seconds % 60);
}

}  // namespace gentoolcmd::detail
