#include "progress/weak_lesson.hpp"

#include <algorithm>
#include <map>

namespace keylark {
namespace {

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isListWord(std::string_view word) {
    return word.size() >= 2 && word.size() <= 10 && std::all_of(word.begin(), word.end(), isLower);
}

bool isLetter(char c) { return isLower(c) || isUpper(c); }

// The lines of a text, without their '\n'.
std::vector<std::string_view> textLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        lines.push_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

// The words of a line between its blanks.
std::vector<std::string_view> blankSeparated(std::string_view line) {
    std::vector<std::string_view> tokens;
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    for (std::size_t i = 0; i < line.size();) {
        while (i < line.size() && isBlank(line[i])) ++i;
        std::size_t end = i;
        while (end < line.size() && !isBlank(line[end])) ++end;
        if (end > i) tokens.push_back(line.substr(i, end - i));
        i = end;
    }
    return tokens;
}

// Whether a word of a line is letters alone, an apostrophe or a hyphen only
// between two of them, opened by quotes or brackets and closed by
// punctuation: "Quick," and (don't) are, "l." is, ".l", "...", "12" are not.
bool isWrittenWord(std::string_view token) {
    constexpr std::string_view openers = "\"'([{<`";
    constexpr std::string_view closers = ",;:.?!\"')]}>`";
    while (!token.empty() && openers.find(token.front()) != std::string_view::npos) token.remove_prefix(1);
    while (!token.empty() && closers.find(token.back()) != std::string_view::npos) token.remove_suffix(1);
    if (token.empty()) return false;
    for (std::size_t i = 0; i < token.size(); ++i) {
        if (isLetter(token[i])) continue;
        const bool joins = (token[i] == '\'' || token[i] == '-') && i > 0 && i + 1 < token.size() &&
            isLetter(token[i - 1]) && isLetter(token[i + 1]);
        if (!joins) return false;
    }
    return true;
}

bool isSentence(std::string_view line) {
    std::string_view end = line;
    while (!end.empty() && std::string_view("\"')").find(end.back()) != std::string_view::npos) end.remove_suffix(1);
    if (end.empty() || std::string_view(".?!").find(end.back()) == std::string_view::npos) return false;
    const std::vector<std::string_view> tokens = blankSeparated(line);
    return std::all_of(tokens.begin(), tokens.end(), isWrittenWord);
}

std::vector<std::string> sortedOnce(std::vector<std::string> words) {
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

// Whether a's miss rate is above b's, compared exactly in whole numbers.
bool missedMoreOften(const WeakKey& a, const WeakKey& b) {
    const __int128 left = static_cast<__int128>(a.missed) * b.asked;
    const __int128 right = static_cast<__int128>(b.missed) * a.asked;
    if (left != right) return left > right;
    if (a.missed != b.missed) return a.missed > b.missed;
    return a.character < b.character;
}

// The forms a digit or symbol is drilled in, one to a row: W stands for a
// word, D for a digit, M for a digit 0-5 (the tens of a time's minutes), L
// for a letter, K for the key itself; every other character is itself. A
// form is used only when the learner has practised its characters.
struct KeyForm {
    char key;  // '0' for every digit
    std::string_view form;
};
// clang-format off
constexpr KeyForm keyForms[] = {
    {'0', "KD"},     {'0', "DK"},     {'0', "DKD"},    {'0', "K:MD"},   {'0', "D:MK"},
    {'0', "K.DD"},   {'0', "$K"},     {'0', "$KD"},    {'0', "KD%"},    {'0', "K/D"},
    {'0', "D-K"},    {'0', "(K)"},    {'0', "K W"},
    {'!', "W!"},
    {'"', "\"W\""},
    {'#', "#D"},     {'#', "#DD"},    {'#', "#W"},
    {'$', "$D"},     {'$', "$DD"},    {'$', "$D.DD"},
    {'%', "D%"},     {'%', "DD%"},
    {'&', "W & W"},  {'&', "L&L"},
    {'\'', "'W'"},   {'\'', "W's"},
    {'(', "(W)"},    {'(', "(L, L)"}, {'(', "(D)"},
    {')', "(W)"},    {')', "(L, L)"}, {')', "(D)"},
    {'*', "D * D"},  {'*', "*W*"},
    {'+', "D + D"},  {'+', "L+L"},
    {',', "W,"},     {',', "L, L"},
    {'-', "W-W"},    {'-', "D-D"},
    {'.', "W."},     {'.', "D.D"},
    {'/', "W/W"},    {'/', "D/D"},
    {':', "W:"},     {':', "D:MD"},
    {';', "W;"},
    {'<', "D < D"},  {'<', "<W>"},
    {'=', "L = D"},  {'=', "D = D"},
    {'>', "D > D"},  {'>', "<W>"},
    {'?', "W?"},
    {'@', "W@W"},    {'@', "@W"},
    {'[', "[W]"},    {'[', "L[D]"},
    {'\\', "W\\W"},
    {']', "[W]"},    {']', "L[D]"},
    {'^', "D^D"},    {'^', "L^D"},
    {'_', "W_W"},
    {'`', "`W`"},
    {'{', "{W}"},
    {'|', "W | W"},  {'|', "L|L"},
    {'}', "{W}"},
    {'~', "~/W"},    {'~', "~D"},
};
// clang-format on

// Makes the words of one lesson, drawing from the word lists by one
// generator; a word holds only letters of the allowed keys.
struct WordPicker {
    const LessonWords& words;
    KeySet allowed;
    SplitMix64 random;
    // The words that pass each test asked for so far, by the test's name.
    std::map<std::string, std::vector<const std::string*>> matches{};

    bool allowedWord(const std::string& word) const {
        return std::all_of(word.begin(), word.end(), [&](char c) { return allowed.contains(c); });
    }

    // A word that passes the test named name, from the first list with
    // enough such words, else from all; none when no word does.
    template <typename Test>
    std::optional<std::string> wordWhere(const std::string& name, Test test) {
        auto [found, isNew] = matches.try_emplace(name);
        if (isNew) {
            std::vector<const std::string*> all;
            for (const std::vector<std::string>* list : {&words.sentences, &words.common, &words.dictionary}) {
                std::vector<const std::string*> fit;
                for (const std::string& word : *list)
                    if (allowedWord(word) && test(word)) fit.push_back(&word);
                if (fit.size() >= preferredWordChoices) {
                    found->second = std::move(fit);
                    break;
                }
                all.insert(all.end(), fit.begin(), fit.end());
            }
            if (found->second.empty()) found->second = std::move(all);
        }
        if (found->second.empty()) return std::nullopt;
        return *found->second[random.below(found->second.size())];
    }

    // A letter of the allowed keys, else none.
    std::optional<char> anyLetter() {
        std::string letters;
        for (char c = 'a'; c <= 'z'; ++c)
            if (allowed.contains(c)) letters += c;
        if (letters.empty()) return std::nullopt;
        return letters[random.below(letters.size())];
    }

    // Any word; without one, three letters of the allowed keys.
    std::optional<std::string> anyWord() {
        if (auto word = wordWhere("any", [](const std::string&) { return true; })) return word;
        std::string made;
        for (int i = 0; i < 3; ++i)
            if (auto letter = anyLetter()) made += *letter;
        if (made.empty()) return std::nullopt;
        return made;
    }

    // A digit of the allowed keys up to highest; without one, the key when
    // it is such a digit.
    std::optional<char> anyDigit(char key, char highest = '9') {
        std::string digits;
        for (char c = '0'; c <= highest; ++c)
            if (allowed.contains(c)) digits += c;
        if (digits.empty()) return isDigit(key) && key <= highest ? std::optional<char>(key) : std::nullopt;
        return digits[random.below(digits.size())];
    }

    // The form filled in for key, or none when the learner has not practised
    // one of its characters.
    std::optional<std::string> filled(std::string_view form, char key) {
        std::string text;
        for (char c : form) {
            std::optional<std::string> part;
            if (c == 'W') {
                part = anyWord();
            } else if (c == 'D' || c == 'M') {
                if (auto digit = anyDigit(key, c == 'M' ? '5' : '9')) part = std::string(1, *digit);
            } else if (c == 'L') {
                if (auto letter = anyLetter()) part = std::string(1, *letter);
            } else if (c == 'K') {
                part = std::string(1, key);
            } else if (c == ' ' || c == key || allowed.contains(c)) {
                part = std::string(1, c);
            }
            if (!part) return std::nullopt;
            text += *part;
        }
        return text;
    }

    // A form of a digit or symbol, chosen among those the learner can type.
    std::string formFor(char key) {
        const char row = isDigit(key) ? '0' : key;
        std::vector<std::string_view> usable;
        for (const KeyForm& form : keyForms) {
            if (form.key != row) continue;
            const bool typeable = std::all_of(form.form.begin(), form.form.end(), [&](char c) {
                return std::string_view("WDMLK ").find(c) != std::string_view::npos || c == key || allowed.contains(c);
            });
            if (typeable) usable.push_back(form.form);
        }
        // Each try draws a form; one whose words or digits run out is passed over.
        while (!usable.empty()) {
            const std::size_t pick = random.below(usable.size());
            if (auto text = filled(usable[pick], key)) return *text;
            usable.erase(usable.begin() + static_cast<std::ptrdiff_t>(pick));
        }
        return std::string(3, key);
    }

    // A word that drills character c: holding it, starting with it as a
    // capital, a form of the digit or symbol, or a short word beside the
    // space.
    std::string wordFor(char c) {
        if (isLower(c)) {
            auto word = wordWhere(std::string("has ") + c,
                                  [c](const std::string& w) { return w.find(c) != std::string::npos; });
            return word ? *word : std::string(3, c);
        }
        if (isUpper(c)) {
            const char lower = static_cast<char>(c - 'A' + 'a');
            auto word = wordWhere(std::string("starts ") + lower,
                                  [lower](const std::string& w) { return w.front() == lower; });
            std::string capital = word ? *word : std::string(3, lower);
            capital.front() = c;
            return capital;
        }
        if (c == ' ') {
            auto word = wordWhere("short", [](const std::string& w) { return w.size() <= 4; });
            if (!word) word = anyWord();
            return word ? *word : "   ";
        }
        return formFor(c);
    }

    // A word with both lower-case letters, when a list has one.
    std::optional<std::string> wordForBoth(char a, char b) {
        if (!isLower(a) || !isLower(b)) return std::nullopt;
        return wordWhere(std::string("both ") + a + b, [a, b](const std::string& w) {
            return w.find(a) != std::string::npos && w.find(b) != std::string::npos;
        });
    }

    // A short pattern of the keys, each character the focus half the time.
    std::string pattern(std::string_view keys, char focus) {
        std::string made(2 + random.below(4), ' ');
        for (char& c : made) c = random.below(2) == 0 ? focus : keys[random.below(keys.size())];
        return made;
    }
};

// A line of words made by next, as many as fit in weakLineColumns (at least one).
template <typename Next>
std::string lessonLine(Next next) {
    std::string line = next();
    for (;;) {
        std::string word = next();
        if (line.size() + 1 + word.size() > static_cast<std::size_t>(weakLineColumns)) break;
        line += ' ';
        line += word;
    }
    return line + "\r\n";
}

}  // namespace

std::uint64_t SplitMix64::next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

std::size_t SplitMix64::below(std::size_t count) { return static_cast<std::size_t>(next() % count); }

KeySet KeySet::of(std::string_view characters) {
    KeySet set;
    for (char c : characters) set.add(c);
    return set;
}

KeySet KeySet::every() {
    KeySet set;
    set.keys.fill(true);
    return set;
}

bool KeySet::contains(char character) const {
    const int code = static_cast<unsigned char>(character);
    return isKeyCode(code) && keys[static_cast<std::size_t>(code - firstKeyCode)];
}

void KeySet::add(char character) {
    const int code = static_cast<unsigned char>(character);
    if (isKeyCode(code)) keys[static_cast<std::size_t>(code - firstKeyCode)] = true;
}

void KeySet::add(const KeySet& other) {
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = keys[i] || other.keys[i];
}

std::string KeySet::characters() const {
    std::string text;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i]) text += static_cast<char>(firstKeyCode + static_cast<int>(i));
    return text;
}

