// The bundled lessons as the source tree holds them: the course of
// lessons/course in the order of its index, and the default lesson keylrk.dta
// in the order keylrk.idx declares. Every line may use only the characters
// taught by then, every file keeps to the form the lessons are written in,
// and the words are spelled the American way. The courses generated for other
// keyboard layouts, from the system's keymaps and word list, are held to the
// same rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "commands/course.hpp"
#include "layouts/xkb_keymap.hpp"
#include "progress/layout_course.hpp"

namespace keylark {
namespace {

namespace fs = std::filesystem;

using Faults = std::vector<std::string>;
using LessonFiles = std::map<std::string, std::string>;  // file name to its bytes

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// How a set of lessons is written.
struct LessonRules {
    std::size_t longestLine = 70;  // characters; the drill centres lines on an 80-column row
    std::size_t fewestLines = 40;  // lines to drill in each lesson
    std::size_t fewestNewKeyLines = 5;  // lines of a course lesson that use each key it adds
    std::size_t mostNewKeys = 10;  // keys a course lesson adds, capitals of letters taught before aside
};

const LessonRules courseRules{};
const LessonRules defaultLessonRules{78, 40, 0, 0};

// The faults of one lesson text: a line end other than CR LF, a character
// outside printable ASCII, an empty line, a blank at either end of a line
// (the learner cannot see it), a line too long, too few lines, and any
// character that allowedOn(line number from 1) does not hold.
Faults lessonFaults(const std::string& name, std::string_view text, const LessonRules& rules,
                    const std::function<std::string(std::size_t)>& allowedOn) {
    Faults faults;
    std::size_t lineNumber = 0;
    std::size_t drillable = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string_view::npos) {
            faults.push_back(name + ": the last line has no CR LF");
            end = text.size();
        }
        const std::string_view line = text.substr(at, end - at);
        at = end + 2;
        const std::string where = name + " line " + std::to_string(++lineNumber) + ": ";
        if (line.find_first_of("\r\n") != std::string_view::npos) {
            faults.push_back(where + "a line end other than CR LF");
            continue;
        }
        if (line.empty()) {
            faults.push_back(where + "empty");
            continue;
        }
        ++drillable;
        if (line.front() == ' ' || line.back() == ' ') faults.push_back(where + "a blank at its start or end");
        if (line.size() > rules.longestLine) {
            faults.push_back(where + std::to_string(line.size()) + " characters, more than " +
                             std::to_string(rules.longestLine));
        }
        const std::string allowed = allowedOn(lineNumber);
        for (char c : line) {
            if (c < ' ' || c > '~') {
                faults.push_back(where + "code " + std::to_string(static_cast<unsigned char>(c)) +
                                 " is not printable ASCII");
                break;
            }
            if (allowed.find(c) == std::string::npos) {
                faults.push_back(where + "'" + c + "' is not taught yet");
                break;
            }
        }
    }
    if (drillable < rules.fewestLines) {
        faults.push_back(name + ": lines to drill: " + std::to_string(drillable) + ", fewer than " +
                         std::to_string(rules.fewestLines));
    }
    return faults;
}

void append(Faults& faults, const Faults& more) { faults.insert(faults.end(), more.begin(), more.end()); }

// The keys a lesson adds that count against the most a lesson may add: all
// but the capitals of letters taught before it.
std::size_t newKeyCount(std::string_view added, std::string_view taughtBefore) {
    return static_cast<std::size_t>(std::count_if(added.begin(), added.end(), [&](char c) {
        const bool capitalOfKnownLetter = c >= 'A' && c <= 'Z' &&
            taughtBefore.find(static_cast<char>(c - 'A' + 'a')) != std::string_view::npos;
        return !capitalOfKnownLetter;
    }));
}

