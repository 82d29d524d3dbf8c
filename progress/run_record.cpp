/*
 * Finds a character's counts in a run record and turns endings, lesson kinds, times and hashes
 * into the texts and numbers the history uses. The functions share no state; only the first
 * keyCount hands out a reference through which the record can be changed. A hash is carried from
 * call to call, through fnv1a64 for bytes and fnv1a64Zeros for runs of zeros, and hashText writes
 * the result.
 */
#include "progress/run_record.hpp"

#include <cassert>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace keylark {

KeyCount& keyCount(RunToStore& record, char expected) {
    assert(isKeyCode(expected));
    // 'A' (65) lands in slot 33. Callers check isKeyCode first, since the assert is compiled out
    // under NDEBUG.
    return record.keys[static_cast<std::size_t>(expected - firstKeyCode)];
}

const KeyCount& keyCount(const RunToStore& record, char expected) {
    assert(isKeyCode(expected));
    return record.keys[static_cast<std::size_t>(expected - firstKeyCode)];
}

std::string_view endingName(RunEnding ending) {
    switch (ending) {
    case RunEnding::Farewell: return "farewell";
    case RunEnding::LostTerminal: return "lost-terminal";
    case RunEnding::Signal: return "signal";
    case RunEnding::Fatal: return "fatal";
    }
    return "farewell";
}

std::string_view lessonKindName(LessonKind kind) {
    switch (kind) {
    case LessonKind::Drives: return "drives";
    case LessonKind::Course: return "course";
    case LessonKind::File: return "file";
    case LessonKind::Weak: return "weak";
    }
    return "drives";
}

std::string isoTimeText(const LocalTime& time) {
    // The sign is printed on its own, so hours and minutes come from the absolute offset: -12600
    // seconds gives 210 minutes, written "-03:30".
    int offsetMinutes = std::abs(time.utcOffsetSeconds) / 60;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", time.year, time.month, time.day,
                  time.hour, time.minute, time.second, time.utcOffsetSeconds < 0 ? '-' : '+', offsetMinutes / 60,
                  offsetMinutes % 60);
    return text;
}

std::string localDayText(const LocalTime& time) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", time.year, time.month, time.day);
    return text;
}

std::int64_t unixSeconds(const LocalTime& time) {
    using namespace std::chrono;
    sys_days day = year_month_day{year{time.year}, month{static_cast<unsigned>(time.month)},
                                  std::chrono::day{static_cast<unsigned>(time.day)}};
    std::int64_t days = day.time_since_epoch().count();
    // Taking the offset away turns local time into UTC: 01:00 on 1 January 1970 at +3600 gives 0.
    return days * 86'400 + std::int64_t{time.hour} * 3'600 + std::int64_t{time.minute} * 60 + time.second -
        time.utcOffsetSeconds;
}

namespace {
constexpr std::uint64_t fnvPrime = 0x100000001b3ULL;
}  // namespace

std::uint64_t fnv1a64(std::string_view bytes, std::uint64_t hash) {
    // Unsigned, so that a byte of 128 or more is not sign-extended into the upper bits of the
    // hash.
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= fnvPrime;
    }
    return hash;
}

// The prime to the power count, by squaring, wrapping at 2^64 as the byte
// steps do.
std::uint64_t fnv1a64Zeros(std::uint64_t count, std::uint64_t hash) {
    std::uint64_t power = fnvPrime;
    for (; count != 0; count >>= 1) {
        // For a count of 5 (binary 101) this multiplies by the prime and by its fourth power, five
        // factors in all.
        if (count & 1) hash *= power;
        power *= power;
    }
    return hash;
}

std::string hashText(std::uint64_t hash) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace keylark