KeySet keysAsked(const KeyCounts& keys) {
    KeySet set;
    for (std::size_t i = 0; i < keys.size(); ++i) set.keys[i] = keys[i].asked > 0;
    return set;
}

std::vector<WeakKey> weakKeys(const KeyCounts& keys, const std::vector<Confusion>& confusions,
                              const KeySet& practised) {
    std::vector<WeakKey> weak;
    for (int index = 0; index < static_cast<int>(keyCodeCount); ++index) {
        const KeyCount& count = keys[static_cast<std::size_t>(index)];
        const char character = static_cast<char>(firstKeyCode + index);
        if (count.asked < weakKeyMinimumAsked || count.missed < weakKeyMinimumMissed) continue;
        if (!practised.contains(character)) continue;
        weak.push_back({character, count.asked, count.missed, std::nullopt});
    }
    std::sort(weak.begin(), weak.end(), missedMoreOften);
    if (weak.size() > static_cast<std::size_t>(weakKeysDrilled)) weak.resize(weakKeysDrilled);
    for (WeakKey& key : weak) {
        std::int64_t most = 0;
        for (const Confusion& confusion : confusions) {
            if (confusion.expected != key.character || confusion.typed == key.character || confusion.count <= 0 ||
                !practised.contains(confusion.typed))
                continue;
            if (!key.confusedWith || confusion.count > most ||
                (confusion.count == most && confusion.typed < *key.confusedWith)) {
                most = confusion.count;
                key.confusedWith = confusion.typed;
            }
        }
    }
    return weak;
}

