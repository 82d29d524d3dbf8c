// The local days of the calendar: before and after a day, across months,
// years and leap days.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "progress/calendar.hpp"

namespace keylark {
namespace {

// Offsets count whole calendar days: 29 days before December 24 is 24 days back to November 30 and
// 5 more to November 25. The year 2100 has no leap day because it divides by 100 but not by 400.
// Text that is no valid day comes back unchanged.
TEST(Calendar, DaysBeforeAndAfter) {
    struct Case {
        const char* name;
        const char* day;
        int offset;
        const char* expected;
    } cases[] = {
        {"SameMonth", "2024-12-24", -6, "2024-12-18"},
        {"AcrossMonths", "2024-12-24", -29, "2024-11-25"},
        {"LeapDay", "2024-03-01", -1, "2024-02-29"},
        {"NoLeapDayIn2100", "2100-03-01", -1, "2100-02-28"},
        {"LeapDayIn2000", "2000-03-01", -1, "2000-02-29"},
        {"AcrossYears", "2025-01-03", -7, "2024-12-27"},
        {"Forward", "2024-12-31", 1, "2025-01-01"},
        {"BeforeTheEpoch", "1970-01-01", -1, "1969-12-31"},
        {"NotADayStaysAsItIs", "2024-02-30", -1, "2024-02-30"},
        {"NotADateAtAll", "yesterday", 1, "yesterday"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shiftedDay(c.day, c.offset), c.expected);
    }
    // Days are counted from 1970-01-01 as day 0. A month without its leading zero is refused just
    // like month 13.
    EXPECT_EQ(dayNumber("1970-01-01"), 0);
    EXPECT_EQ(dayNumber("2024-12-24"), 20081);
    EXPECT_FALSE(dayNumber("2024-1-24"));
    EXPECT_FALSE(dayNumber("2024-13-01"));
}

}  // namespace
}  // namespace keylark
