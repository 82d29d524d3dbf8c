// keylark --stats and --weak over real history files: what reaches standard
// output and standard error, the exit status, the temporary lesson and the
// words it is made of.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>

#include "fakes/history_fixture.hpp"
#include "fakes/temp_folder.hpp"
#include "fakes/test_world.hpp"
#include "commands/progress_command.hpp"
#include "fakes/sample_run.hpp"
#include "history/history_store.hpp"
#include "progress/run_lines.hpp"
#include "progress/report.hpp"
#include "progress/weak_lesson.hpp"

namespace keylark {
namespace {

namespace fs = std::filesystem;
using fakes::FixtureRun;
using fakes::TempFolder;

// What a command printed on its two streams, and its status.
struct Printed {
    int status = -1;
    std::string out;
    std::string err;
};

Printed stats(const std::filesystem::path& path, std::optional<ExportFormat> format, ReportStyle style = {}) {
    fakes::TestWorld test(path.string());
    Answer answer = printStats(test.world, style, format);
    return {answer.exitStatus, test.output + answer.standardOutput, answer.standardError};
}

// The weak-key lesson of the history at path, written in folder.
WeakLessonPlan weakPlan(const std::filesystem::path& path, const std::vector<std::string>& words,
                        std::optional<std::uint64_t> seed, const std::filesystem::path& folder) {
    fakes::TestWorld test(path.string(), std::nullopt, folder.string());
    return planWeakLesson(test.world, words, seed);
}

// The words of the word list and the bundled folder given.
std::vector<std::string> wordsFrom(const std::filesystem::path& wordList, const std::optional<std::string>& bundled) {
    fakes::TestWorld test("/nonexistent/history.sqlite3", bundled);
    test.world.wordList = wordList.string();
    return weakLessonWords(test.world);
}

struct ProgressCommand : testing::Test {
    TempFolder folder{"keylark-progress"};
    std::filesystem::path path = folder.path / "state" / "keylark" / "history.sqlite3";
    void writeSample() {
        std::filesystem::create_directories(path.parent_path());
        fakes::writeHistory(path, fakes::sampleHistory());
    }
};

TEST_F(ProgressCommand, StatsPrintsTheReportOrTheRecords) {
    writeSample();
    const ReportStyle style{100, false, true};
    const Printed report = stats(path, std::nullopt, style);
    EXPECT_EQ(report.status, 0);
    EXPECT_EQ(report.err, "");
    EXPECT_TRUE(report.out.starts_with("keylark progress report, 2024-12-24\n")) << report.out;
    EXPECT_NE(report.out.find("┼"), std::string::npos) << "drawn in the style asked for";

    const Printed csv = stats(path, ExportFormat::Csv);
    EXPECT_EQ(csv.status, 0);
    EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 23) << "a header and 22 runs";
    const Printed json = stats(path, ExportFormat::Json);
    EXPECT_EQ(json.status, 0);
    EXPECT_TRUE(json.out.starts_with("[\n{\"id\":1,") && json.out.ends_with("}\n]\n")) << json.out;
}

TEST_F(ProgressCommand, EmptyAndDamagedHistories) {
    struct Case {
        const char* name;
        bool damaged;
        std::optional<ExportFormat> format;
        std::string out;
    } cases[] = {
        {"NoHistoryReport", false, std::nullopt, std::string(emptyHistoryText) + "\n"},
        {"NoHistoryCsv", false, ExportFormat::Csv, exportStart(ExportFormat::Csv)},
        {"NoHistoryJson", false, ExportFormat::Json, "[]\n"},
        {"DamagedReport", true, std::nullopt, ""},
        {"DamagedCsv", true, ExportFormat::Csv, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder own;
        const auto at = own.path / "history.sqlite3";
        if (c.damaged) own.write("history.sqlite3", "not a database at all, but long enough to be read as one....");
        const Printed printed = stats(at, c.format);
        EXPECT_EQ(printed.status, c.damaged ? 1 : 0);
        EXPECT_EQ(printed.out, c.out);
        EXPECT_EQ(printed.err, c.damaged ? "keylark: " + at.string() + ": file is not a database\n" : "");
    }
}

TEST_F(ProgressCommand, WeakLessonInATemporaryFileRemovedAtTheEnd) {
    writeSample();
    const std::vector<std::string> words = listWords("after\nbetter\nstart\ntree\nvalue\nlast\nbrave\nsell\n");
    std::string lessonPath;
    {
        WeakLessonPlan plan = weakPlan(path, words, 5, folder.path);
        EXPECT_EQ(plan.exitStatus, 0);
        EXPECT_EQ(plan.standardOutput + plan.standardError, "");
        lessonPath = plan.lesson.path();
        ASSERT_TRUE(lessonPath.starts_with(folder.path.string() + "/keylark-weak-")) << lessonPath;
        EXPECT_TRUE(lessonPath.ends_with(".dta"));
        // The sample's weakest key is b (missed 3.2 times as often as the
        // run's keys on the whole): the first line is words with a b.
        const std::string lesson = fakes::fileBytes(lessonPath);
        const std::string firstLine = lesson.substr(0, lesson.find("\r\n"));
        for (std::size_t start = 0; start < firstLine.size();) {
            const std::size_t end = std::min(firstLine.find(' ', start), firstLine.size());
            EXPECT_NE(firstLine.substr(start, end - start).find('b'), std::string::npos) << firstLine;
            start = end + 1;
        }
        EXPECT_EQ(lesson, fakes::fileBytes(weakPlan(path, words, 5, folder.path).lesson.path()));
        EXPECT_NE(lesson, fakes::fileBytes(weakPlan(path, words, 6, folder.path).lesson.path()));
    }
    EXPECT_FALSE(std::filesystem::exists(lessonPath)) << "removed when the plan goes";
    std::size_t left = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path)) left += entry.is_regular_file();
    EXPECT_EQ(left, 0u) << "every lesson made is gone";
}