std::vector<std::string> listWords(std::string_view text) {
    std::vector<std::string> words;
    for (std::string_view line : textLines(text)) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (isListWord(line)) words.emplace_back(line);
    }
    return sortedOnce(std::move(words));
}

std::vector<std::string> sentenceWords(std::string_view text) {
    std::vector<std::string> words;
    for (std::string_view line : textLines(text)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\x1A')) line.remove_suffix(1);
        if (!isSentence(line)) continue;
        for (std::string_view token : blankSeparated(line)) {
            while (!token.empty() && !isLetter(token.front())) token.remove_prefix(1);
            while (!token.empty() && !isLetter(token.back())) token.remove_suffix(1);
            if (isListWord(token)) words.emplace_back(token);
        }
    }
    return sortedOnce(std::move(words));
}

const std::vector<std::string>& commonWords() {
    // The most frequent words of English text of two to six letters.
    static const std::vector<std::string> words = sortedOnce({
        "about", "above",  "after",  "again", "air",    "all",    "also",   "an",     "and",    "animal", "answer",
        "any",   "are",    "around", "as",    "ask",    "at",     "away",   "back",   "be",     "been",   "before",
        "began", "being",  "below",  "best",  "better", "big",    "both",   "boy",    "bring",  "but",    "by",
        "call",  "came",   "can",    "car",   "change", "city",   "close",  "cold",   "come",   "could",  "cut",
        "day",   "did",    "do",     "does",  "done",   "door",   "down",   "draw",   "each",   "early",  "earth",
        "eat",   "end",    "enough", "even",  "ever",   "every",  "eye",    "face",   "fact",   "far",    "farm",
        "fast",  "father", "feel",   "feet",  "few",    "field",  "find",   "fire",   "first",  "fish",   "five",
        "food",  "foot",   "for",    "form",  "found",  "four",   "free",   "friend", "from",   "full",   "game",
        "gave",  "get",    "girl",   "give",  "go",     "gold",   "good",   "got",    "great",  "green",  "group",
        "grow",  "had",    "half",   "hand",  "hard",   "has",    "have",   "he",     "head",   "hear",   "heard",
        "help",  "her",    "here",   "high",  "him",    "his",    "hold",   "home",   "horse",  "hot",    "hour",
        "house", "how",    "idea",   "if",    "in",     "into",   "is",     "it",     "its",    "job",    "just",
        "keep",  "kind",   "king",   "knew",  "know",   "land",   "large",  "last",   "late",   "learn",  "leave",
        "left",  "less",   "let",    "life",  "light",  "like",   "line",   "list",   "little", "live",   "long",
        "look",  "love",   "low",    "made",  "make",   "man",    "many",   "may",    "me",     "mean",   "men",
        "might", "mile",   "mind",   "miss",  "money",  "more",   "most",   "mother", "move",   "much",   "must",
        "my",    "name",   "near",   "need",  "never",  "new",    "next",   "night",  "no",     "north",  "not",
        "now",   "number", "of",     "off",   "often",  "old",    "on",     "once",   "one",    "only",   "open",
        "or",    "order",  "other",  "our",   "out",    "over",   "own",    "page",   "paper",  "part",   "people",
        "place", "plan",   "play",   "point", "put",    "quick",  "quiet",  "quite",  "rain",   "ran",    "read",
        "ready", "real",   "red",    "rest",  "right",  "river",  "road",   "rock",   "room",   "round",  "run",
        "said",  "same",   "saw",    "say",   "school", "sea",    "second", "see",    "seem",   "self",   "sent",
        "set",   "she",    "ship",   "short", "should", "show",   "side",   "size",   "sleep",  "slow",   "small",
        "snow",  "so",     "some",   "song",  "soon",   "sound",  "south",  "space",  "stand",  "start",  "state",
        "stay",  "step",   "still",  "stop",  "story",  "street", "strong", "study",  "such",   "sun",    "sure",
        "table", "take",   "talk",   "tell",  "ten",    "than",   "that",   "the",    "their",  "them",   "then",
        "there", "these",  "they",   "thing", "think",  "this",   "those",  "three",  "time",   "to",     "today",
        "told",  "too",    "took",   "top",   "town",   "tree",   "true",   "try",    "turn",   "two",    "under",
        "until", "up",     "upon",   "us",    "use",    "very",   "voice",  "walk",   "want",   "war",    "warm",
        "was",   "watch",  "water",  "way",   "we",     "week",   "well",   "went",   "were",   "west",   "what",
        "wheel", "when",   "where",  "which", "while",  "white",  "who",    "whole",  "why",    "will",   "wind",
        "with",  "woman",  "wood",   "word",  "work",   "world",  "would",  "write",  "year",   "yes",    "yet",
        "you",   "young",  "your",   "zero",  "zone",
    });
    return words;
}

