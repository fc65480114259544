// Time between two clock texts and the weekday of a date.
#include <string>

#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/rules.h"
#include "shared/datetime.h"

namespace gentoolcmd {

std::u16string TimeDiff(const std::u16string& StartTime, const std::u16string& EndTime) {
    const auto start = detail::ReadDateTime(StartTime);
    const auto end = detail::ReadDateTime(EndTime);
    if (!start || !end) detail::Fail(ErrorKind::TypeMismatch, "Type mismatch");
    // 64-bit seconds: dates centuries apart stay exact.
    return detail::FormatClock(detail::TotalSeconds(*end) - detail::TotalSeconds(*start));
}

std::u16string GetWeek(const std::u16string& DateStr) {
    static const char16_t* const kNames[] = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};
    try {
        const auto date = detail::ReadDateTime(DateStr);
        if (!date) return {};
        const int day = detail::Weekday(*date);
        if (day < 1 || day > 7) return {};
        return kNames[day - 1];
    } catch (...) {
        return {};
    }
}

}  // namespace gentoolcmd
