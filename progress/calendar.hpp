// Local days as the history writes them, "2024-12-24", and the arithmetic
// the report needs on them: a day some days before another.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace keylark {

// Days since 1970-01-01 of a proleptic Gregorian date "YYYY-MM-DD"; none
// when the text is not such a date.
std::optional<std::int64_t> dayNumber(std::string_view localDay);
// The date "YYYY-MM-DD" of a day number (years 0-9999).
std::string dayText(std::int64_t dayNumber);
// The day offset days after localDay (before it when negative); the text
// itself when it is not a date.
std::string shiftedDay(std::string_view localDay, int offset);

}  // namespace keylark