std::string weakLessonText(const std::vector<WeakKey>& keys, const LessonWords& words, const KeySet& practised,
                           std::uint64_t seed) {
    KeySet allowed = practised;
    for (const WeakKey& key : keys) allowed.add(key.character);
    WordPicker picker{words, allowed, SplitMix64{seed}};
    std::string lesson;
    for (const WeakKey& key : keys) {
        lesson += lessonLine([&] { return picker.wordFor(key.character); });
        if (!key.confusedWith) {
            lesson += lessonLine([&] { return picker.wordFor(key.character); });
            continue;
        }
        // Words with both, or else words with each in turn, so that the
        // fingers learn to tell the two apart.
        const char other = *key.confusedWith;
        bool theOther = false;
        lesson += lessonLine([&] {
            if (auto both = picker.wordForBoth(key.character, other)) return *both;
            theOther = !theOther;
            return picker.wordFor(theOther ? key.character : other);
        });
    }
    for (int line = 0; line < 2 && !keys.empty(); ++line) {
        std::size_t next = 0;
        lesson += lessonLine([&] { return picker.wordFor(keys[next++ % keys.size()].character); });
    }
    return lesson;
}

std::string weakLessonText(const std::vector<WeakKey>& keys, const std::vector<std::string>& words,
                           std::uint64_t seed) {
    return weakLessonText(keys, LessonWords{{}, {}, words}, KeySet::every(), seed);
}

