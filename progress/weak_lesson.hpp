// A lesson of the learner's weakest keys, made from their history: the keys
// missed most often (among those asked for often enough to tell), drilled in
// real words that hold them, then beside the keys typed in their place.
// Pure and deterministic: the same counts, words and seed give the same
// lesson on every machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "progress/progress_report.hpp"

namespace keylark {

// A key counts as weak only when it was asked for at least this often and
// missed at least twice in the runs the history's key counts cover: below
// twenty presses one slip is five per cent, and a single miss is more often
// chance than a habit.
inline constexpr std::int64_t weakKeyMinimumAsked = 20;
inline constexpr std::int64_t weakKeyMinimumMissed = 2;
// How many keys one lesson drills, and how long its lines are (columns).
inline constexpr int weakKeysDrilled = 5;
inline constexpr int weakLineColumns = 50;

// A weak key: the expected character, its counts, and the character most
// often typed in its place, if any.
struct WeakKey {
    char character = ' ';
    std::int64_t asked = 0;
    std::int64_t missed = 0;
    std::optional<char> confusedWith;
};

// The weak keys, the highest miss rate first (then the most misses, then the
// character code), at most weakKeysDrilled of them.
std::vector<WeakKey> weakKeys(const KeyCounts& keys, const std::vector<Confusion>& confusions);

// The words of a word list, one to a line (the system's dictionary), or of
// the sentences of a lesson text: only those of 2-10 lower-case ASCII
// letters, sorted, each once.
//
// A lesson's line is a sentence when it ends like one, with '.', '?' or '!'
// (perhaps inside closing quotes or a bracket), and every word of it, between
// blanks, is letters alone (an apostrophe or a hyphen only between letters),
// perhaps opened by quotes or a bracket and closed by punctuation. The
// course's drill lines of letter patterns ("fjfk jfieh"), of keys with
// punctuation ("sx l. .l"), numbers and symbols fail one test or the other,
// and so do lines of words that end in a semicolon.
std::vector<std::string> listWords(std::string_view text);
std::vector<std::string> sentenceWords(std::string_view text);

// The lesson's lines, each ended by CR LF as lesson files are. For each weak
// key in turn: a line of words with its character, and a line of words with
// both it and its confusion (or, without one, another line of the first
// kind); then two lines that mix all the keys. Characters that are not
// lower-case letters are drilled in their place around words: capitals
// starting a word, digits in numbers, punctuation after, around or between
// words.
std::string weakLessonText(const std::vector<WeakKey>& keys, const std::vector<std::string>& words, std::uint64_t seed);

// SplitMix64: a small generator whose output is fixed by its seed alone,
// unlike the standard distributions, which differ between libraries.
struct SplitMix64 {
    std::uint64_t state = 0;
    std::uint64_t next();
    // A number from 0 to count - 1 (count above 0).
    std::size_t below(std::size_t count);
};

}  // namespace keylark
