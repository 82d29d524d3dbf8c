// What the history keeps of one run of the drill: when it ran and how it
// ended, the lesson, the panel's last figures, and for every character the
// drill asked for how often it came and how often it was missed, with what
// was typed instead. Pure data and the texts the history stores it as.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/devices.hpp"

namespace keylark {

// How a recorded run ended: through the farewell screen, by the terminal
// going away, by a signal from outside (SIGTERM, SIGHUP, SIGINT, SIGQUIT),
// or in the fatal stop (a lesson file that can no longer be read).
enum class RunEnding { Farewell, LostTerminal, Signal, Fatal };

// Where the lesson came from: the keylrk.dta search over the drives, a lesson
// of the course, a file named on the command line, or the drill of the
// weakest keys.
enum class LessonKind { Drives, Course, File, Weak };

// The characters the per-key counts cover: the printable ASCII codes a
// learner can type, 32-126.
inline constexpr int firstKeyCode = 32;
inline constexpr int lastKeyCode = 126;
inline constexpr std::size_t keyCodeCount = lastKeyCode - firstKeyCode + 1;

struct KeyCount {
    std::int64_t asked = 0;  // keys judged where this character was expected
    std::int64_t missed = 0;  // of those, the wrong ones
    friend bool operator==(const KeyCount&, const KeyCount&) = default;
};

// The slips of a line or a run by kind, as the alignment of each line typed
// with the line asked finds them (progress/slip_alignment.hpp): a wrong
// character in a character's place, a key too many, a character left out,
// two neighbours typed the other way round.
struct SlipCounts {
    std::int64_t substitutions = 0;
    std::int64_t extraKeys = 0;
    std::int64_t missedKeys = 0;
    std::int64_t swaps = 0;
    std::int64_t total() const { return substitutions + extraKeys + missedKeys + swaps; }
    friend bool operator==(const SlipCounts&, const SlipCounts&) = default;
};

// One line of a run as the history keeps it: the line as the lesson asked
// it, and the keys typed with their times in progress/line_record's
// encoding, which the history stores and gives back as they are.
struct StoredLine {
    std::string asked;
    std::string typedKeys;
    bool endedEarly = false;  // Enter came before the line was typed through
    friend bool operator==(const StoredLine&, const StoredLine&) = default;
};

// The keyboard layout of a run when nothing else is known of it, and of
// every run recorded before layouts were.
inline constexpr std::string_view defaultLayout = "us";

// A finished run on its way from the drill into the history, in the drill's
// own types; the history stores it as a StoredRun (run_columns.hpp).
struct RunToStore {
    LocalTime startedAt;  // local time with its UTC offset, when the drill began
    LocalTime endedAt;  // when the run ended
    double drillSeconds = 0;  // drilling time, pauses taken out
    RunEnding ending = RunEnding::Farewell;

    LessonKind lessonKind = LessonKind::Drives;
    std::optional<int> lessonNumber;  // course lessons only
    std::string lessonName;  // course lesson name, file path, or "keylrk.dta"
    std::uint64_t lessonHash = 0;  // FNV-1a 64 of the lesson file's bytes

    std::string layout{defaultLayout};  // the keyboard layout drilled on, as xkb names it: "us", "us(dvorak)"
    std::optional<std::int64_t> lessonLines;  // how many lines the lesson holds, when known

    std::int64_t lines = 0;  // lines (pieces) ended with Enter
    std::int64_t keystrokes = 0;  // as the panel counted them, in single precision
    std::int64_t errors = 0;  // the same
    std::int64_t keysTyped = 0;  // the true count of keys judged
    std::int64_t errorsJudged = 0;  // the true count of wrong keys among them
    float accuracy = 0;  // as the panel last showed it, percent
    float wordsPerMinute = 0;  // as last worked out (the panel shows 10,000 or more as 9999.99)

    // Indexed by character code - firstKeyCode.
    std::array<KeyCount, keyCodeCount> keys{};
    // (expected, typed) for every miss, with how often it came.
    std::map<std::pair<char, char>, std::int64_t> confusions;

    // Every line drilled, in order, and what their alignment found; a run
    // without lines of record (as the runs of older histories) has its slips
    // and lines ended early stored as not known.
    std::vector<StoredLine> lineRecords;
    SlipCounts slips;
    std::int64_t linesEndedEarly = 0;
};

// Whether a character code is one the per-key counts cover; others (from a
// damaged or foreign history, of any width) are passed over.
constexpr bool isKeyCode(std::int64_t code) { return code >= firstKeyCode && code <= lastKeyCode; }

// The counts of one character, which must be a key code.
KeyCount& keyCount(RunToStore& record, char expected);
const KeyCount& keyCount(const RunToStore& record, char expected);

// The history's names for the endings and lesson kinds: "farewell",
// "lost-terminal", "signal", "fatal"; "drives", "course", "file", "weak".
std::string_view endingName(RunEnding ending);
std::string_view lessonKindName(LessonKind kind);

// ISO 8601 local time with its offset, "2026-12-24T09:05:23+01:00".
std::string isoTimeText(const LocalTime& time);
// The local date alone, "2026-12-24".
std::string localDayText(const LocalTime& time);
// Seconds since the epoch of a local time with its offset.
std::int64_t unixSeconds(const LocalTime& time);

// FNV-1a, 64 bits, continued over more bytes from an earlier hash (start
// from fnvOffsetBasis), and its text of 16 lower-case hex digits.
inline constexpr std::uint64_t fnvOffsetBasis = 0xcbf29ce484222325ULL;
std::uint64_t fnv1a64(std::string_view bytes, std::uint64_t hash = fnvOffsetBasis);
// The same hash carried on over count bytes of 0, as fast for a gigabyte as
// for a few: a 0 leaves the exclusive or as it was, so the run only
// multiplies by the prime count times.
std::uint64_t fnv1a64Zeros(std::uint64_t count, std::uint64_t hash);
std::string hashText(std::uint64_t hash);

}  // namespace keylark