// The weak keys are those of the aligned slips: a history where every line
// has one extra key besides its slips drills the same keys as the same
// history without them, where counting each key against its place would
// find every key after the extra one missed.
TEST_F(ProgressCommand, AnExtraKeyInEveryLineLeavesTheWeakKeysAsTheyWere) {
    const std::string asked = "the quick brown fox jumps over the lazy dog";
    const auto history = [&](const fs::path& at, bool extraKeys) {
        fs::create_directories(at.parent_path());
        for (int run = 0; run < 3; ++run) {
            std::vector<LineRecord> lines;
            for (int i = run * 10; i < run * 10 + 10; ++i) {
                std::string typed = asked;
                if (i % 2 == 0) typed[11] = 'e';  // brown
                if (i % 3 == 0) typed[41] = 'i';  // dog
                if (i % 4 == 0) typed[36] = 's';  // lazy
                // An extra blank beside one of the line's blanks, away from
                // the slips.
                constexpr std::size_t blanks[] = {3, 9, 15, 19, 25, 30, 34, 39};
                if (extraKeys) typed.insert(blanks[static_cast<std::size_t>(i) % std::size(blanks)], " ");
                LineRecord line{asked, {}, false};
                std::int64_t atMs = 0;
                for (char key : typed) line.typed.push_back({key, atMs += 180, false});
                markLineEnd(line);
                lines.push_back(std::move(line));
            }
            RunToStore record = fakes::sampleRun(0);
            record.lessonKind = LessonKind::File;
            record.lessonNumber.reset();
            record.lessonName = "/home/ann/fox.txt";
            recordRunLines(record, lines);
            ASSERT_EQ(recordRun(at.string(), record), "");
        }
    };
    const fs::path plain = folder.path / "plain" / "history.sqlite3";
    const fs::path extra = folder.path / "extra" / "history.sqlite3";
    history(plain, false);
    history(extra, true);
    const std::vector<std::string> words = listWords("brown\ndog\nlazy\nboard\nroad\nglad\nsalad\n");
    const WeakLessonPlan withoutExtra = weakPlan(plain, words, 1, folder.path);
    const WeakLessonPlan withExtra = weakPlan(extra, words, 1, folder.path);
    EXPECT_EQ(withoutExtra.keys, "aro");  // a 8 of 30, r 15 of 60, o 10 of 120
    EXPECT_EQ(withExtra.keys, withoutExtra.keys);
}