// The faults of a course: an index that does not read, a lesson file missing
// or not listed, a lesson adding too many keys, using a key before it is
// taught or drilling a key it adds on too few lines, and the faults of each
// lesson text.
Faults courseFaults(std::string_view indexText, const LessonFiles& files, const LessonRules& rules) {
    const CourseIndex index = parseCourseIndex(indexText);
    if (!index.ok()) return {"index: " + index.error};
    Faults faults;
    for (std::size_t i = 0; i < index.lessons.size(); ++i) {
        const CourseLesson& lesson = index.lessons[i];
        auto file = files.find(lesson.fileName);
        if (file == files.end()) {
            faults.push_back(lesson.fileName + ": listed in the index but missing");
            continue;
        }
        std::string taught = taughtCharacters(index, i);
        const std::size_t newKeys = newKeyCount(lesson.addedCharacters, i == 0 ? " " : taughtCharacters(index, i - 1));
        if (rules.mostNewKeys > 0 && newKeys > rules.mostNewKeys) {
            faults.push_back(lesson.fileName + ": adds " + std::to_string(newKeys) + " keys, more than " +
                             std::to_string(rules.mostNewKeys));
        }
        append(faults, lessonFaults(lesson.fileName, file->second, rules, [&](std::size_t) { return taught; }));
        for (char key : lesson.addedCharacters) {
            std::size_t lines = 0;
            std::istringstream text(file->second);
            for (std::string line; std::getline(text, line);) lines += line.find(key) != std::string::npos;
            if (lines < rules.fewestNewKeyLines) {
                faults.push_back(lesson.fileName + ": '" + key + "' is drilled on " + std::to_string(lines) +
                                 " lines, fewer than " + std::to_string(rules.fewestNewKeyLines));
            }
        }
    }
    for (const auto& file : files) {
        const std::string& name = file.first;
        bool listed = std::any_of(index.lessons.begin(), index.lessons.end(),
                                  [&](const CourseLesson& lesson) { return lesson.fileName == name; });
        if (!listed) faults.push_back(name + ": not in the index");
    }
    return faults;
}

// The order in which a single lesson introduces its keys: lines of
// "LINE<TAB>ADDED", the lines rising, each character listed once; from line
// LINE on, ADDED may be used too.
struct LineOrder {
    std::vector<std::pair<std::size_t, std::string>> steps;
    std::string error;
};

LineOrder parseLineOrder(std::string_view text) {
    LineOrder order;
    std::istringstream lines{std::string(text)};
    std::string listed;
    std::size_t lineNumber = 0;
    for (std::string line; std::getline(lines, line);) {
        ++lineNumber;
        if (line.empty() || line.front() == '#') continue;
        const std::size_t tab = line.find('\t');
        const std::string number = line.substr(0, tab);
        const std::string added = tab == std::string::npos ? "" : line.substr(tab + 1);
        const bool isNumber = !number.empty() && number.size() < 6 &&
            std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
        const std::size_t from = isNumber ? std::stoul(number) : 0;
        const bool rising = order.steps.empty() || from > order.steps.back().first;
        const bool fresh = std::none_of(added.begin(), added.end(),
                                        [&](char c) { return c == ' ' || listed.find(c) != std::string::npos; });
        if (tab == std::string::npos || from == 0 || !rising || added.empty() || !fresh) {
            order.error = "line " + std::to_string(lineNumber) + ": not a rising line number, a tab and new characters";
            return order;
        }
        listed += added;
        order.steps.emplace_back(from, added);
    }
    return order;
}

Faults lineOrderFaults(const std::string& name, std::string_view orderText, std::string_view text,
                       const LessonRules& rules) {
    const LineOrder order = parseLineOrder(orderText);
    if (!order.error.empty()) return {"order: " + order.error};
    return lessonFaults(name, text, rules, [&](std::size_t line) {
        std::string allowed = " ";
        for (const auto& [from, added] : order.steps) {
            if (from <= line) allowed += added;
        }
        return allowed;
    });
}

// Spellings the American word list accepts beside the American ones; the
// lessons use the American ones.
const std::unordered_set<std::string> britishSpellings = {
    "ageing",    "amongst",  "cancelled", "catalogue", "cosy",      "enrol",      "fulfil", "grey",     "instalment",
    "judgement", "labelled", "licence",   "modelled",  "moustache", "mum",        "plough", "practise", "programme",
    "smoulder",  "storey",   "theatre",   "tonne",     "travelled", "travelling", "whilst"};
// Key names the lessons use that no dictionary holds.
const std::unordered_set<std::string> keyNames = {"ESC"};

