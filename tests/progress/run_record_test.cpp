#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "progress/run_record.hpp"

namespace keylark {
namespace {

TEST(RunRecordText, TimesWithTheirOffsetAndTheEpochSecond) {
    struct TimeCase {
        const char* name;
        LocalTime time;
        std::string iso;
        std::string day;
        std::int64_t unix;
    };
    const std::vector<TimeCase> cases = {
        {"Epoch", {1970, 1, 1, 0, 0, 0, 0, 0}, "1970-01-01T00:00:00+00:00", "1970-01-01", 0},
        {"EastOfUtc", {2026, 12, 24, 9, 5, 23, 999'999, 3'600}, "2026-12-24T09:05:23+01:00", "2026-12-24", 1798099523},
        {"WestWithHalfHours",
         {2024, 3, 1, 0, 30, 0, 0, -(3 * 3600 + 1800)},
         "2024-03-01T00:30:00-03:30",
         "2024-03-01",
         1709265600},
        {"LeapDayAcrossMidnightUtc",
         {2024, 2, 29, 23, 59, 59, 0, -3600},
         "2024-02-29T23:59:59-01:00",
         "2024-02-29",
         1709254799},
    };
    for (const TimeCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(isoTimeText(row.time), row.iso);
        EXPECT_EQ(localDayText(row.time), row.day);
        EXPECT_EQ(unixSeconds(row.time), row.unix);
    }
}

// The published test values of 64-bit FNV-1a, and a hash continued over a
// second piece equal to the hash of both at once.
TEST(RunRecordText, FowlerNollVoHash) {
    EXPECT_EQ(hashText(fnv1a64("")), "cbf29ce484222325");
    EXPECT_EQ(hashText(fnv1a64("a")), "af63dc4c8601ec8c");
    EXPECT_EQ(hashText(fnv1a64("foobar")), "85944171f73967e8");
    EXPECT_EQ(fnv1a64("bar", fnv1a64("foo")), fnv1a64("foobar"));
    EXPECT_EQ(hashText(0x42), "0000000000000042");
}

// A run of 0 bytes hashed at once, as a hole of a sparse file is, gives what
// hashing every byte of it gives.
TEST(RunRecordText, HashCarriedOverARunOfZeros) {
    for (std::size_t count : {0u, 1u, 2u, 3u, 255u, 4096u, 100'003u}) {
        SCOPED_TRACE(count);
        EXPECT_EQ(fnv1a64Zeros(count, fnv1a64("ab")), fnv1a64("ab" + std::string(count, '\0')));
    }
}

}  // namespace
}  // namespace keylark