std::optional<std::string> keyList(std::string_view list) {
    std::string keys;
    for (char c : list) {
        if (c <= ' ' || c > '~') return std::nullopt;
        if (keys.find(c) == std::string::npos) keys += c;
    }
    if (keys.empty()) return std::nullopt;
    return keys;
}

namespace {

// One line of the named keys' lesson: patterns of the keys (dwelling on
// focus), and words or forms of a key in turn wherever they leave the named
// keys their share of the line.
std::string namedKeysLine(WordPicker& picker, std::string_view keys, std::optional<char> focus) {
    std::string line;
    std::size_t named = 0;
    std::size_t shown = 0;  // characters other than blanks
    std::size_t nextKey = 0;
    bool wordNext = false;
    for (;;) {
        const char key = focus ? *focus : keys[nextKey % keys.size()];
        std::string unit;
        if (wordNext) {
            unit = picker.wordFor(key);
            std::size_t unitNamed = 0;
            std::size_t unitShown = 0;
            for (char c : unit) {
                unitShown += c != ' ';
                unitNamed += c != ' ' && keys.find(c) != std::string_view::npos;
            }
            const double share = static_cast<double>(named + unitNamed) / static_cast<double>(shown + unitShown);
            if (share < namedKeyShare) unit.clear();
            ++nextKey;
        }
        if (unit.empty()) unit = picker.pattern(keys, key);
        wordNext = !wordNext;
        if (!line.empty() && line.size() + 1 + unit.size() > static_cast<std::size_t>(weakLineColumns)) break;
        if (!line.empty()) line += ' ';
        line += unit;
        for (char c : unit) {
            shown += c != ' ';
            named += c != ' ' && keys.find(c) != std::string_view::npos;
        }
    }
    return line + "\r\n";
}

}  // namespace

std::string namedKeysLessonText(std::string_view keys, const LessonWords& words, const KeySet& practised,
                                std::uint64_t seed) {
    if (keys.empty()) return {};
    KeySet allowed = practised;
    for (char key : keys) allowed.add(key);
    WordPicker picker{words, allowed, SplitMix64{seed}};
    std::string lesson;
    for (char key : keys)
        for (int line = 0; line < 2; ++line) lesson += namedKeysLine(picker, keys, key);
    for (int line = 0; line < 4; ++line) lesson += namedKeysLine(picker, keys, std::nullopt);
    return lesson;
}

}  // namespace keylark
