/*
 * Turns date texts into day numbers and back, so that moving a date becomes an addition. dayNumber
 * checks the text before daysFromCivil computes, and dayText undoes that computation. shiftedDay
 * chains the two.
 */
#include "progress/calendar.hpp"

#include <cstdio>

namespace keylark {
namespace {

// Howard Hinnant's days-from-civil: a year of March to February puts the
// leap day last, so each 400-year era has the same 146097 days.
std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are lowered first to round down: year -1
    // falls in era -1 as its year 399.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    // Days since 1 March. For 24 December the month counts as 9, giving (153 * 9 + 2) / 5 = 275
    // days before December, plus 23, so 298.
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 719468 is the days from 0000-03-01 to 1970-01-01, so that 1970-01-01 becomes 0.
    return era * 146097 + dayOfEra - 719468;
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
    static constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : lengths[month - 1];
}

// The digits of text from first to first + count, or -1 if any is not one.
int digitsAt(std::string_view text, std::size_t first, std::size_t count) {
    int value = 0;
    for (std::size_t i = first; i < first + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::optional<std::int64_t> dayNumber(std::string_view localDay) {
    if (localDay.size() != 10 || localDay[4] != '-' || localDay[7] != '-') return std::nullopt;
    const int year = digitsAt(localDay, 0, 4);
    const int month = digitsAt(localDay, 5, 2);
    const int day = digitsAt(localDay, 8, 2);
    // A part with a non-digit came back as -1 and fails here. The month is checked before
    // daysInMonth uses it as an index.
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return std::nullopt;
    return daysFromCivil(year, month, day);
}

std::string dayText(std::int64_t dayNumber) {
    // The inverse of daysFromCivil.
    const std::int64_t z = dayNumber + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    // Takes the leap days out before dividing by 365. The last term keeps the era's final day,
    // 146096, in year 399 instead of 400.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0: day 298 gives 1492 / 153 = 9, which is December, and 298 - 275
    // + 1 is the 24th.
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

std::string shiftedDay(std::string_view localDay, int offset) {
    const auto number = dayNumber(localDay);
    if (!number) return std::string(localDay);
    return dayText(*number + offset);
}

}  // namespace keylark