std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The words of a line: runs of letters with apostrophes inside them, two
// letters or more. Addresses, file names and paths are not words, and
// neither are the letters fixed to a number (3rd, 5B) nor drills of one
// letter (fff).
std::vector<std::string> lineWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream chunks(line);
    for (std::string chunk; chunks >> chunk;) {
        bool name = chunk.find_first_of("@_\\/~") != std::string::npos;
        for (std::size_t i = 1; i + 1 < chunk.size(); ++i) {
            name = name || (chunk[i] == '.' && isLetter(chunk[i - 1]) && isLetter(chunk[i + 1]));
        }
        if (name) continue;
        for (std::size_t i = 0; i < chunk.size();) {
            if (!isLetter(chunk[i])) {
                ++i;
                continue;
            }
            const bool afterDigit = i > 0 && chunk[i - 1] >= '0' && chunk[i - 1] <= '9';
            std::size_t end = i;
            while (end < chunk.size() &&
                   (isLetter(chunk[end]) ||
                    (chunk[end] == '\'' && end + 1 < chunk.size() && isLetter(chunk[end + 1]) && end > i))) {
                ++end;
            }
            const std::string word = chunk.substr(i, end - i);
            const bool oneLetterRepeated = word.find_first_not_of(word[0]) == std::string::npos;
            if (!afterDigit && word.size() >= 2 && !oneLetterRepeated) words.push_back(word);
            i = end;
        }
    }
    return words;
}

// The spelling faults of a lesson. A line counts as text, not as a drill of
// letter groups, when at least three in four of its words are in the word
// list; every word of a text line must then be. A British spelling is a fault
// on any line, unless the lesson may use them (a generated course takes any
// word of the list).
enum class BritishSpellings { AreFaults, Allowed };

Faults spellingFaults(const std::string& name, const std::string& text, const std::unordered_set<std::string>& wordList,
                      BritishSpellings british = BritishSpellings::AreFaults) {
    Faults faults;
    std::istringstream lines(text);
    std::size_t lineNumber = 0;
    for (std::string line; std::getline(lines, line);) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> words = lineWords(line);
        auto spelled = [&](const std::string& word) {
            return keyNames.contains(word) || wordList.contains(word) || wordList.contains(lowerCase(word));
        };
        const auto known = static_cast<std::size_t>(std::count_if(words.begin(), words.end(), spelled));
        const std::string where = name + " line " + std::to_string(lineNumber) + ": ";
        for (const std::string& word : words) {
            if (british == BritishSpellings::AreFaults && britishSpellings.contains(lowerCase(word))) {
                faults.push_back(where + "'" + word + "' is the British spelling");
            } else if (known * 4 >= words.size() * 3 && !spelled(word)) {
                faults.push_back(where + "'" + word + "' is not in the word list");
            }
        }
    }
    return faults;
}

std::string joined(const Faults& faults) {
    std::string text;
    for (const std::string& fault : faults) text += fault + "\n";
    return text;
}

