// The weak-key lesson: which keys count as weak, which words drill them, and
// a lesson that is the same for the same history and seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>

#include "progress/slip_alignment.hpp"
#include "progress/weak_lesson.hpp"

namespace keylark {
namespace {

// Keys that are not listed stay at 0 asked and 0 missed. A character must not lie below
// firstKeyCode, since the difference is used as an index with no check.
KeyCounts countsOf(std::initializer_list<std::tuple<char, std::int64_t, std::int64_t>> keys) {
    KeyCounts counts{};
    for (auto [character, asked, missed] : keys) counts[character - firstKeyCode] = {asked, missed};
    return counts;
}

// The order of the list is kept, so comparing the text checks the ranking and not only which keys
// were chosen.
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
    // The first four cases sit on the limits: 19 presses are too few and 20 enough, 1 miss is too
    // few and 2 enough. One miss in 20 is 5 percent and gives nothing, yet a in HighestRateFirst
    // is weak with 5 in 100, so the number of misses decides there, not the rate. That case ranks
    // b at 20 percent, c at 10 and a at 5. Equal rates go to the key with more misses, then to the
    // lower code, and B comes before q.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keysOf(weakKeys(c.keys, {})), c.expected);
    }
}

TEST(WeakLesson, EachKeyTakesItsMostFrequentConfusion) {
    // Each entry is the expected character, the one typed for it, and how often. The g typed for g
    // has by far the highest count, so it would win if a key could be confused with itself.
    const std::vector<Confusion> confusions = {{'t', 'r', 5}, {'t', 'y', 9},  {'r', 'e', 2},
                                               {'r', 't', 2}, {'g', 'g', 50}, {'g', 'h', 1}};
    // The rates are 14, 4, 3 and 3 percent. The keys g and n also have equally many misses, so the
    // lower code puts g first, and the indexes below rely on that order.
    const auto weak = weakKeys(countsOf({{'t', 100, 14}, {'r', 100, 4}, {'g', 100, 3}, {'n', 100, 3}}), confusions);
    ASSERT_EQ(keysOf(weak), "trgn");
    EXPECT_EQ(weak[0].confusedWith, 'y');
    EXPECT_EQ(weak[1].confusedWith, 'e') << "a tie goes to the lower code";
    EXPECT_EQ(weak[2].confusedWith, 'h') << "the key itself is no confusion";
    EXPECT_EQ(weak[3].confusedWith, std::nullopt);
}

TEST(WeakLesson, WordsOfTwoToTenLowerCaseLetters) {
    // Left out are words with a capital, an accent or an apostrophe, single letters, and the one
    // of eleven letters; the one of ten stays, without its carriage return. The doubled "an" and
    // "zebra" appear once, and the result is sorted although the list was not.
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
    // The words come out sorted, each once, by the same letters-only measure as those of a word
    // list: "Where" and "It's" are left out and "rule" stays. A full stop alone does not make a
    // sentence, as the drill lines of keys and stops show, and neither does "2 + 2 = 4, and 10 >
    // 9." although it holds a real word. In EveryLineOnItsOwn the drill line gives nothing while
    // the line after it gives four words.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sentenceWords(c.text), c.words);
    }
}

TEST(WeakLesson, SplitMixIsTheStandardGenerator) {
    // Words are chosen by this generator, so a change to it would give each stored seed another
    // lesson. The second value shows that the state moves on between calls.
    SplitMix64 random{0};
    EXPECT_EQ(random.next(), 0xE220A8397B1DCDAFu);
    EXPECT_EQ(random.next(), 0x6E789E6AA1B965F4u);
}

// The tests depend on what this list holds: several words with both t and r, three with v, and
// none with z. A word added or removed also changes the line that
// SameSeedSameLessonOtherSeedOtherWords expects.
const std::vector<std::string> sampleWords = {"after", "bat",   "better", "cart",  "dark", "ever", "last",
                                              "river", "start", "tree",   "trust", "vote", "when", "yes"};

