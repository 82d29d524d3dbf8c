#include "progress/layout_course.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <unordered_set>
#include <utility>

namespace keylark {

namespace {

// What a lesson aims at and the bounds it keeps.
constexpr std::size_t lessonLines = 44;  // lines a lesson aims at; every lesson has at least 40
constexpr std::size_t longestLine = 70;  // characters; the drill centres a line on an 80-column row
constexpr std::size_t drillWidth = 50;  // characters of a drill or letter-group line at most
constexpr std::size_t wordWidth = 58;  // characters of a word line at most
constexpr std::size_t mostNewKeys = 10;  // keys a lesson adds, its capitals aside
constexpr std::size_t fewestLinesPerKey = 5;  // lines of a lesson that use each key it adds
constexpr std::size_t poolWords = 40;  // words a lesson's word lines draw from
constexpr std::size_t mostSentences = 15;

// ---------------------------------------------------------------------------
// Sets of ASCII characters and a random choice that every build makes alike.

struct CharSet {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    void add(char c) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 64)
            low |= std::uint64_t{1} << code;
        else if (code < 128)
            high |= std::uint64_t{1} << (code - 64);
    }
    void add(std::string_view text) {
        for (char c : text) add(c);
    }
    bool has(char c) const {
        const auto code = static_cast<unsigned char>(c);
        if (code < 64) return (low >> code) & 1;
        return code < 128 && ((high >> (code - 64)) & 1);
    }
    // Every character of this set is in other.
    bool within(const CharSet& other) const { return (low & ~other.low) == 0 && (high & ~other.high) == 0; }
    bool meets(const CharSet& other) const { return (low & other.low) != 0 || (high & other.high) != 0; }
    bool empty() const { return low == 0 && high == 0; }
};