TEST(CourseCheck, FindsEachFaultOfASmallCourse) {
    struct CourseCase {
        const char* name;
        std::string index;
        LessonFiles files;
        Faults expectedFaults;
    };
    const std::string index = "01-f-j.dta\tfj\n02-d-k.dta\tdk\n";
    const std::string second = "dk fj\r\nkd\r\n";
    const std::vector<CourseCase> cases = {
        {"Sound", index, {{"01-f-j.dta", "fj jf\r\njjff\r\n"}, {"02-d-k.dta", second}}, {}},
        {"KeyBeforeItIsTaught",
         index,
         {{"01-f-j.dta", "fj jf\r\nfdj\r\n"}, {"02-d-k.dta", second}},
         {"01-f-j.dta line 2: 'd' is not taught yet"}},
        {"KeyOfALaterLesson",
         index + "03-s-l.dta\tsl\n",
         {{"01-f-j.dta", "fj\r\njf\r\n"}, {"02-d-k.dta", "dk\r\nkl\r\n"}, {"03-s-l.dta", "sl\r\nls\r\n"}},
         {"02-d-k.dta line 2: 'l' is not taught yet"}},
        {"CapitalNotTaught",
         index,
         {{"01-f-j.dta", "fj\r\nFj\r\n"}, {"02-d-k.dta", second}},
         {"01-f-j.dta line 2: 'F' is not taught yet"}},
        {"LineFeedAlone",
         index,
         {{"01-f-j.dta", "fj\njf\r\nff\r\njj\r\n"}, {"02-d-k.dta", second}},
         {"01-f-j.dta line 1: a line end other than CR LF"}},
        {"NoFinalLineEnd",
         index,
         {{"01-f-j.dta", "fj\r\njf"}, {"02-d-k.dta", second}},
         {"01-f-j.dta: the last line has no CR LF"}},
        {"NotAscii",
         index,
         {{"01-f-j.dta", "fj\r\nj\xe9\r\n"}, {"02-d-k.dta", second}},
         {"01-f-j.dta line 2: code 233 is not printable ASCII"}},
        {"Tab",
         index,
         {{"01-f-j.dta", "fj\r\nj\tf\r\n"}, {"02-d-k.dta", second}},
         {"01-f-j.dta line 2: code 9 is not printable ASCII"}},
        {"EmptyLine",
         index,
         {{"01-f-j.dta", "fj\r\n\r\njf\r\n"}, {"02-d-k.dta", second}},
         {"01-f-j.dta line 2: empty"}},
        {"TrailingBlank",
         index,
         {{"01-f-j.dta", "fj \r\njf\r\n"}, {"02-d-k.dta", second}},
         {"01-f-j.dta line 1: a blank at its start or end"}},
        {"LineTooLong",
         index,
         {{"01-f-j.dta", "fj\r\nfjfjf jfjfj\r\n"}, {"02-d-k.dta", second}},
         {"01-f-j.dta line 2: 11 characters, more than 10"}},
        {"TooFewLines",
         index,
         {{"01-f-j.dta", "fj jf\r\n"}, {"02-d-k.dta", second}},
         {"01-f-j.dta: lines to drill: 1, fewer than 2"}},
        {"NewKeyNeverDrilled",
         index,
         {{"01-f-j.dta", "fj\r\njf\r\n"}, {"02-d-k.dta", "dj\r\nfd\r\n"}},
         {"02-d-k.dta: 'k' is drilled on 0 lines, fewer than 1"}},
        {"MissingFile", index, {{"01-f-j.dta", "fj\r\njf\r\n"}}, {"02-d-k.dta: listed in the index but missing"}},
        {"FileNotInTheIndex",
         index,
         {{"01-f-j.dta", "fj\r\njf\r\n"}, {"02-d-k.dta", second}, {"03-s-l.dta", "sl\r\nls\r\n"}},
         {"03-s-l.dta: not in the index"}},
        {"IndexDoesNotRead",
         "01-f-j.dta fj\n",
         {},
         {"index: line 1: no tab between the file name and the characters it adds"}},
        {"TooManyNewKeys",
         "01-f-j.dta\tfjdk\n02-d-k.dta\tsl\n",
         {{"01-f-j.dta", "fjdk\r\nkdjf\r\n"}, {"02-d-k.dta", "sl\r\nls\r\n"}},
         {"01-f-j.dta: adds 4 keys, more than 3"}},
        // Capitals of letters already taught are not new keys; those of new
        // letters and other characters are.
        {"CapitalsOfKnownLetters",
         index + "03-caps.dta\tFJDK\n04-more.dta\tSsL:\n",
         {{"01-f-j.dta", "fj\r\njf\r\n"},
          {"02-d-k.dta", second},
          {"03-caps.dta", "FJ\r\nDK\r\n"},
          {"04-more.dta", "SsL:\r\nsL:S\r\n"}},
         {"04-more.dta: adds 4 keys, more than 3"}},
    };
    const LessonRules rules{10, 2, 1, 3};
    for (const CourseCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(joined(courseFaults(row.index, row.files, rules)), joined(row.expectedFaults));
    }
}

TEST(CourseCheck, FindsAKeyUsedBeforeItsLineInASingleLesson) {
    struct OrderCase {
        const char* name;
        std::string order;
        std::string text;
        Faults expectedFaults;
    };
    const std::string order = "# keys by line\n1\tab\n3\tc\n";
    const std::vector<OrderCase> cases = {
        {"Sound", order, "ab ba\r\nbab\r\nabc\r\ncab\r\n", {}},
        {"KeyBeforeItsLine", order, "ab ba\r\nbac\r\nabc\r\ncab\r\n", {"lesson line 2: 'c' is not taught yet"}},
        {"LinesNotRising",
         "3\tc\n1\tab\n",
         "ab\r\nab\r\n",
         {"order: line 2: not a rising line number, a tab and new characters"}},
        {"CharacterListedTwice",
         "1\tab\n3\tca\n",
         "ab\r\nab\r\n",
         {"order: line 2: not a rising line number, a tab and new characters"}},
    };
    const LessonRules rules{10, 2, 0, 0};
    for (const OrderCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(joined(lineOrderFaults("lesson", row.order, row.text, rules)), joined(row.expectedFaults));
    }
}

