// A lesson of the learner's weakest keys, made from their history: the keys
// slipped most often (among those asked for often enough to tell, and only
// keys the learner has practised), drilled in real words that hold them,
// then beside the keys typed in their place; and a lesson of keys the
// learner names (keylark --keys=LIST), built the same way with the named
// keys making most of every line.
//
// The words come from three lists, preferred in order: the words of the
// course's sentences, common short words, then the system's dictionary; a
// word holds only letters the learner has practised (or is drilling).
// Digits and symbols are drilled in short forms real text has: numbers, a
// time (3:45), a price ($3.50), a word in brackets or quotes, a list "(a,
// b)", a sum "2 + 3"; each form only when the learner has practised its
// other characters.
//
// Pure and deterministic: the same counts, words and seed give the same
// lesson on every machine.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "progress/progress_report.hpp"

namespace keylark {

// A key counts as weak only when it was asked for at least this often and
// slipped at least twice in the runs the history's key counts cover: below
// twenty presses one slip is five per cent, and a single slip is more often
// chance than a habit.
inline constexpr std::int64_t weakKeyMinimumAsked = 20;
inline constexpr std::int64_t weakKeyMinimumMissed = 2;
// How many keys one lesson drills, and how long its lines are (columns).
inline constexpr int weakKeysDrilled = 5;
inline constexpr int weakLineColumns = 50;

// A set of the characters 32-126: the keys a learner has practised.
struct KeySet {
    std::array<bool, keyCodeCount> keys{};

    // Every character of the text that is one of the set's (32-126).
    static KeySet of(std::string_view characters);
    static KeySet every();
    bool contains(char character) const;
    void add(char character);
    void add(const KeySet& other);
    // The characters in code order.
    std::string characters() const;
};

// The keys asked for at least once in the counts: with the keys the course
// has taught up to the learner's place (KeySet::of its lessons' text), the
// keys a learner has practised.
KeySet keysAsked(const KeyCounts& keys);

// A weak key: the expected character, its counts, and the character most
// often typed in its place, if any.
struct WeakKey {
    char character = ' ';
    std::int64_t asked = 0;
    std::int64_t missed = 0;
    std::optional<char> confusedWith;
};

// The weak keys among those practised, the highest slip rate first (then
// the most slips, then the character code), at most weakKeysDrilled of them;
// each with its most frequent confusion among the practised keys. The counts
// should be those of the aligned slips (slip_alignment.hpp), so that one
// extra key does not make every key after it weak.
std::vector<WeakKey> weakKeys(const KeyCounts& keys, const std::vector<Confusion>& confusions,
                              const KeySet& practised = KeySet::every());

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

// Common short English words (2-6 letters), sorted: the second choice after
// the course's own.
const std::vector<std::string>& commonWords();

// The words a lesson draws from, in the order they are preferred. A word is
// taken from the first list that has a few words fit for the purpose (at
// least preferredWordChoices, for variety), else from all of them together.
struct LessonWords {
    std::vector<std::string> sentences;  // of the course's sentences (sentenceWords)
    std::vector<std::string> common = commonWords();
    std::vector<std::string> dictionary;  // the system's word list (listWords)
};
inline constexpr std::size_t preferredWordChoices = 4;

// The lesson's lines, each ended by CR LF as lesson files are. For each weak
// key in turn: a line of words with its character, and a line of words with
// both it and its confusion (or, without one, another line of the first
// kind); then two lines that mix all the keys. Characters that are not
// lower-case letters are drilled in their place around words: capitals
// starting a word, digits and symbols in their forms, the space between short
// words. Only practised keys and the weak keys appear.
std::string weakLessonText(const std::vector<WeakKey>& keys, const LessonWords& words, const KeySet& practised,
                           std::uint64_t seed);
// The same with one list of words and every key practised.
std::string weakLessonText(const std::vector<WeakKey>& keys, const std::vector<std::string>& words, std::uint64_t seed);

// The keys of a --keys=LIST, each once in the order first named; nothing
// when the list is empty or holds a character outside 33-126 (the space bar
// is drilled by every line anyway).
std::optional<std::string> keyList(std::string_view list);

// A lesson of the named keys: for each key two lines that dwell on it, then
// four that mix them all. Every line is made of short patterns of the named
// keys ("qzq zzq") and of words and forms that hold them, a word only where
// the named keys stay at least namedKeyShare of the line's characters
// (blanks aside); words and forms use only practised keys and the named ones.
inline constexpr double namedKeyShare = 0.6;
std::string namedKeysLessonText(std::string_view keys, const LessonWords& words, const KeySet& practised,
                                std::uint64_t seed);

// SplitMix64: a small generator whose output is fixed by its seed alone,
// unlike the standard distributions, which differ between libraries.
struct SplitMix64 {
    std::uint64_t state = 0;
    std::uint64_t next();
    // A number from 0 to count - 1 (count above 0).
    std::size_t below(std::size_t count);
};

}  // namespace keylark