CharSet charSetOf(std::string_view text) {
    CharSet set;
    set.add(text);
    return set;
}

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLetter(char c) { return isLower(c) || isUpper(c); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char lowerOf(char c) { return isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
char upperOf(char c) { return isLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = lowerOf(c);
    return lower;
}

// splitmix64: small, fast, and the same numbers on every machine.
struct Random {
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    std::size_t below(std::size_t count) { return count == 0 ? 0 : static_cast<std::size_t>(next() % count); }
    bool chance(unsigned perThousand) { return next() % 1000 < perThousand; }
    char pick(std::string_view from) { return from[below(from.size())]; }
    template <typename T>
    void shuffle(std::vector<T>& items) {
        for (std::size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[below(i)]);
    }
};

std::uint64_t textHash(std::string_view text) {
    std::uint64_t hash = 0xCBF29CE484222325u;  // FNV-1a
    for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
    return hash;
}

std::string joined(const std::vector<std::string>& parts, std::string_view between = " ") {
    std::string text;
    for (const std::string& part : parts) {
        if (!text.empty()) text += between;
        text += part;
    }
    return text;
}

// ---------------------------------------------------------------------------
// The words and sentences the lessons draw on.

// The words of the word list, for spelling: an open-addressing table of
// views into the list, which lives as long as the course is written. A
// table of its own, since the list's hundred thousand words are most of the
// time a course takes, and a general hash set takes several times longer.
struct WordSet {
    std::vector<std::string_view> slots;  // a power of two of them; empty ones are empty views
    std::size_t mask = 0;

    void reserve(std::size_t words) {
        std::size_t size = 16;
        while (size < words * 2) size *= 2;
        slots.assign(size, std::string_view{});
        mask = size - 1;
    }
    std::size_t slotOf(std::string_view word) const {
        std::size_t at = static_cast<std::size_t>(textHash(word)) & mask;
        while (!slots[at].empty() && slots[at] != word) at = (at + 1) & mask;
        return at;
    }
    void insert(std::string_view word) {
        if (slots.empty() || word.empty()) return;
        slots[slotOf(word)] = word;
    }
    bool contains(std::string_view word) const {
        return !slots.empty() && !word.empty() && !slots[slotOf(word)].empty();
    }
};

struct Entry {
    std::string text;
    CharSet characters;
};

Entry entryOf(std::string text) {
    CharSet characters = charSetOf(text);
    return {std::move(text), characters};
}

struct Vocabulary {
    WordSet known;  // every ASCII word of the word list, as it stands
    std::vector<Entry> common;  // the bundled course's words in lower case, in the order first met
    std::vector<Entry> commonNames;  // its capitalized words that the list holds capitalized: "Boston"
    std::vector<Entry> dictionary;  // the list's lower-case words of 3 to 7 letters with a vowel
    std::vector<Entry> names;  // the list's capitalized words of 3 to 7 letters
    std::vector<Entry> forms;  // the course's words with signs in them: "it's", "$10", "8:30", "[a]"
    std::vector<Entry> sentences;  // the course's sentences, in course order
    std::vector<std::size_t> sentenceLessons;  // the index of the course text each comes from
};

bool isWordCharacter(char c) { return isLetter(c) || c == '\''; }

bool hasVowel(std::string_view word) { return word.find_first_of("aeiouy") != std::string_view::npos; }

// The list holds Roman numerals (xiv, mcm) among its words.
bool isRomanNumeral(std::string_view word) { return word.find_first_not_of("ivxlcdm") == std::string_view::npos; }

// The letter runs of a chunk, apostrophes inside a run belonging to it.
std::vector<std::string_view> letterRuns(std::string_view chunk) {
    std::vector<std::string_view> runs;
    std::size_t i = 0;
    while (i < chunk.size()) {
        if (!isLetter(chunk[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < chunk.size() &&
               (isLetter(chunk[end]) || (chunk[end] == '\'' && end + 1 < chunk.size() && isLetter(chunk[end + 1]))))
            ++end;
        runs.push_back(chunk.substr(i, end - i));
        i = end;
    }
    return runs;
}

std::vector<std::string_view> chunksOf(std::string_view line) {
    std::vector<std::string_view> chunks;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        const std::size_t end = std::min(line.find(' ', i), line.size());
        chunks.push_back(line.substr(i, end - i));
        i = end;
    }
    return chunks;
}

bool spelled(const Vocabulary& vocabulary, std::string_view word) {
    if (word.size() < 2 || vocabulary.known.contains(word)) return true;
    const std::string lower = lowerCase(word);
    if (vocabulary.known.contains(lower)) return true;
    std::string capitalized = lower;
    capitalized[0] = upperOf(capitalized[0]);
    return vocabulary.known.contains(capitalized);
}

bool allSpelled(const Vocabulary& vocabulary, std::string_view text) {
    for (std::string_view chunk : chunksOf(text))
        for (std::string_view run : letterRuns(chunk))
            if (!spelled(vocabulary, run)) return false;
    return true;
}

// Brackets closed in order and quotes in pairs.
bool balanced(std::string_view text) {
    std::string open;
    int doubleQuotes = 0;
    int backQuotes = 0;
    for (char c : text) {
        if (c == '(' || c == '[' || c == '{' || c == '<') open += c;
        const char opener = c == ')' ? '(' : c == ']' ? '[' : c == '}' ? '{' : c == '>' ? '<' : '\0';
        if (opener != 0) {
            if (c == '>' && (open.empty() || open.back() != '<')) continue;  // "x>y", "->"
            if (open.empty() || open.back() != opener) return false;
            open.pop_back();
        }
        doubleQuotes += c == '"';
        backQuotes += c == '`';
    }
    open.erase(std::remove(open.begin(), open.end(), '<'), open.end());
    return open.empty() && doubleQuotes % 2 == 0 && backQuotes % 2 == 0;
}

void readWordList(Vocabulary& vocabulary, std::string_view list) {
    vocabulary.known.reserve(static_cast<std::size_t>(std::count(list.begin(), list.end(), '\n')) + 1);
    std::size_t at = 0;
    while (at < list.size()) {
        std::size_t end = std::min(list.find('\n', at), list.size());
        std::string_view word = list.substr(at, end - at);
        at = end + 1;
        if (word.ends_with('\r')) word.remove_suffix(1);
        if (word.empty() || !std::all_of(word.begin(), word.end(), isWordCharacter) || !isLetter(word.front()) ||
            !isLetter(word.back()))
            continue;
        vocabulary.known.insert(word);
        const bool plain = std::all_of(word.begin(), word.end(), isLower);
        if (word.size() < 3 || word.size() > 7) continue;
        if (plain && hasVowel(word) && !isRomanNumeral(word))
            vocabulary.dictionary.push_back(entryOf(std::string(word)));
        if (isUpper(word[0]) && std::all_of(word.begin() + 1, word.end(), isLower))
            vocabulary.names.push_back(entryOf(std::string(word)));
    }
}

// Whether a course line reads as a sentence: three words or more, starting
// with a letter or a quote, ending as a sentence ends, every word spelled.
bool isSentence(const Vocabulary& vocabulary, std::string_view line) {
    if (line.size() < 12 || line.size() > longestLine || line.front() == ' ' || line.back() == ' ') return false;
    if (!isLetter(line.front()) && line.front() != '"') return false;
    if (std::string_view(".;!?\"").find(line.back()) == std::string_view::npos) return false;
    if (chunksOf(line).size() < 3 || !balanced(line)) return false;
    if (!std::all_of(line.begin(), line.end(), [](char c) { return c >= ' ' && c <= '~'; })) return false;
    return allSpelled(vocabulary, line);
}

// A chunk of a course line kept as a form: signs among letters or digits, in
// pairs where they pair, its words spelled.
std::string formOf(const Vocabulary& vocabulary, std::string_view chunk) {
    while (chunk.size() > 1 && std::string_view(",.;").find(chunk.back()) != std::string_view::npos)
        chunk.remove_suffix(1);
    if (chunk.size() < 2 || chunk.size() > 20) return "";
    if (std::all_of(chunk.begin(), chunk.end(), isLetter)) return "";
    if (!std::all_of(chunk.begin(), chunk.end(), [](char c) { return c > ' ' && c <= '~'; })) return "";
    if (!balanced(chunk) || !allSpelled(vocabulary, chunk)) return "";
    return std::string(chunk);
}

void readCourse(Vocabulary& vocabulary, const std::vector<std::string_view>& texts) {
    std::unordered_set<std::string> seen;
    auto addOnce = [&](std::vector<Entry>& list, std::string text) {
        if (text.empty() || !seen.insert(text).second) return;
        list.push_back(entryOf(std::move(text)));
    };
    for (std::size_t lesson = 0; lesson < texts.size(); ++lesson) {
        const std::string_view text = texts[lesson];
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = std::min(text.find('\n', at), text.size());
            std::string_view line = text.substr(at, end - at);
            at = end + 1;
            if (line.ends_with('\r')) line.remove_suffix(1);
            if (isSentence(vocabulary, line) && !seen.contains(std::string(line))) {
                addOnce(vocabulary.sentences, std::string(line));
                vocabulary.sentenceLessons.push_back(lesson);
            }
            // The words of lines that spell every word, not of drills ("Fa Da Sa").
            const bool spelledThrough = allSpelled(vocabulary, line);
            for (std::string_view chunk : chunksOf(line)) {
                addOnce(vocabulary.forms, formOf(vocabulary, chunk));
                for (std::string_view run : letterRuns(chunk)) {
                    if (!spelledThrough) break;
                    if (run.size() < 2 || run.find('\'') != std::string_view::npos) continue;
                    if (std::all_of(run.begin(), run.end(), isLower) && vocabulary.known.contains(run)) {
                        addOnce(vocabulary.common, std::string(run));
                    } else if (isUpper(run[0]) && std::all_of(run.begin() + 1, run.end(), isLower)) {
                        const std::string lower = lowerCase(run);
                        if (vocabulary.known.contains(run)) addOnce(vocabulary.commonNames, std::string(run));
                        if (vocabulary.known.contains(lower)) addOnce(vocabulary.common, lower);
                    }
                }
            }
        }
    }
}

Vocabulary readVocabulary(const CourseSources& sources) {
    Vocabulary vocabulary;
    readWordList(vocabulary, sources.wordList);
    readCourse(vocabulary, sources.courseTexts);
    return vocabulary;
}

// ---------------------------------------------------------------------------
// The plan: which lessons, in which order, adding which characters.

enum class LessonKind { Keys, HomeRow, Alphabet, Capitals, Punctuation, Digits, Symbols, Prose };

struct PlannedLesson {
    LessonKind kind = LessonKind::Keys;
    std::string name;
    std::string added;
};

const LayoutKey* keyAt(const KeyboardLayout& layout, KeyRow row, int column) {
    for (const LayoutKey& key : layout.keys)
        if (key.row == row && key.column == column) return &key;
    return nullptr;
}

// The name of a key's character in a lesson's file name: the letter or digit
// itself, "semicolon" for ';', "comma" for ','.
std::string characterNameOf(char c) {
    // clang-format off
    constexpr std::array<std::pair<char, std::string_view>, 32> names = {{
        {'!', "exclamation"}, {'"', "quote"}, {'#', "hash"}, {'$', "dollar"},
        {'%', "percent"}, {'&', "ampersand"}, {'\'', "apostrophe"}, {'(', "left-paren"},
        {')', "right-paren"}, {'*', "asterisk"}, {'+', "plus"}, {',', "comma"},
        {'-', "hyphen"}, {'.', "period"}, {'/', "slash"}, {':', "colon"},
        {';', "semicolon"}, {'<', "less"}, {'=', "equals"}, {'>', "greater"},
        {'?', "question"}, {'@', "at"}, {'[', "left-bracket"}, {'\\', "backslash"},
        {']', "right-bracket"}, {'^', "caret"}, {'_', "underscore"}, {'`', "backtick"},
        {'{', "left-brace"}, {'|', "bar"}, {'}', "right-brace"}, {'~', "tilde"},
    }};
    // clang-format on
    if (isLetter(c) || isDigit(c)) return std::string(1, lowerOf(c));
    for (const auto& [character, name] : names)
        if (character == c) return std::string(name);
    return "key";
}

// The parts of a run of characters split at a length, each key's characters
// kept together where they fit.
std::vector<std::string> greedyParts(const std::vector<std::string>& groups, std::size_t length) {
    std::vector<std::string> parts;
    std::string part;
    for (const std::string& group : groups) {
        if (!part.empty() && part.size() + group.size() > length) parts.push_back(std::exchange(part, ""));
        part += group;
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// Splits the characters of keys into lessons of at most mostNewKeys, as
// even as they go, with each key's characters in one lesson and each
// closing bracket in the lesson of its opening one.
std::vector<std::string> evenParts(std::vector<std::string> groups) {
    for (std::string_view pair : {"()", "[]", "{}", "<>"}) {
        auto holding = [&](char c) {
            return std::find_if(groups.begin(), groups.end(),
                                [&](const std::string& group) { return group.find(c) != std::string::npos; });
        };
        const auto opener = holding(pair[0]);
        const auto closer = holding(pair[1]);
        if (opener == groups.end() || closer == groups.end() || opener == closer) continue;
        closer->erase(closer->find(pair[1]), 1);
        *opener += pair[1];
    }
    std::erase(groups, "");
    std::size_t total = 0;
    for (const std::string& group : groups) total += group.size();
    if (total == 0) return {};
    const std::size_t count = (total + mostNewKeys - 1) / mostNewKeys;
    for (std::size_t length = (total + count - 1) / count; length <= mostNewKeys; ++length) {
        std::vector<std::string> parts = greedyParts(groups, length);
        if (parts.size() == count) return parts;
    }
    return greedyParts(groups, mostNewKeys);
}

struct Planner {
    const KeyboardLayout& layout;
    std::vector<PlannedLesson> lessons;
    CharSet taught = charSetOf(" ");

    bool teachable(char c) const { return c > ' ' && c <= '~' && !taught.has(c); }

    void add(LessonKind kind, std::string name, std::string added) {
        taught.add(added);
        lessons.push_back({kind, std::move(name), std::move(added)});
    }

    // A finger pair's lesson of one row: the keys' characters without Shift.
    bool addPair(KeyRow row, std::string_view rowName, int left, int right) {
        std::string added;
        std::string name(rowName);
        for (int column : {left, right}) {
            const LayoutKey* key = keyAt(layout, row, column);
            if (key == nullptr || !teachable(key->unshifted) || added.find(key->unshifted) != std::string::npos)
                continue;
            added += key->unshifted;
            name += "-" + characterNameOf(key->unshifted);
        }
        if (added.empty()) return false;
        add(LessonKind::Keys, name, added);
        return true;
    }

    // The characters the layout types that pass the test, in board order,
    // those of each key together.
    template <typename Test>
    std::vector<std::string> typedGroups(Test test) const {
        std::vector<std::string> groups;
        std::string found;
        for (const LayoutKey& key : layout.keys) {
            std::string group;
            for (char c : {key.unshifted, key.shifted})
                if (teachable(c) && found.find(c) == std::string::npos && test(key, c)) group += c;
            found += group;
            if (!group.empty()) groups.push_back(group);
        }
        return groups;
    }

    template <typename Test>
    std::string typed(Test test) const {
        std::string found;
        for (const std::string& group : typedGroups(test)) found += group;
        return found;
    }

    void addParts(LessonKind kind, const std::string& name, std::vector<std::string> groups) {
        const std::vector<std::string> parts = evenParts(std::move(groups));
        for (std::size_t i = 0; i < parts.size(); ++i)
            add(kind, i == 0 ? name : name + "-" + std::to_string(i + 1), parts[i]);
    }
};

std::vector<PlannedLesson> planCourse(const KeyboardLayout& layout) {
    Planner plan{layout, {}};
    using Pair = std::pair<int, int>;
    constexpr std::array<Pair, 5> homePairs = {{{4, 7}, {3, 8}, {2, 9}, {1, 10}, {5, 6}}};
    constexpr std::array<Pair, 5> topPairs = {{{3, 8}, {4, 7}, {5, 6}, {2, 9}, {1, 10}}};
    constexpr std::array<Pair, 5> bottomPairs = {{{4, 7}, {5, 6}, {3, 8}, {2, 9}, {1, 10}}};
    bool homeRow = false;
    for (const Pair& pair : homePairs)
        homeRow = plan.addPair(KeyRow::Home, "home-row", pair.first, pair.second) || homeRow;
    if (homeRow) plan.add(LessonKind::HomeRow, "home-row", "");
    for (const Pair& pair : topPairs) plan.addPair(KeyRow::Top, "top-row", pair.first, pair.second);
    for (const Pair& pair : bottomPairs) plan.addPair(KeyRow::Bottom, "bottom-row", pair.first, pair.second);

    const std::string letters = plan.typed([](const LayoutKey&, char c) { return isLower(c); });
    plan.add(LessonKind::Alphabet, "alphabet", letters);
    for (Hand hand : {Hand::Left, Hand::Right}) {
        const std::string capitals = plan.typed([&](const LayoutKey& key, char c) {
            return isUpper(c) && plan.taught.has(lowerOf(c)) && handOf(standardFinger(key.row, key.column)) == hand;
        });
        if (!capitals.empty())
            plan.add(LessonKind::Capitals, hand == Hand::Left ? "capitals-left-hand" : "capitals-right-hand", capitals);
    }
    std::vector<std::string> punctuation;
    for (char c : std::string_view("'\"?!:-;,./"))
        if (plan.teachable(c) && findKey(layout, c) != nullptr) punctuation.emplace_back(1, c);
    plan.addParts(LessonKind::Punctuation, "punctuation", punctuation);
    for (Hand hand : {Hand::Left, Hand::Right}) {
        const std::vector<std::string> digits = plan.typedGroups([&](const LayoutKey& key, char c) {
            return isDigit(c) && handOf(standardFinger(key.row, key.column)) == hand;
        });
        plan.addParts(LessonKind::Digits, hand == Hand::Left ? "digits-left-hand" : "digits-right-hand", digits);
    }
    const std::vector<std::string> numberRow = plan.typedGroups(
        [](const LayoutKey& key, char) { return key.row == KeyRow::Number && key.column >= 1 && key.column <= 10; });
    plan.addParts(LessonKind::Symbols, "symbols-number-row", numberRow);
    const std::vector<std::string> rest = plan.typedGroups([](const LayoutKey&, char) { return true; });
    plan.addParts(LessonKind::Symbols, "symbols-more", rest);
    plan.add(LessonKind::Prose, "prose", "");
    // A layout without a letter has no alphabet to gather.
    const bool anyLetter = plan.taught.meets(charSetOf("abcdefghijklmnopqrstuvwxyz"));
    std::erase_if(plan.lessons,
                  [&](const PlannedLesson& lesson) { return lesson.kind == LessonKind::Alphabet && !anyLetter; });
    return plan.lessons;
}

// ---------------------------------------------------------------------------
// The lines of one lesson.

struct LessonWriter {
    const KeyboardLayout& layout;
    const Vocabulary& vocabulary;
    const PlannedLesson& plan;
    CharSet taught;  // with the lesson's own characters and the space
    CharSet fresh;  // the lesson's own characters
    std::string letters;  // the lower-case letters taught, in board order
    Random random;
    std::vector<std::string> lines;

    // The character on the home row under the finger that types c, or 0
    // when that is c itself or not taught. For a shifted character, the
    // key's own unshifted character when the home row has none.
    char homeOf(char c) const {
        const LayoutKey* key = findKey(layout, c);
        if (key == nullptr) return 0;
        if (isUpper(c) && taught.has(lowerOf(c))) return lowerOf(c);
        int column = std::clamp(key->column, 1, 10);
        if (column == 5) column = 4;
        if (column == 6) column = 7;
        const LayoutKey* home = keyAt(layout, KeyRow::Home, column);
        if (home != nullptr && home->unshifted != c && taught.has(home->unshifted) && home->unshifted != ' ')
            return home->unshifted;
        if (key->unshifted != c && taught.has(key->unshifted)) return key->unshifted;
        return 0;
    }

    // Whether a line drilled as letter groups would be taken for text with a
    // misspelled word: three words in four of the list's, but not all.
    bool readsAsMisspelledText(std::string_view line) const {
        std::size_t words = 0;
        std::size_t known = 0;
        for (std::string_view chunk : chunksOf(line)) {
            for (std::string_view run : letterRuns(chunk)) {
                if (run.size() < 2 || run.find_first_not_of(run[0]) == std::string_view::npos) continue;
                ++words;
                known += spelled(vocabulary, run);
            }
        }
        return words > 0 && known * 4 >= words * 3 && known < words;
    }

    void addLine(std::string line) {
        if (line.empty() || line.size() > longestLine || line.front() == ' ' || line.back() == ' ') return;
        if (!charSetOf(line).within(taught) || readsAsMisspelledText(line)) return;
        lines.push_back(std::move(line));
    }

    // The drills of a key typed by its finger from the home row: the home
    // character, the key, and the two together.
    // The first drill of each key is the one of the sign lessons; the
    // others vary it, for keys drilled again.
    std::string keyDrill(char c, std::size_t variant = 0) const {
        const char home = homeOf(c);
        const std::string k(1, c);
        if (home == 0) {
            if (variant % 2 == 1) return joined({k, k + k, k + k + k, k, k + k, k + k + k, k, k + k});
            return joined({k + k + k, k + k, k, k + k + k, k + k, k, k + k + k});
        }
        const std::string h(1, home);
        switch (variant % 3) {
        case 1: return joined({h + k, k + h, h + k, k + h, h + h + k, k + k + h, h + k + k, k + h + h});
        case 2: return joined({k + h + k, h + k + h, k + k, h + h, k + h + k, h + k + h, k + k, h + h});
        default: return joined({h + k + h, h + k + h, k + k, h + k + h, h + k + h, k + k, h + k, k + h, h + k + h});
        }
    }

    // The four drills of a finger pair's keys, as the bundled course opens
    // its row lessons: the keys alone when they are home keys, else the
    // reach from the home key and back.
    void addPairDrills() {
        const std::string& keys = plan.added;
        const char a = keys[0];
        const char b = keys.size() > 1 ? keys[1] : keys[0];
        const char ha = homeOf(a) ? homeOf(a) : a;
        const char hb = homeOf(b) ? homeOf(b) : b;
        auto s = [](std::initializer_list<char> characters) { return std::string(characters); };
        if (ha == a && hb == b) {
            addLine(joined({s({a, a, a}), s({b, b, b}), s({a, a, a}), s({b, b, b}), s({a, a, a}), s({b, b, b}),
                            s({a, a, a}), s({b, b, b})}));
            addLine(joined({s({a, a}), s({b, b}), s({a, a}), s({b, b}), s({a, b}), s({a, b}), s({b, a}), s({b, a})}));
            addLine(joined({s({a, b, a}), s({b, a, b}), s({a, b, a}), s({b, a, b}), s({a, a, b}), s({b, b, a})}));
            addLine(joined({s({a}), s({b}), s({a}), s({b}), s({a, b}), s({b, a}), s({a, b, a, b}), s({b, a, b, a})}));
            return;
        }
        addLine(joined({s({ha, ha, ha}), s({a, a, a}), s({ha, ha, ha}), s({a, a, a}), s({hb, hb, hb}), s({b, b, b}),
                        s({hb, hb, hb}), s({b, b, b})}));
        addLine(joined({s({ha, a, ha}), s({ha, a, ha}), s({hb, b, hb}), s({hb, b, hb}), s({a, ha, a}), s({b, hb, b})}));
        addLine(joined(
            {s({a, a}), s({b, b}), s({a, b}), s({b, a}), s({a, b, a}), s({b, a, b}), s({a, a, b}), s({b, b, a})}));
        addLine(joined({s({ha, a}), s({a, ha}), s({hb, b}), s({b, hb}), s({ha, a, hb, b}), s({b, hb, a, ha})}));
    }

    // Lines of short letter groups, much of each group from the new letters:
    // no letter three times running once the lesson has four letters or more.
    void addGroupLines(std::size_t count) {
        if (letters.empty()) return;
        std::string newLetters;
        for (char c : plan.added)
            if (isLower(c)) newLetters += c;
        const std::string& from = newLetters.empty() ? letters : newLetters;
        const unsigned share = from.size() > 1 ? 500 : 350;
        for (std::size_t made = 0, tries = 0; made < count && tries < count * 20; ++tries) {
            std::vector<std::string> groups;
            std::size_t width = 0;
            for (;;) {
                std::string group;
                const std::size_t size = 2 + random.below(4);
                for (std::size_t i = 0; i < size; ++i)
                    group += random.chance(share) ? random.pick(from) : random.pick(letters);
                if (group.find_first_of(from) == std::string::npos) continue;
                bool triple = false;
                for (std::size_t i = 2; i < group.size(); ++i)
                    triple = triple || (group[i] == group[i - 1] && group[i] == group[i - 2]);
                if (letters.size() > 3 && triple) continue;
                if (width + group.size() + (groups.empty() ? 0 : 1) > drillWidth) break;
                width += group.size() + (groups.empty() ? 0 : 1);
                groups.push_back(std::move(group));
            }
            const std::size_t before = lines.size();
            addLine(joined(groups));
            made += lines.size() > before;
        }
    }

    // The word lines a pool can fill: a small one makes few, lest they all
    // be the same words.
    static std::size_t wordLinesOf(const std::vector<std::string>& pool, std::size_t wanted) {
        if (pool.size() < 4) return 0;
        return pool.size() < poolWords ? std::min(wanted, std::max<std::size_t>(4, pool.size() / 2)) : wanted;
    }

    // Lines of words from the pool: first a few of words said three times,
    // then the pool in shuffled rounds, no word twice in a line.
    void addWordLines(const std::vector<std::string>& pool, std::size_t count) {
        count = wordLinesOf(pool, count);
        if (count == 0) return;
        std::vector<std::string> shuffled = pool;
        random.shuffle(shuffled);
        const std::size_t thrice = std::min<std::size_t>(3, count / 4);
        std::size_t at = 0;
        for (std::size_t i = 0; i < thrice; ++i) {
            std::vector<std::string> parts;
            std::size_t width = 0;
            for (std::size_t tries = 0; tries < shuffled.size(); ++tries) {
                const std::string& word = shuffled[at++ % shuffled.size()];
                const std::string part = word + " " + word + " " + word;
                if (width + part.size() + (parts.empty() ? 0 : 1) > wordWidth) break;
                width += part.size() + (parts.empty() ? 0 : 1);
                parts.push_back(part);
            }
            addLine(joined(parts));
        }
        std::vector<std::string> bag;
        for (std::size_t i = thrice; i < count; ++i) {
            std::vector<std::string> line;
            std::size_t width = 0;
            while (line.size() < pool.size()) {
                if (bag.empty()) {
                    bag = pool;
                    random.shuffle(bag);
                }
                if (width + bag.back().size() + (line.empty() ? 0 : 1) > wordWidth) break;
                std::string word = std::move(bag.back());
                bag.pop_back();
                if (std::find(line.begin(), line.end(), word) != line.end()) continue;
                width += word.size() + (line.empty() ? 0 : 1);
                line.push_back(std::move(word));
            }
            addLine(joined(line));
        }
    }

    // Entries of the list that use only taught characters and, when asked,
    // one of the new ones, drawn at random until `into` holds limit.
    void drawFrom(const std::vector<Entry>& list, bool needFresh, std::size_t limit, std::vector<std::string>& into) {
        std::vector<const Entry*> fitting;
        for (const Entry& entry : list)
            if (entry.characters.within(taught) && (!needFresh || entry.characters.meets(fresh)))
                fitting.push_back(&entry);
        for (std::size_t i = 0; i < fitting.size() && into.size() < limit; ++i) {
            std::swap(fitting[i], fitting[i + random.below(fitting.size() - i)]);
            if (std::find(into.begin(), into.end(), fitting[i]->text) == into.end()) into.push_back(fitting[i]->text);
        }
    }

    // The lower-case words for the lesson: the course's words first, then
    // the word list's; those with a new letter when there are enough.
    std::vector<std::string> plainWords(bool needFresh) {
        std::vector<std::string> pool;
        drawFrom(vocabulary.common, needFresh, poolWords / 2, pool);
        drawFrom(vocabulary.dictionary, needFresh, poolWords, pool);
        if (needFresh && pool.size() < 12) {
            drawFrom(vocabulary.common, false, 12, pool);
            drawFrom(vocabulary.dictionary, false, 12, pool);
        }
        return pool;
    }

    // Words carrying the lesson's new signs: after a word (",", "?", "%"),
    // before it ("$", "#"), around it (quotes, brackets) or between two ("/",
    // "-", "=").
    std::vector<std::string> markedWords(const std::vector<std::string>& words) {
        constexpr std::string_view openers = "([{<";
        constexpr std::string_view closers = ")]}>";
        std::vector<std::string> marked;
        std::vector<std::string> shortWords;
        for (const std::string& word : words)
            if (word.size() <= 5 && std::all_of(word.begin(), word.end(), isLetter)) shortWords.push_back(word);
        if (shortWords.empty()) return marked;
        for (char c : plan.added) {
            if (isLetter(c) || isDigit(c)) continue;
            const std::size_t opener = openers.find(c);
            const std::size_t closer = closers.find(c);
            for (int i = 0; i < 6; ++i) {
                const std::string& word = shortWords[random.below(shortWords.size())];
                const std::string& other = shortWords[random.below(shortWords.size())];
                const std::string sign(1, c);
                if (c == '"' || c == '\'' || c == '`')
                    marked.push_back(sign + word + sign);
                else if (opener != std::string_view::npos && taught.has(closers[opener]))
                    marked.push_back(sign + word + closers[opener]);
                else if (closer != std::string_view::npos && taught.has(openers[closer]))
                    marked.push_back(openers[closer] + word + sign);
                else if (std::string_view("-/_+=|\\&").find(c) != std::string_view::npos)
                    marked.push_back(word + sign + other);
                else if (std::string_view("$#@~^*([{<").find(c) != std::string_view::npos)
                    marked.push_back(sign + word);
                else
                    marked.push_back(word + sign);
            }
        }
        return marked;
    }

    // Numbers of the taught digits, each with a new one, as written in text.
    std::vector<std::string> numbers() {
        std::string digits;
        for (char c : std::string_view("1234567890"))
            if (taught.has(c)) digits += c;
        std::string newDigits;
        for (char c : plan.added)
            if (isDigit(c)) newDigits += c;
        std::vector<std::string> made;
        for (int tries = 0; !newDigits.empty() && made.size() < 30 && tries < 100; ++tries) {
            const std::size_t size = 2 + random.below(3);
            const std::size_t place = random.below(size);
            std::string number;
            for (std::size_t i = 0; i < size; ++i) number += i == place ? random.pick(newDigits) : random.pick(digits);
            if (number[0] == '0') continue;
            if (size == 4 && taught.has(',') && random.chance(300))
                number.insert(1, ",");
            else if (size == 3 && taught.has(':') && random.chance(300))
                number.insert(1, ":");
            made.push_back(std::move(number));
        }
        return made;
    }

    // Sentences of the course that the lesson can take: with a new
    // character, else any. Before the capitals a sentence may open in lower
    // case, and before the period it may end without one.
    std::vector<std::string> sentences(bool needFresh, std::size_t limit) {
        std::vector<std::string> withFresh;
        std::vector<std::string> without;
        for (const Entry& entry : vocabulary.sentences) {
            std::string sentence = entry.text;
            for (char end : {'.', ';'})
                if (!taught.has(end) && sentence.back() == end && sentence.find(end) == sentence.size() - 1)
                    sentence.pop_back();
            if (isUpper(sentence[0]) && !taught.meets(charSetOf("ABCDEFGHIJKLMNOPQRSTUVWXYZ"))) {
                const std::string_view first = letterRuns(sentence).front();
                if (!vocabulary.known.contains(lowerCase(first))) continue;
                sentence[0] = lowerOf(sentence[0]);
            }
            const CharSet characters = charSetOf(sentence);
            if (!characters.within(taught)) continue;
            (characters.meets(fresh) ? withFresh : without).push_back(std::move(sentence));
        }
        random.shuffle(withFresh);
        random.shuffle(without);
        if (!needFresh) withFresh.insert(withFresh.end(), without.begin(), without.end());
        if (withFresh.size() > limit) withFresh.resize(limit);
        for (std::size_t i = 0; withFresh.size() < std::min<std::size_t>(6, limit) && i < without.size(); ++i)
            if (needFresh) withFresh.push_back(without[i]);
        return withFresh;
    }

    void addSentences(const std::vector<std::string>& chosen) {
        for (const std::string& sentence : chosen) addLine(sentence);
    }

    // The home row's keys as the whole-row lessons drill them.
    std::string homeKeys(int from, int to) const { return rowKeys(KeyRow::Home, from, to); }

    std::string rowKeys(KeyRow row, int from, int to) const {
        std::string keys;
        for (int column = from; column <= to; ++column) {
            const LayoutKey* key = keyAt(layout, row, column);
            if (key != nullptr && taught.has(key->unshifted)) keys += key->unshifted;
        }
        return keys;
    }

    void addHomeRowDrills() {
        const std::string left = homeKeys(1, 4), right = homeKeys(7, 10);
        const std::string leftAll = homeKeys(1, 5), rightAll = homeKeys(6, 10);
        auto reversed = [](std::string text) {
            std::reverse(text.begin(), text.end());
            return text;
        };
        addLine(joined({left, right, left, right, reversed(left), reversed(right), reversed(left), reversed(right)}));
        addLine(joined({leftAll, rightAll, leftAll, rightAll, reversed(leftAll), reversed(rightAll), reversed(leftAll),
                        reversed(rightAll)}));
        std::vector<std::string> pairs;
        std::vector<std::string> backwards;
        constexpr std::array<std::pair<int, int>, 5> columns = {{{4, 7}, {3, 8}, {2, 9}, {1, 10}, {5, 6}}};
        for (auto [l, r] : columns) {
            const std::string pair = homeKeys(l, l) + homeKeys(r, r);
            if (pair.empty()) continue;
            pairs.push_back(pair);
            backwards.push_back(reversed(pair));
        }
        std::vector<std::string> twice = pairs;
        twice.insert(twice.end(), pairs.begin(), pairs.end());
        addLine(joined(twice));
        twice = backwards;
        twice.insert(twice.end(), backwards.begin(), backwards.end());
        addLine(joined(twice));
    }

    void addAlphabetDrills() {
        std::string sorted = letters;
        std::sort(sorted.begin(), sorted.end());
        auto groupsOf = [](std::string_view text, std::size_t size) {
            std::vector<std::string> groups;
            for (std::size_t i = 0; i < text.size(); i += size) groups.emplace_back(text.substr(i, size));
            return joined(groups);
        };
        std::string backwards(sorted.rbegin(), sorted.rend());
        addLine(groupsOf(sorted, 3));
        addLine(groupsOf(backwards, 3));
        addLine(joined({rowKeys(KeyRow::Top, 1, 5), rowKeys(KeyRow::Top, 6, 10), rowKeys(KeyRow::Home, 1, 5),
                        rowKeys(KeyRow::Home, 6, 10), rowKeys(KeyRow::Bottom, 1, 5), rowKeys(KeyRow::Bottom, 6, 10)}));
        std::vector<std::string> up;
        std::vector<std::string> down;
        for (int column = 1; column <= 10; ++column) {
            const std::string home = rowKeys(KeyRow::Home, column, column);
            up.push_back(home + rowKeys(KeyRow::Top, column, column));
            down.push_back(home + rowKeys(KeyRow::Bottom, column, column));
        }
        std::erase(up, "");
        std::erase(down, "");
        addLine(joined(up));
        addLine(joined(down));
        addLine(groupsOf(sorted, 4));
        std::string spaced;
        for (char c : sorted) spaced += spaced.empty() ? std::string(1, c) : std::string(" ") + c;
        addLine(spaced);
    }

    // Each capital beside its letter, row by row, and before a taught vowel.
    void addCapitalDrills() {
        for (KeyRow row : {KeyRow::Top, KeyRow::Home, KeyRow::Bottom, KeyRow::Number}) {
            std::vector<std::string> pairs;
            std::vector<std::string> syllables;
            const char vowel = taught.has('a') ? 'a' : letters.empty() ? '\0' : letters[0];
            for (const LayoutKey& key : layout.keys) {
                if (key.row != row || !fresh.has(key.shifted) || !isUpper(key.shifted)) continue;
                pairs.push_back(std::string{key.shifted, lowerOf(key.shifted)});
                if (vowel != 0) syllables.push_back(std::string{key.shifted, vowel});
            }
            if (pairs.empty()) continue;
            std::vector<std::string> twice = pairs;
            twice.insert(twice.end(), pairs.begin(), pairs.end());
            addLine(joined(twice));
            std::vector<std::string> doubled;
            for (const std::string& syllable : syllables) doubled.insert(doubled.end(), {syllable, syllable});
            addLine(joined(doubled));
        }
    }

    void addSignDrills() {
        for (char c : plan.added) addLine(keyDrill(c));
        std::vector<std::string> singles;
        std::vector<std::string> doubles;
        for (char c : plan.added) {
            singles.emplace_back(1, c);
            doubles.push_back(std::string{c, c});
        }
        singles.insert(singles.end(), doubles.begin(), doubles.end());
        addLine(joined(singles));
    }

    // Capitalized words: names of the course and the list, and common words
    // opening a sentence, each beginning with one of the new capitals.
    std::vector<std::string> capitalWords() {
        std::vector<std::string> pool;
        drawFrom(vocabulary.commonNames, true, poolWords / 2, pool);
        std::vector<Entry> capitalized;
        for (const Entry& entry : vocabulary.common) {
            if (entry.text.size() < 2 || !fresh.has(upperOf(entry.text[0]))) continue;
            std::string word = entry.text;
            word[0] = upperOf(word[0]);
            capitalized.push_back(entryOf(std::move(word)));
        }
        drawFrom(capitalized, true, poolWords, pool);
        drawFrom(vocabulary.names, true, poolWords / 2, pool);
        return pool;
    }

    // Fills the lesson to its length and gives every new key its lines.
    void finish() {
        for (char c : plan.added) {
            auto linesUsing = [&] {
                return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
                    return line.find(c) != std::string::npos;
                }));
            };
            for (std::size_t count = linesUsing(), tries = 0; count < fewestLinesPerKey && tries < 10; ++tries) {
                addLine(keyDrill(c, tries + 1));
                count = linesUsing();
            }
        }
        for (std::size_t tries = 0; lines.size() < lessonLines - 4 && tries < 100; ++tries) {
            const std::size_t before = lines.size();
            addGroupLines(1);
            if (lines.size() == before) {
                std::string keys;
                for (const LayoutKey& key : layout.keys)
                    if (taught.has(key.unshifted) && key.unshifted != ' ') keys += key.unshifted;
                if (keys.empty()) break;
                addLine(keyDrill(keys[random.below(keys.size())]));
            }
        }
    }

    // Word lines to bring the lesson to its length, after the sentences.
    std::size_t wordLineCount(std::size_t sentences) const {
        const std::size_t planned = lines.size() + sentences;
        return planned + 8 > lessonLines ? 8 : lessonLines - planned;
    }

    void write() {
        switch (plan.kind) {
        case LessonKind::Keys: {
            addPairDrills();
            std::vector<std::string> pool = plainWords(true);
            const std::vector<std::string> marked = markedWords(pool);
            pool.insert(pool.end(), marked.begin(), marked.end());
            const std::vector<std::string> chosen = sentences(true, mostSentences);
            // Letter groups fill what the words and sentences leave.
            const std::size_t words = wordLinesOf(pool, wordLineCount(chosen.size() + 8));
            const std::size_t planned = lines.size() + words + chosen.size();
            addGroupLines(planned + 8 > lessonLines ? 8 : lessonLines - planned);
            addWordLines(pool, words);
            addSentences(chosen);
            break;
        }
        case LessonKind::HomeRow:
        case LessonKind::Alphabet: {
            if (plan.kind == LessonKind::HomeRow)
                addHomeRowDrills();
            else
                addAlphabetDrills();
            const std::vector<std::string> pool = plainWords(!fresh.empty());
            const std::vector<std::string> chosen = sentences(false, mostSentences - 1);
            addGroupLines(plan.kind == LessonKind::HomeRow ? 10 : 6);
            if (pool.size() >= 4) addWordLines(pool, wordLineCount(chosen.size()));
            addSentences(chosen);
            break;
        }
        case LessonKind::Capitals: {
            addCapitalDrills();
            const std::vector<std::string> chosen = sentences(true, mostSentences);
            addWordLines(capitalWords(), wordLineCount(chosen.size()));
            addSentences(chosen);
            break;
        }
        case LessonKind::Punctuation:
        case LessonKind::Digits:
        case LessonKind::Symbols: {
            addSignDrills();
            std::vector<std::string> pool;
            drawFrom(vocabulary.forms, true, poolWords / 2, pool);
            const std::vector<std::string> more = plan.kind == LessonKind::Digits ? numbers()
                                                                                  : markedWords(plainWords(false));
            for (const std::string& word : more)
                if (pool.size() < poolWords && std::find(pool.begin(), pool.end(), word) == pool.end())
                    pool.push_back(word);
            const std::vector<std::string> chosen = sentences(true, mostSentences);
            addWordLines(pool, wordLineCount(chosen.size()));
            addSentences(chosen);
            break;
        }
        case LessonKind::Prose: {
            addLine(
                joined({rowKeys(KeyRow::Home, 1, 4), rowKeys(KeyRow::Home, 7, 10), rowKeys(KeyRow::Top, 1, 4),
                        rowKeys(KeyRow::Top, 7, 10), rowKeys(KeyRow::Bottom, 1, 4), rowKeys(KeyRow::Bottom, 7, 10)}));
            // The sentences of the course's last lessons first, its prose, each
            // lesson's in its order.
            std::vector<std::string> chosen;
            const std::vector<std::size_t>& from = vocabulary.sentenceLessons;
            for (std::size_t lesson = from.empty() ? 0 : from.back() + 1; lesson-- > 0;)
                for (std::size_t i = 0; i < from.size(); ++i)
                    if (from[i] == lesson && vocabulary.sentences[i].characters.within(taught) &&
                        chosen.size() + lines.size() < lessonLines)
                        chosen.push_back(vocabulary.sentences[i].text);
            addSentences(chosen);
            break;
        }
        }
        finish();
    }
};

std::string lessonText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

std::string twoDigits(std::size_t number) { return (number < 10 ? "0" : "") + std::to_string(number); }

}  // namespace