TEST_F(ProgressCommand, NoWeakLessonToMake) {
    struct Case {
        const char* name;
        std::vector<FixtureRun> runs;  // none: no history at all
        bool damaged;
        std::string out;
        int status;
    } cases[] = {
        {"NoHistory", {}, false, "No runs recorded yet, so no weak keys to drill: start with the course", 0},
        {"NoKeyMissedOften",
         {FixtureRun{fakes::sampleRun(0, 9, 0, 60, 100, 1, 20), {{'a', 100, 1}}, {}}},
         false,
         "No key was missed often enough yet to drill it: a key counts once it was asked for 20 times and missed 2 "
         "times in your last 100 runs.",
         0},
        {"Damaged", {}, true, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder own;
        const auto at = own.path / "history.sqlite3";
        if (!c.runs.empty()) fakes::writeHistory(at, c.runs);
        if (c.damaged) own.write("history.sqlite3", std::string(600, '#'));
        const WeakLessonPlan plan = weakPlan(at, {"tree"}, std::nullopt, own.path);
        EXPECT_EQ(plan.exitStatus, c.status);
        EXPECT_TRUE(plan.lesson.path().empty());
        EXPECT_NE(plan.standardOutput.find(c.out), std::string::npos) << plan.standardOutput;
        EXPECT_EQ(plan.standardError.find(": file is not a database") != std::string::npos, c.damaged)
            << plan.standardError;
    }
}

TEST_F(ProgressCommand, WordsFromTheDictionaryElseTheCourseElseTheBundledLesson) {
    folder.write("words", "Aaron\nable\nzebra\n");
    folder.write("keylrk.dta", "fff jjj; bundled\r\nthe bundled words.\r\n");
    std::filesystem::create_directory(folder.path / "course");
    const std::string bundled = folder.path.string();
    EXPECT_EQ(wordsFrom(folder.path / "words", bundled), (std::vector<std::string>{"able", "zebra"}));
    EXPECT_EQ(wordsFrom(folder.path / "absent", bundled), (std::vector<std::string>{"bundled", "the", "words"}));
    folder.write("course/01-home.dta", "dad had\r\ndad had salsa.\r\n");
    folder.write("course/02-top.dta", "tree dad\r\nthe tree.\r\n");
    folder.write("course/index.tsv", "01-home.dta\tadh\nnot words here.\n");
    EXPECT_EQ(wordsFrom(folder.path / "absent", bundled),
              (std::vector<std::string>{"dad", "had", "salsa", "the", "tree"}));
    EXPECT_EQ(wordsFrom(folder.path / "absent", std::nullopt), std::vector<std::string>{});
}

// Without a word list the words come from the course as it is shipped: its
// sentences' real words, none of the letter patterns its drill lines are
// made of.
TEST(WeakLessonWords, FromTheShippedCourseRealWordsOnly) {
    const std::vector<std::string> shipped = wordsFrom("/nonexistent/words", std::string(KEYLARK_LESSONS_DIR));
    const auto has = [&](const char* word) { return std::binary_search(shipped.begin(), shipped.end(), word); };
    for (const char* drill : {"fjfk", "aaj", "adsk", "jfieh", "ffff", "fff", "jjj", "sxl", "ftjy"}) {
        EXPECT_FALSE(has(drill)) << drill;
    }
    for (const char* common : {"the", "and", "quick", "water", "keys", "fingers"}) EXPECT_TRUE(has(common)) << common;
    EXPECT_GT(shipped.size(), 300u);
    // Each of them is spelled as the American word list has it.
    std::ifstream list(KEYLARK_WORD_LIST);
    ASSERT_TRUE(list) << KEYLARK_WORD_LIST << " is missing: scripts/install-deps.sh installs it (wamerican)";
    std::set<std::string> dictionary;
    for (std::string word; std::getline(list, word);) dictionary.insert(word);
    for (const std::string& word : shipped) EXPECT_TRUE(dictionary.count(word)) << word;
}

// Color and Unicode only on a terminal that can show them: never where TERM
// is unset, empty or "dumb", whatever the locale and NO_COLOR say, and
// colour only where terminfo names eight colours or more.
TEST(ReportStyleFor, ColorAndUnicodeOnlyOnATerminalThatShowsThem) {
    struct Case {
        const char* name;
        OutputSurroundings surroundings;
        ReportStyle style;
    } cases[] = {
        {"Terminal", {true, 100, "60", "xterm-256color", nullptr, true, {}}, {100, true, true}},
        {"NoColor", {true, 100, nullptr, "xterm", "1", true, {}}, {100, false, true}},
        {"EmptyNoColorIsUnset", {true, 100, nullptr, "xterm", "", true, {}}, {100, true, true}},
        {"AsciiLocale", {true, 100, nullptr, "xterm", nullptr, false, {}}, {100, true, false}},
        {"DumbTerminal", {true, 100, nullptr, "dumb", nullptr, true, {}}, {100, false, false}},
        {"TermUnset", {true, 100, nullptr, nullptr, nullptr, true, {}}, {100, false, false}},
        {"TermEmpty", {true, 100, nullptr, "", nullptr, true, {}}, {100, false, false}},
        {"NotATerminal", {false, 0, "132", "xterm", nullptr, true, {}}, {132, false, false}},
        {"TerminalWithoutAWidth", {true, 0, "72", "xterm", "1", false, {}}, {72, false, false}},
        {"NoColorsInTerminfo", {true, 100, nullptr, "vt100", nullptr, true, [] { return 0; }}, {100, false, true}},
        {"EightColorsInTerminfo", {true, 100, nullptr, "linux", nullptr, true, [] { return 8; }}, {100, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReportStyle style = reportStyleFor(c.surroundings);
        EXPECT_EQ(style.width, c.style.width);
        EXPECT_EQ(style.color, c.style.color);
        EXPECT_EQ(style.utf8, c.style.utf8);
    }
}

// Without a terminal: no color, no Unicode, and the width from COLUMNS
// when it is a number.
TEST(StandardOutputStyle, WithoutATerminal) {
    if (isatty(STDOUT_FILENO)) GTEST_SKIP() << "standard output is a terminal";
    const char* before = std::getenv("COLUMNS");
    const std::string saved = before ? before : "";
    struct Case {
        const char* columns;
        int width;
    } cases[] = {{"132", 132}, {"abc", 80}, {"-5", 80}, {"", 80}, {nullptr, 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns ? c.columns : "unset");
        if (c.columns)
            setenv("COLUMNS", c.columns, 1);
        else
            unsetenv("COLUMNS");
        const ReportStyle style = reportStyleFor(realWorld().output);
        EXPECT_EQ(style.width, c.width);
        EXPECT_FALSE(style.color);
        EXPECT_FALSE(style.utf8);
    }
    if (before)
        setenv("COLUMNS", saved.c_str(), 1);
    else
        unsetenv("COLUMNS");
}

}  // namespace
}  // namespace keylark
