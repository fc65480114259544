// Reading texts as dates and times, and writing counts of seconds as clock
// texts. Shared by the clock strings and the time procedures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gentoolcmd::detail {

// A point in time: whole days from the base day 1899/12/30 (negative before
// it) and seconds into that day.
struct DateTime {
    int64_t Days = 0;
    int32_t Seconds = 0;
};

// Reads "YYYY/MM/DD", "YYYY-MM-DD" or "YY/MM/DD", each optionally followed by
// blanks and "H:MM[:SS]", or a time "H:MM[:SS]" alone (which lies on the base
// day). Blanks around the text are allowed. Two-digit years 00-29 are 20YY,
// 30-99 are 19YY; four-digit years run from 100 to 9999. Dates are checked
// against the Gregorian calendar. Anything else gives no value.
std::optional<DateTime> ReadDateTime(std::u16string_view text);

// Days of a month (1 to 12) in the Gregorian calendar.
int DaysInMonth(int64_t year, int month);

// Seconds from the start of the base day.
int64_t TotalSeconds(const DateTime& value);

// Weekday number with Sunday as 1.
int Weekday(const DateTime& value);

// The number format "00": at least two digits; a negative number is "-"
// followed by at least two digits.
std::u16string FormatNumber00(int64_t value);

// Hours, minutes and seconds of a count of seconds, each with the format
// "00", joined by ":". Remainders keep the count's sign; hours do not wrap.
std::u16string FormatClock(int64_t seconds);

}  // namespace gentoolcmd::detail