GeneratedCourse generateLayoutCourse(const KeyboardLayout& layout, const CourseSources& sources) {
    const Vocabulary vocabulary = readVocabulary(sources);
    GeneratedCourse course;
    course.layoutName = layout.name;
    course.index = "# The course for the keyboard layout " + layout.name +
        ", in teaching order: the lesson file,\n"
        "# a tab, and the characters the lesson adds to those taught before it.\n"
        "# The space is allowed in every lesson and never listed. Written by\n"
        "# keylark's course generator, version " +
        std::to_string(layoutCourseVersion) + ".\n\n";
    CharSet taught = charSetOf(" ");
    std::string letters;
    const std::vector<PlannedLesson> plan = planCourse(layout);
    for (std::size_t i = 0; i < plan.size(); ++i) {
        taught.add(plan[i].added);
        for (const LayoutKey& key : layout.keys)
            if (isLower(key.unshifted) && taught.has(key.unshifted) && letters.find(key.unshifted) == std::string::npos)
                letters += key.unshifted;
        for (char c : plan[i].added)
            if (isLower(c) && letters.find(c) == std::string::npos) letters += c;
        LessonWriter writer{layout,
                            vocabulary,
                            plan[i],
                            taught,
                            charSetOf(plan[i].added),
                            letters,
                            Random{textHash(layout.name) ^ (i + 1)},
                            {}};
        writer.write();
        GeneratedLesson lesson;
        lesson.fileName = twoDigits(i + 1) + "-" + plan[i].name + ".dta";
        lesson.addedCharacters = plan[i].added;
        lesson.text = lessonText(writer.lines);
        course.index += lesson.fileName + "\t" + lesson.addedCharacters + "\n";
        course.lessons.push_back(std::move(lesson));
    }
    return course;
}

}  // namespace keylark