TEST(CourseCheck, FindsWordsSpelledOtherThanTheAmericanWay) {
    struct SpellingCase {
        const char* name;
        std::string text;
        Faults expectedFaults;
    };
    const std::unordered_set<std::string> wordList = {"the",       "harbor", "was",  "calm", "we",   "traveled",
                                                      "travelled", "far",    "it's", "late", "mail", "to"};
    const std::vector<SpellingCase> cases = {
        {"American", "The harbor was calm; it's late.\r\n", {}},
        {"NotInTheWordList", "the harbour was calm\r\n", {"t line 1: 'harbour' is not in the word list"}},
        {"BritishButInTheWordList", "we travelled far\r\n", {"t line 1: 'travelled' is the British spelling"}},
        {"LetterGroupsAreNoText", "fjf jfj dkd kdk the\r\n", {}},
        {"NamesAndNumbersAreNoWords", "mail ann@example.org to the 3rd harbor_x\r\n", {}},
    };
    for (const SpellingCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(joined(spellingFaults("t", row.text, wordList)), joined(row.expectedFaults));
    }
}

const fs::path lessonsFolder = KEYLARK_LESSONS_DIR;
const fs::path courseFolder = lessonsFolder / "course";

LessonFiles courseFiles() {
    LessonFiles files;
    for (const fs::directory_entry& entry : fs::directory_iterator(courseFolder)) {
        const std::string name = entry.path().filename().string();
        if (name != "index.tsv") files[name] = fileText(entry.path());
    }
    return files;
}

TEST(BundledLessons, CourseTeachesEveryKeyBeforeItIsUsed) {
    const std::string index = fileText(courseFolder / "index.tsv");
    ASSERT_FALSE(index.empty()) << courseFolder;
    EXPECT_EQ(parseCourseIndex(index).lessons.size(), 26u);
    EXPECT_EQ(joined(courseFaults(index, courseFiles(), courseRules)), "");
}

TEST(BundledLessons, CourseEndsKnowingEveryPrintableCharacter) {
    const CourseIndex index = parseCourseIndex(fileText(courseFolder / "index.tsv"));
    ASSERT_TRUE(index.ok()) << index.error;
    std::string taught = taughtCharacters(index, index.lessons.size());
    std::sort(taught.begin(), taught.end());
    std::string printable;
    for (char c = ' '; c <= '~'; ++c) printable += c;
    EXPECT_EQ(taught, printable);
}

TEST(BundledLessons, DefaultLessonUsesEachKeyFromTheLineItsOrderNames) {
    const std::string lesson = fileText(lessonsFolder / "keylrk.dta");
    const std::string order = fileText(lessonsFolder / "keylrk.idx");
    ASSERT_FALSE(lesson.empty());
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(joined(lineOrderFaults("keylrk.dta", order, lesson, defaultLessonRules)), "");
}

TEST(BundledLessons, AmericanSpellingThroughout) {
    std::ifstream list(KEYLARK_WORD_LIST);
    ASSERT_TRUE(list) << KEYLARK_WORD_LIST << " is missing: scripts/install-deps.sh installs it (wamerican)";
    std::unordered_set<std::string> wordList;
    for (std::string word; std::getline(list, word);) wordList.insert(word);
    Faults faults = spellingFaults("keylrk.dta", fileText(lessonsFolder / "keylrk.dta"), wordList);
    for (const auto& [name, text] : courseFiles()) append(faults, spellingFaults(name, text, wordList));
    EXPECT_EQ(joined(faults), "");
}

// The courses generated for other layouts, from the system's XKB data, its
// word list and the bundled course's lessons.
const std::vector<std::string> generatedLayouts = {"us(dvorak)", "us(colemak)", "us(workman)", "gb", "de(nodeadkeys)"};

std::vector<std::string> bundledLessonTexts() {
    const CourseIndex index = parseCourseIndex(fileText(courseFolder / "index.tsv"));
    std::vector<std::string> texts;
    for (const CourseLesson& lesson : index.lessons) texts.push_back(fileText(courseFolder / lesson.fileName));
    return texts;
}

KeyboardLayout systemLayout(const std::string& name) {
    const KeymapReading reading = readKeymap(name, {std::string(systemXkbFolder)});
    EXPECT_TRUE(reading.ok()) << name << ": " << reading.error;
    return reading.layout;
}

