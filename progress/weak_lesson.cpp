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

// The brackets and quotes that close what an opening one starts.
char closing(char open) {
    switch (open) {
    case '(': return ')';
    case '[': return ']';
    case '{': return '}';
    case '<': return '>';
    default: return open;
    }
}
char opening(char close) {
    switch (close) {
    case ')': return '(';
    case ']': return '[';
    case '}': return '{';
    case '>': return '<';
    default: return close;
    }
}

// Makes the words of one lesson, drawing from the word list by one generator.
struct WordPicker {
    const std::vector<std::string>& words;
    SplitMix64 random;
    // The words that pass each test asked for so far, by the test's name.
    std::map<std::string, std::vector<const std::string*>> matches{};

    // A word of the list that passes the test named name, or none when no
    // word does.
    template <typename Test>
    std::optional<std::string> wordWhere(const std::string& name, Test test) {
        auto [found, isNew] = matches.try_emplace(name);
        if (isNew)
            for (const std::string& word : words)
                if (test(word)) found->second.push_back(&word);
        if (found->second.empty()) return std::nullopt;
        return *found->second[random.below(found->second.size())];
    }

    std::string anyWord() {
        auto word = wordWhere("any", [](const std::string&) { return true; });
        return word ? *word : "the";
    }

    // A word that drills character c: holding it, starting with it as a
    // capital, a number with the digit, or a word with the punctuation mark.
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
        if (isDigit(c)) {
            std::string number(2 + random.below(3), '0');
            for (char& digit : number) digit = static_cast<char>('0' + random.below(10));
            number[random.below(number.size())] = c;
            return number;
        }
        if (c == ' ') {
            auto word = wordWhere("short", [](const std::string& w) { return w.size() <= 4; });
            return word ? *word : anyWord();
        }
        std::string_view after = ",.;:!?";
        std::string_view around = "([{<\"'`";
        std::string_view aroundClosing = ")]}>";
        if (after.find(c) != std::string_view::npos) return anyWord() + c;
        if (around.find(c) != std::string_view::npos) return c + anyWord() + closing(c);
        if (aroundClosing.find(c) != std::string_view::npos) return opening(c) + anyWord() + c;
        return anyWord() + c + anyWord();
    }

    // A word with both lower-case letters, when the list has one.
    std::optional<std::string> wordForBoth(char a, char b) {
        if (!isLower(a) || !isLower(b)) return std::nullopt;
        return wordWhere(std::string("both ") + a + b, [a, b](const std::string& w) {
            return w.find(a) != std::string::npos && w.find(b) != std::string::npos;
        });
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

std::vector<WeakKey> weakKeys(const KeyCounts& keys, const std::vector<Confusion>& confusions) {
    std::vector<WeakKey> weak;
    for (int index = 0; index < static_cast<int>(keyCodeCount); ++index) {
        const KeyCount& count = keys[static_cast<std::size_t>(index)];
        if (count.asked < weakKeyMinimumAsked || count.missed < weakKeyMinimumMissed) continue;
        weak.push_back({static_cast<char>(firstKeyCode + index), count.asked, count.missed, std::nullopt});
    }
    std::sort(weak.begin(), weak.end(), missedMoreOften);
    if (weak.size() > static_cast<std::size_t>(weakKeysDrilled)) weak.resize(weakKeysDrilled);
    for (WeakKey& key : weak) {
        std::int64_t most = 0;
        for (const Confusion& confusion : confusions) {
            if (confusion.expected != key.character || confusion.typed == key.character || confusion.count <= 0)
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

std::string weakLessonText(const std::vector<WeakKey>& keys, const std::vector<std::string>& words,
                           std::uint64_t seed) {
    WordPicker picker{words, SplitMix64{seed}};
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

}  // namespace keylark