std::vector<std::string> linesOf(const std::string& lesson) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < lesson.size();) {
        const std::size_t end = lesson.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
        // The expectation above only reports and goes on. Without leaving the loop here, end + 2
        // would wrap around to 1 and the search would start over without end.
        if (end == std::string::npos) break;
        lines.push_back(lesson.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::vector<std::string> wordsOf(const std::string& line) {
    std::vector<std::string> words;
    // The bound includes the length itself, so a blank at the end of a line gives an empty last
    // word, as two blanks in a row give an empty one between them. Such a word holds no key, so
    // the checks on words also catch stray blanks.
    for (std::size_t start = 0; start <= line.size();) {
        // After the last blank find gives npos, and the line's length takes its place as the end
        // of the last word.
        const std::size_t end = std::min(line.find(' ', start), line.size());
        words.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

TEST(WeakLesson, LinesDrillTheKeysThenTheirConfusions) {
    // The fields are the character, its presses, its misses and the key typed in its place. Giving
    // t a confusion and v none brings both shapes of a key's lines into one lesson.
    const std::vector<WeakKey> weak = {{'t', 100, 14, 'r'}, {'v', 50, 5, std::nullopt}};
    const std::string lesson = weakLessonText(weak, sampleWords, 42);
    const auto lines = linesOf(lesson);
    // Two lines for each of the two keys and two mixed ones at the end. The test stops here on
    // another number, because the checks below index the lines directly.
    ASSERT_EQ(lines.size(), 6u) << lesson;
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), static_cast<std::size_t>(weakLineColumns)) << line;
        EXPECT_GE(line.size() + 10, static_cast<std::size_t>(weakLineColumns)) << "lines are filled: " << line;
    }
    for (const std::string& word : wordsOf(lines[0])) EXPECT_NE(word.find('t'), std::string::npos) << word;
    // The second line of t practises it against r, so each of its words needs both, such as "cart"
    // or "trust".
    for (const std::string& word : wordsOf(lines[1]))
        EXPECT_TRUE(word.find('t') != std::string::npos && word.find('r') != std::string::npos) << word;
    // With no confusion to set against it, v fills its second line with plain words for v as well.
    for (int line : {2, 3})
        for (const std::string& word : wordsOf(lines[line])) EXPECT_NE(word.find('v'), std::string::npos) << word;
    // The last two lines mix the keys, one word for each in turn.
    const auto mixed = wordsOf(lines[4]);
    // Even places belong to t and odd ones to v, in the order of the weak keys. A word such as
    // "vote" may hold both and suits either place.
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

// Characters that are not lower-case letters are drilled where they stand
// in real text, and only in forms the learner can type.
TEST(WeakLesson, CharactersBesideTheLetters) {
    // The practised sets below often leave out the drilled character itself, as with T or the
    // colon. They limit what may stand around it, not whether it is drilled.
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    const std::string digits = "0123456789";
    struct Case {
        const char* name;
        char character;
        std::string practised;
        // A plain function pointer is enough because the lambdas capture nothing; one that
        // captured a variable would not convert to it.
        bool (*shaped)(const std::string& line);  // what the first line looks like
    } cases[] = {
        {"CapitalStartsAWord", 'T', letters,
         [](const std::string& line) {
             const auto words = wordsOf(line);
             return std::all_of(words.begin(), words.end(),
                                [](const std::string& w) { return w[0] == 'T' && w.size() > 1; });
         }},
        {"DigitInNumbersTimesAndPrices", '7', letters + digits + ":.$%/-()",
         [](const std::string& line) {
             // The search asks for a 7 somewhere in the line, and the full match then allows only
             // the practised characters and the space. Neither is enough alone: the first would
             // accept unknown symbols, the second a line without a 7.
             return std::regex_search(line, std::regex("[0-9]*7[0-9]*")) &&
                 std::regex_match(line, std::regex("[a-z0-9:.$%/() -]+"));
         }},
        {"DigitWithoutSymbolsInPlainNumbers", '7', letters + digits,
         [](const std::string& line) { return std::regex_match(line, std::regex("[a-z0-9 ]+")); }},
        {"ColonInTimesAndAfterWords", ':', letters + digits,
         [](const std::string& line) { return std::regex_match(line, std::regex("(([0-9]:[0-9]{2}|[a-z]+:) ?)+")); }},
        {"BracketsAroundAWordANumberOrAList", ')', letters + digits + ",(",
         [](const std::string& line) {
             // Three forms are allowed: a word, a single digit, and a list of two letters. The
             // list needs the comma, which this case has practised and the next one has not.
             return std::regex_match(line, std::regex("(\\(([a-z]+|[0-9]|[a-z], [a-z])\\) ?)+"));
         }},
        {"NoListWithoutTheComma", '(', letters + ")",
         [](const std::string& line) { return std::regex_match(line, std::regex("(\\([a-z]+\\) ?)+")); }},
        {"CommaAfterAWord", ',', letters,
         [](const std::string& line) { return std::regex_match(line, std::regex("(([a-z]+,|[a-z], [a-z]) ?)+")); }},
        {"QuotesAroundAWord", '"', letters,
         [](const std::string& line) { return std::regex_match(line, std::regex("(\"[a-z]+\" ?)+")); }},
        {"DashBetweenWordsOrDigits", '-', letters + digits,
         [](const std::string& line) {
             return std::regex_match(line, std::regex("(([a-z]+-[a-z]+|[0-9]-[0-9]) ?)+"));
         }},
        {"SpaceBetweenShortWords", ' ', letters,
         [](const std::string& line) {
             // Words of at most four letters bring the space bar round often, which is how the
             // space itself is drilled.
             const auto words = wordsOf(line);
             return std::all_of(words.begin(), words.end(), [](const std::string& w) { return w.size() <= 4; });
         }},
        {"LetterMissingFromTheList", 'z', letters, [](const std::string& line) { return line.starts_with("zzz zzz"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the third list, the dictionary's, has words here, so the shapes do not depend on
        // the course or the common words.
        const auto lines = linesOf(weakLessonText({{c.character, 100, 10, std::nullopt}},
                                                  LessonWords{{}, {}, sampleWords}, KeySet::of(c.practised), 1));
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(c.shaped(lines[0])) << lines[0];
        // The space is judged by the length of the words alone. For the other characters a line
        // with the right shape must also hold them at least four times, or one lucky form could
        // pass.
        if (c.character != ' ') {
            EXPECT_GE(std::count(lines[0].begin(), lines[0].end(), c.character), 4) << lines[0];
        }
    }
}

// Only keys the learner has practised are drilled, and the words around them
// hold only practised letters.
TEST(WeakLesson, OnlyPractisedKeys) {
    // By rate q leads with 50 percent, before t with 20 and e with 10, so its absence from the
    // result can only come from the practised keys.
    const KeyCounts keys = countsOf({{'t', 100, 20}, {'q', 100, 50}, {'e', 100, 10}});
    const std::vector<Confusion> confusions = {{'t', 'y', 9}, {'t', 'r', 3}, {'e', 'w', 4}};
    const KeySet practised = KeySet::of("asdfghjkl;rte ");
    const auto weak = weakKeys(keys, confusions, practised);
    ASSERT_EQ(keysOf(weak), "te") << "q is weak but not practised";
    EXPECT_EQ(weak[0].confusedWith, 'r') << "y was typed for t most often, but is not practised";
    // The one confusion of e is w, which is not practised, and no other is left to take its place.
    EXPECT_EQ(weak[1].confusedWith, std::nullopt);
    const std::string lesson = weakLessonText(weak, LessonWords{{}, commonWords(), sampleWords}, practised, 3);
    // This covers the words as well as the drilled keys: a word with one unpractised letter must
    // not be taken from either list. The line ends are excepted, since they are no part of what
    // the set names.
    for (char c : lesson) EXPECT_TRUE(c == '\r' || c == '\n' || practised.contains(c)) << c << " in " << lesson;
    // A single press is enough for a key to count as asked, right or wrong, while an entry with 0
    // presses is not.
    EXPECT_EQ(keysAsked(countsOf({{'a', 1, 0}, {'b', 0, 0}})).characters(), "a");
}

// The course's words come first, then common short words, then the
// dictionary's; a list is passed over when it has too few words that fit.
TEST(WeakLesson, CourseWordsBeforeCommonBeforeRare) {
    // The lists are made so that each key is served by a different one. All five course words hold
    // t, three hold a, and none holds z. Of the common words at, an, as and that hold a, so four
    // are enough where three were passed over.
    const LessonWords words{{"tea", "ten", "tent", "toast", "cat"},
                            {"the", "to", "two", "at", "an", "as", "it", "that"},
                            {"teetotum", "tittle", "tutti", "zloty", "v"}};
    // Takes the words of the first line only, where the one weak key is drilled by itself. With
    // each key practised, no word is refused for its letters, so the choice of the list is all
    // that is tested.
    const auto wordsOfLine = [&](char key) {
        return wordsOf(linesOf(weakLessonText({{key, 100, 10, std::nullopt}}, words, KeySet::every(), 5))[0]);
    };
    for (const std::string& word : wordsOfLine('t'))
        EXPECT_NE(std::find(words.sentences.begin(), words.sentences.end(), word), words.sentences.end()) << word;
    // a: the course has "tea", "cat", "toast" only; the common list has four.
    for (const std::string& word : wordsOfLine('a'))
        EXPECT_NE(std::find(words.common.begin(), words.common.end(), word), words.common.end()) << word;
    // z: only the dictionary has one.
    for (const std::string& word : wordsOfLine('z')) EXPECT_EQ(word, "zloty");
    // The built-in list has to be kept sorted, with words of 2 to 6 letters, when words are added
    // to it.
    EXPECT_TRUE(std::is_sorted(commonWords().begin(), commonWords().end()));
    for (const std::string& word : commonWords()) EXPECT_TRUE(word.size() >= 2 && word.size() <= 6) << word;
}

TEST(WeakLesson, KeyLists) {
    EXPECT_EQ(keyList("qz"), "qz");
    // A repeated key is taken once, at its first place, so the order in which the learner named
    // the keys is kept.
    EXPECT_EQ(keyList("zqzq;"), "zq;");
    EXPECT_EQ(keyList(""), std::nullopt);
    EXPECT_EQ(keyList("q z"), std::nullopt) << "the space bar is in every line anyway";
    // One character that cannot be drilled refuses the whole list, with no attempt to keep the
    // others. The tab and the two bytes of an accented letter both do so.
    EXPECT_EQ(keyList("q\tz"), std::nullopt);
    EXPECT_EQ(keyList("caf\xC3\xA9"), std::nullopt);
}

// --keys=qz --seed=1: lines in which q and z make most of the letters, the
// same lines for the same seed.
TEST(WeakLesson, NamedKeysMakeMostOfEveryLine) {
    const LessonWords words{{"quiz", "quick", "zone", "lazy", "the", "a"}, commonWords(), sampleWords};
    // A key named by the learner is drilled although it is not in the practised set, unlike a weak
    // key found from the history, which weakKeys leaves out.
    const KeySet practised = KeySet::of("abcdefghijklmnopqrstuvwxy ");  // z not yet
    const std::string lesson = namedKeysLessonText("qz", words, practised, 1);
    EXPECT_EQ(namedKeysLessonText("qz", words, practised, 1), lesson);
    EXPECT_NE(namedKeysLessonText("qz", words, practised, 2), lesson);
    const auto lines = linesOf(lesson);
    // Two lines dwell on each of the two keys, which makes the first four; the checks further down
    // rely on that order.
    ASSERT_EQ(lines.size(), 8u) << lesson;
    bool anyWord = false;
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), static_cast<std::size_t>(weakLineColumns)) << line;
        EXPECT_GE(line.size() + 6, static_cast<std::size_t>(weakLineColumns)) << "lines are filled: " << line;
        const auto letters = std::count_if(line.begin(), line.end(), [](char c) { return c != ' '; });
        const auto named = std::count_if(line.begin(), line.end(), [](char c) { return c == 'q' || c == 'z'; });
        // The share is taken of the letters without the spaces. A real word can lie below it, as
        // "lazy" has one named key in four letters, so patterns of the named keys must make up for
        // it in the same line.
        EXPECT_GE(static_cast<double>(named), namedKeyShare * static_cast<double>(letters)) << line;
        for (const std::string& word : wordsOf(line)) anyWord = anyWord || word == "quiz" || word == "lazy";
    }
    EXPECT_TRUE(anyWord) << "real words among the patterns: " << lesson;
    // The first two lines dwell on q, the next two on z.
    const auto count = [](const std::string& line, char c) { return std::count(line.begin(), line.end(), c); };
    // Compares the two keys with each other, since both may appear in a line that dwells on one of
    // them.
    EXPECT_GT(count(lines[0], 'q'), count(lines[0], 'z'));
    EXPECT_GT(count(lines[2], 'z'), count(lines[2], 'q'));
    EXPECT_EQ(namedKeysLessonText("", words, practised, 1), "");
    // Symbols are drilled in their forms too.
    const std::string symbols = namedKeysLessonText(":", words, KeySet::of("0123456789abcdefghijklmnopqrstuvwxyz "), 4);
    EXPECT_TRUE(std::regex_search(symbols, std::regex("[0-9]:[0-9]{2}"))) << symbols;
}

// The counts of aligned slips: a history where every line has one extra key
// gives the same weak keys as the same history without them, where the
// drill's own judging of each key by its place makes every key after the
// extra one a miss.
TEST(WeakLesson, ExtraKeysLeaveTheWeakKeysAsTheyWere) {
    const std::vector<std::string> asked = {"the cat sat on the mat and the rat ran to the door",
                                            "we were there to see the tree in the street today",
                                            "bring a bit of bread and butter back to the boat"};
    // The share of wrong keys comes from this fixed seed, so the order of b before t is the same
    // on each run and not left to luck.
    SplitMix64 random{9};
    std::vector<LineRecord> plain;
    std::vector<LineRecord> withExtras;
    // b typed as v in a third of its presses, t as r in a quarter; the rest right.
    for (int run = 0; run < 30; ++run) {
        for (const std::string& line : asked) {
            std::string typed;
            for (char c : line)
                typed += (c == 't' && random.below(4) == 0) ? 'r' : (c == 'b' && random.below(3) == 0) ? 'v' : c;
            // One key pressed twice, at a place clear of the slips.
            std::size_t at = 0;
            // The place runs from 2 to the length less 3, so the five characters around it lie
            // inside the line. It is drawn again until those five were typed right. An extra key
            // next to a wrong one could be aligned in more than one way, and the two histories
            // would then differ by more than the extra key.
            do at = 2 + random.below(typed.size() - 4);
            while (typed.substr(at - 2, 5) != line.substr(at - 2, 5));
            std::string extra = typed;
            // Doubles the key at that place, so the typed line is one longer than the asked one
            // and the wrong keys in it are unchanged.
            extra.insert(at, 1, extra[at]);
            const auto record = [&](const std::string& keys) {
                LineRecord lineRecord{line, {}, keys.size() < line.size()};
                for (char c : keys) lineRecord.typed.push_back({c, 0, false});
                return lineRecord;
            };
            // Both records come from the same typed keys, so a difference between the two results
            // can only be due to the doubled key.
            plain.push_back(record(typed));
            withExtras.push_back(record(extra));
        }
    }
    const AlignedCounts without = alignedCounts(plain);
    const AlignedCounts with = alignedCounts(withExtras);
    // One for each of the 90 lines, 3 sentences in 30 runs: each doubled key is found as an extra
    // one and is not split into other slips.
    EXPECT_EQ(with.slips.extraKeys, static_cast<std::int64_t>(withExtras.size()));
    const auto weakOf = [](const AlignedCounts& counts) {
        return weakKeys(counts.keys, confusionList(counts.confusions));
    };
    // About a third of the b and a quarter of the t are wrong, so b ranks first. The test stops
    // here if the plain history does not show this, since the comparison below would mean nothing.
    ASSERT_EQ(keysOf(weakOf(without)), "bt");
    EXPECT_EQ(keysOf(weakOf(with)), keysOf(weakOf(without)));
    EXPECT_EQ(weakOf(with)[0].confusedWith, 'v');
    EXPECT_EQ(weakOf(with)[1].confusedWith, 'r');

    // Judged place by place, as the drill's panel does, the extra keys make
    // other keys look weak.
    const auto byPlace = [](const std::vector<LineRecord>& lines) {
        KeyCounts counts{};
        for (const LineRecord& line : lines) {
            // Compares keys with equal indexes and stops at the shorter line, so the key pushed
            // past the end is not counted. For "the cat" typed as "the ccat", the a meets c and
            // the t meets a: two misses for keys that were pressed right.
            for (std::size_t i = 0; i < line.typed.size() && i < line.asked.size(); ++i) {
                KeyCount& count = counts[static_cast<std::size_t>(line.asked[i] - firstKeyCode)];
                ++count.asked;
                if (line.typed[i].character != line.asked[i]) ++count.missed;
            }
        }
        return counts;
    };
    // Only the characters are compared, so the confusions can be left empty. The difference shows
    // what the alignment is for: the same histories gave equal weak keys above.
    EXPECT_NE(keysOf(weakKeys(byPlace(withExtras), {})), keysOf(weakKeys(byPlace(plain), {})));
}

}  // namespace
}  // namespace keylark