GeneratedCourse generatedCourse(const std::string& layoutName) {
    static const std::string words = fileText(KEYLARK_WORD_LIST);
    static const std::vector<std::string> texts = bundledLessonTexts();
    CourseSources sources{words, {}};
    for (const std::string& text : texts) sources.courseTexts.push_back(text);
    return generateLayoutCourse(systemLayout(layoutName), sources);
}

LessonFiles filesOf(const GeneratedCourse& course) {
    LessonFiles files;
    for (const GeneratedLesson& lesson : course.lessons) files[lesson.fileName] = lesson.text;
    return files;
}

TEST(GeneratedCourses, TeachEveryKeyBeforeItIsUsed) {
    for (const std::string& name : generatedLayouts) {
        SCOPED_TRACE(name);
        const GeneratedCourse course = generatedCourse(name);
        EXPECT_EQ(joined(courseFaults(course.index, filesOf(course), courseRules)), "");
        // By its end the course has taught every character the layout types.
        const CourseIndex index = parseCourseIndex(course.index);
        std::string taught = taughtCharacters(index, index.lessons.size());
        std::sort(taught.begin(), taught.end());
        std::string typed;
        for (const LayoutKey& key : systemLayout(name).keys)
            for (char c : {key.unshifted, key.shifted})
                if (c != 0 && typed.find(c) == std::string::npos) typed += c;
        std::sort(typed.begin(), typed.end());
        EXPECT_EQ(taught, typed);
    }
}

TEST(GeneratedCourses, SpellEveryWordAsTheWordListHasIt) {
    std::ifstream list(KEYLARK_WORD_LIST);
    ASSERT_TRUE(list) << KEYLARK_WORD_LIST << " is missing: scripts/install-deps.sh installs it (wamerican)";
    std::unordered_set<std::string> wordList;
    for (std::string word; std::getline(list, word);) wordList.insert(word);
    for (const std::string& name : generatedLayouts) {
        SCOPED_TRACE(name);
        Faults faults;
        for (const GeneratedLesson& lesson : generatedCourse(name).lessons)
            append(faults, spellingFaults(lesson.fileName, lesson.text, wordList, BritishSpellings::Allowed));
        EXPECT_EQ(joined(faults), "");
    }
}

TEST(GeneratedCourses, SameLayoutGivesTheSameBytes) {
    for (const std::string& name : generatedLayouts) {
        SCOPED_TRACE(name);
        const GeneratedCourse first = generatedCourse(name);
        const GeneratedCourse second = generatedCourse(name);
        EXPECT_EQ(first.index, second.index);
        EXPECT_EQ(filesOf(first), filesOf(second));
    }
}

TEST(GeneratedCourses, BeginWithTheLayoutsOwnHomeRow) {
    struct HomeCase {
        const char* layout;
        std::string firstLesson;
        std::string homeRow;  // the keys of the lessons before the whole home row, sorted
    };
    const std::vector<HomeCase> cases = {
        {"us(dvorak)", "01-home-row-u-h.dta\tuh", "adehinostu"},
        {"us(colemak)", "01-home-row-t-n.dta\ttn", "adehinorst"},
        {"us(workman)", "01-home-row-t-n.dta\ttn", "aeghinosty"},
        {"de(nodeadkeys)", "01-home-row-f-j.dta\tfj", "adfghjkls"},
    };
    for (const HomeCase& row : cases) {
        SCOPED_TRACE(row.layout);
        const GeneratedCourse course = generatedCourse(row.layout);
        EXPECT_NE(course.index.find("\n" + row.firstLesson + "\n"), std::string::npos) << course.index;
        const CourseIndex index = parseCourseIndex(course.index);
        ASSERT_TRUE(index.ok()) << index.error;
        const auto whole = std::find_if(index.lessons.begin(), index.lessons.end(),
                                        [](const CourseLesson& lesson) { return lesson.name == "home-row"; });
        ASSERT_NE(whole, index.lessons.end());
        std::string homeRow = taughtCharacters(index, static_cast<std::size_t>(whole - index.lessons.begin()));
        std::sort(homeRow.begin(), homeRow.end());
        EXPECT_EQ(homeRow, " " + row.homeRow);
        // The first lesson drills its two keys and nothing else.
        std::string first = course.lessons.front().text;
        std::erase_if(first, [&](char c) { return c == '\r' || c == '\n' || c == ' '; });
        EXPECT_EQ(first.find_first_not_of(course.lessons.front().addedCharacters), std::string::npos);
    }
}

}  // namespace
}  // namespace keylark
