// The weak-key lesson: which keys count as weak, which words drill them, and
// a lesson that is the same for the same history and seed.
#include <gtest/gtest.h>

#include <set>

#include "progress/weak_lesson.hpp"

namespace keylark {
namespace {

KeyCounts countsOf(std::initializer_list<std::tuple<char, std::int64_t, std::int64_t>> keys) {
    KeyCounts counts{};
    for (auto [character, asked, missed] : keys) counts[character - firstKeyCode] = {asked, missed};
    return counts;
}

std::string keysOf(const std::vector<WeakKey>& weak) {
    std::string characters;
    for (const WeakKey& key : weak) characters += key.character;
    return characters;
}

TEST(WeakLesson, WeakKeysNeedEnoughPressesAndMisses) {
    struct Case {
        const char* name;
        KeyCounts keys;
        std::string expected;
    } cases[] = {
        {"TooFewPresses", countsOf({{'t', 19, 10}}), ""},
        {"EnoughPresses", countsOf({{'t', 20, 10}}), "t"},
        {"OneMissIsChance", countsOf({{'t', 20, 1}}), ""},
        {"TwoMissesCount", countsOf({{'t', 20, 2}}), "t"},
        {"HighestRateFirst", countsOf({{'a', 100, 5}, {'b', 20, 4}, {'c', 1000, 100}}), "bca"},
        {"SameRateMoreMissesFirst", countsOf({{'x', 20, 2}, {'y', 40, 4}}), "yx"},
        {"SameRateAndMissesByCode", countsOf({{'q', 30, 3}, {'B', 30, 3}}), "Bq"},
        {"AtMostFive", countsOf({{'a', 20, 2}, {'b', 20, 3}, {'c', 20, 4}, {'d', 20, 5}, {'e', 20, 6}, {'f', 20, 7}}),
         "fedcb"},
        {"AnyPrintableCharacter", countsOf({{' ', 500, 25}, {';', 40, 8}, {'7', 30, 3}}), ";7 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keysOf(weakKeys(c.keys, {})), c.expected);
    }
}

TEST(WeakLesson, EachKeyTakesItsMostFrequentConfusion) {
    const std::vector<Confusion> confusions = {{'t', 'r', 5}, {'t', 'y', 9},  {'r', 'e', 2},
                                               {'r', 't', 2}, {'g', 'g', 50}, {'g', 'h', 1}};
    const auto weak = weakKeys(countsOf({{'t', 100, 14}, {'r', 100, 4}, {'g', 100, 3}, {'n', 100, 3}}), confusions);
    ASSERT_EQ(keysOf(weak), "trgn");
    EXPECT_EQ(weak[0].confusedWith, 'y');
    EXPECT_EQ(weak[1].confusedWith, 'e') << "a tie goes to the lower code";
    EXPECT_EQ(weak[2].confusedWith, 'h') << "the key itself is no confusion";
    EXPECT_EQ(weak[3].confusedWith, std::nullopt);
}

TEST(WeakLesson, WordsOfTwoToTenLowerCaseLetters) {
    EXPECT_EQ(listWords("zebra\nA\nan\nAaron\ncafé\ndon't\nabcdefghijk\nabcdefghij\r\nan\n\nx\nzebra"),
              (std::vector<std::string>{"abcdefghij", "an", "zebra"}));
}

// A lesson's words come from its sentences only, never from its drill lines.
TEST(WeakLesson, WordsOfALessonsSentences) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"Sentence", "the quick fox ran.\r\n", {"fox", "quick", "ran", "the"}},
        {"QuotesAndCapitals", "\"Where are you going?\" she asked.", {"are", "asked", "going", "she", "you"}},
        {"ExclamationInBrackets", "(stop the clock now!)", {"clock", "now", "stop", "the"}},
        {"ApostrophesAndHyphensStayOut", "It's a well-known, long-standing rule.", {"rule"}},
        {"DrillLineWithoutAnEnd", "fjfk jfieh adsk aaj ffff", {}},
        {"DrillLineOfKeysAndStops", "sx xs l. .l sxl. .lxs", {}},
        {"DrillLineOfDots", "sss xxx lll ... lll ...", {}},
        {"NumbersAndSymbols", "2 + 2 = 4, and 10 > 9.", {}},
        {"WordsEndingInASemicolon", "a glad lass has a salad; dad has salsa;", {}},
        {"EveryLineOnItsOwn", "fff jjj fj.x\r\nwe can fix it.\r\n\x1a", {"can", "fix", "it", "we"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sentenceWords(c.text), c.words);
    }
}

TEST(WeakLesson, SplitMixIsTheStandardGenerator) {
    SplitMix64 random{0};
    EXPECT_EQ(random.next(), 0xE220A8397B1DCDAFu);
    EXPECT_EQ(random.next(), 0x6E789E6AA1B965F4u);
}

const std::vector<std::string> sampleWords = {"after", "bat",   "better", "cart",  "dark", "ever", "last",
                                              "river", "start", "tree",   "trust", "vote", "when", "yes"};

std::vector<std::string> linesOf(const std::string& lesson) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < lesson.size();) {
        const std::size_t end = lesson.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
        if (end == std::string::npos) break;
        lines.push_back(lesson.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::vector<std::string> wordsOf(const std::string& line) {
    std::vector<std::string> words;
    for (std::size_t start = 0; start <= line.size();) {
        const std::size_t end = std::min(line.find(' ', start), line.size());
        words.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

TEST(WeakLesson, LinesDrillTheKeysThenTheirConfusions) {
    const std::vector<WeakKey> weak = {{'t', 100, 14, 'r'}, {'v', 50, 5, std::nullopt}};
    const std::string lesson = weakLessonText(weak, sampleWords, 42);
    const auto lines = linesOf(lesson);
    ASSERT_EQ(lines.size(), 6u) << lesson;
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), static_cast<std::size_t>(weakLineColumns)) << line;
        EXPECT_GE(line.size() + 10, static_cast<std::size_t>(weakLineColumns)) << "lines are filled: " << line;
    }
    for (const std::string& word : wordsOf(lines[0])) EXPECT_NE(word.find('t'), std::string::npos) << word;
    for (const std::string& word : wordsOf(lines[1]))
        EXPECT_TRUE(word.find('t') != std::string::npos && word.find('r') != std::string::npos) << word;
    for (int line : {2, 3})
        for (const std::string& word : wordsOf(lines[line])) EXPECT_NE(word.find('v'), std::string::npos) << word;
    // The last two lines mix the keys, one word for each in turn.
    const auto mixed = wordsOf(lines[4]);
    for (std::size_t i = 0; i < mixed.size(); ++i)
        EXPECT_NE(mixed[i].find(i % 2 == 0 ? 't' : 'v'), std::string::npos) << mixed[i];
}

TEST(WeakLesson, SameSeedSameLessonOtherSeedOtherWords) {
    const std::vector<WeakKey> weak = {{'e', 100, 14, 'r'}, {'a', 50, 5, 's'}};
    const std::string lesson = weakLessonText(weak, sampleWords, 7);
    EXPECT_EQ(weakLessonText(weak, sampleWords, 7), lesson);
    EXPECT_NE(weakLessonText(weak, sampleWords, 8), lesson);
    // The generator's output pins the lesson on every standard library.
    EXPECT_EQ(linesOf(lesson)[0], "yes tree ever river ever better when when better");
}

TEST(WeakLesson, CharactersBesideTheLetters) {
    struct Case {
        const char* name;
        char character;
        bool (*shaped)(const std::string& word);  // what every word of the first line looks like
    } cases[] = {
        {"CapitalStartsAWord", 'T', [](const std::string& w) { return w[0] == 'T' && w.size() > 1; }},
        {"DigitInANumber", '7', [](const std::string& w) { return w.size() >= 2 && w.size() <= 4; }},
        {"CommaAfterAWord", ',', [](const std::string& w) { return w.back() == ',' && w.size() > 1; }},
        {"BracketsAroundAWord", ')', [](const std::string& w) { return w.front() == '(' && w.back() == ')'; }},
        {"QuotesAroundAWord", '"', [](const std::string& w) { return w.front() == '"' && w.back() == '"'; }},
        {"DashBetweenWords", '-', [](const std::string& w) { return w.front() != '-' && w.back() != '-'; }},
        {"SpaceBetweenShortWords", ' ', [](const std::string& w) { return w.size() <= 4; }},
        {"LetterMissingFromTheList", 'z', [](const std::string& w) { return w == "zzz"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines = linesOf(weakLessonText({{c.character, 100, 10, std::nullopt}}, sampleWords, 1));
        ASSERT_FALSE(lines.empty());
        for (const std::string& word : wordsOf(lines[0])) {
            if (c.character != ' ') {
                EXPECT_NE(word.find(c.character), std::string::npos) << word;
            }
            EXPECT_TRUE(c.shaped(word)) << word;
        }
    }
}

}  // namespace
}  // namespace keylark
