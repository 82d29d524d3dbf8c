// The learning path through the front door, over a temporary history and a
// course of three lessons on disk: the lesson --next drills, the marks of
// --list and --stats, the lines after the final screen, and a UTF-8 FILE
// drilled as its ASCII form.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "commands/course_path.hpp"
#include "commands/own_text.hpp"
#include "fakes/history_fixture.hpp"
#include "fakes/temp_folder.hpp"
#include "fakes/test_world.hpp"

namespace keylark {
namespace {

namespace fs = std::filesystem;
using fakes::FixtureRun;
using fakes::TempFolder;
using fakes::TestWorld;

// Lesson 1 drills 12 lines, lesson 2 only 3 (so 3 lines pass it), lesson 3
// reviews them.
std::string linesOf(const std::string& line, int count) {
    // Each copy ends with the carriage return and line feed of a DOS file, so linesOf("ddd kkk",
    // 3) gives 3 lines of 9 bytes, 27 in all; a count of 0 gives an empty text.
    std::string text;
    for (int i = 0; i < count; ++i) text += line + "\r\n";
    return text;
}

// A course beside the bundled lesson, a history and a temporary folder.
struct PathFolders {
    // The folder must stay the first member: members are initialised in the order they are
    // declared, and the three paths below are built from folder.path.
    TempFolder folder;
    fs::path history = folder.path / "history.sqlite3";
    fs::path bundled = folder.path / "share";
    fs::path temporary = folder.path / "tmp";
    // Makes the folders and the course but no history file, so a test that writes no runs meets a
    // learner without a history.
    PathFolders() {
        fs::create_directories(bundled / "course");
        fs::create_directories(temporary);
        const fs::path course = bundled / "course";
        // A row is a file name, a tab and the keys the lesson adds. Lesson 3 adds none, which the
        // listings show as "review". The unnamed streams close at the end of their statements, so
        // the text is on disk before a command reads it.
        std::ofstream(course / "index.tsv") << "01-home-row-f-j.dta\tfj\n02-home-row-d-k.dta\tdk\n03-home-row.dta\t\n";
        std::ofstream(course / "01-home-row-f-j.dta") << linesOf("fff jjj", 12);
        std::ofstream(course / "02-home-row-d-k.dta") << linesOf("ddd kkk", 3);
        std::ofstream(course / "03-home-row.dta") << linesOf("fdjk", 20);
    }
    // The world is given the paths, not the contents, so a test can still write or damage the
    // history after making the world.
    TestWorld world() const { return TestWorld(history.string(), bundled.string(), temporary.string()); }
};

// A run of a course lesson with these lines and accuracy.
FixtureRun courseRun(int number, const char* name, std::int64_t lines, float accuracy, float wordsPerMinute = 30) {
    // The speed goes in through sampleRun; the fields that tie the run to a lesson and decide
    // whether it passes are set over the sample's values below.
    FixtureRun run{fakes::sampleRun(-1, 10, 0, 120, 400, 8, wordsPerMinute), {}, {}};
    run.run.lessonKind = "course";
    // Number and name must both match the lesson for the run to count: a run of number 1 called
    // "top-row" leaves lesson 1 unpassed, as the case ALessonOfAnotherName shows.
    run.run.lessonNumber = number;
    run.run.lessonName = name;
    run.run.lines = lines;
    run.run.accuracy = accuracy;
    return run;
}

// Goes through the real parser, so a case is written as the words typed after the program's name,
// and short options such as -n are tried along with the long ones.
Answer answerFor(World& world, const std::vector<std::string>& arguments) {
    return runCommand(parseCommandLine(arguments), world);
}

// A lesson is passed by a single run with enough accuracy over enough lines, by default 95 % over
// 10, or over the whole lesson where it is shorter. The lesson drilled is the lowest one without
// such a run, even when a later one is passed.
TEST(NextLesson, DrillsTheFirstLessonNotPassed) {
    struct Case {
        const char* name;
        std::vector<FixtureRun> runs;
        std::vector<std::string> arguments;
        int lesson;  // the lesson drilled; 0 for none
        std::string standardOutput = "";
    };
    const std::string allPassed =
        "All 3 lessons of the course are passed. Drill your weakest keys with 'keylark --weak'.\n";
    // The cases sit on the edges of the rule: 10 lines at 95 % pass, 9 lines at 100 % do not. In
    // --pass=95,5 the second number lowers the lines needed to 5. A new --pass is applied to the
    // old runs, so the same 12 lines at 90 % fail by default and pass under --pass=90.
    const std::vector<Case> cases = {
        {"NoHistory", {}, {"--next"}, 1},
        {"Passed", {courseRun(1, "home-row-f-j", 10, 95)}, {"--next"}, 2},
        {"TooFewLines", {courseRun(1, "home-row-f-j", 9, 100)}, {"--next"}, 1},
        {"TooManyErrors", {courseRun(1, "home-row-f-j", 12, 90)}, {"-n"}, 1},
        {"AStricterRule", {courseRun(1, "home-row-f-j", 12, 96)}, {"-n", "--pass=97"}, 1},
        {"AMilderRuleJudgesThePastAgain", {courseRun(1, "home-row-f-j", 12, 90)}, {"-n", "--pass=90"}, 2},
        {"FewerLinesToo", {courseRun(1, "home-row-f-j", 5, 99)}, {"-n", "--pass=95,5"}, 2},
        {"AShortLessonWhole", {courseRun(1, "home-row-f-j", 10, 99), courseRun(2, "home-row-d-k", 3, 99)}, {"-n"}, 3},
        {"ALessonOfAnotherName", {courseRun(1, "top-row", 12, 99)}, {"-n"}, 1},
        {"AGapStaysTheNext", {courseRun(1, "home-row-f-j", 10, 99), courseRun(3, "home-row", 10, 99)}, {"-n"}, 2},
        {"EveryLessonPassed",
         {courseRun(1, "home-row-f-j", 10, 99), courseRun(2, "home-row-d-k", 3, 99), courseRun(3, "home-row", 10, 99)},
         {"--next"},
         0,
         allPassed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New folders for each case keep the runs of one case from passing a lesson in the next.
        PathFolders folders;
        // With no runs the file is not written at all, so NoHistory tests a missing history, not
        // an empty one.
        if (!c.runs.empty()) fakes::writeHistory(folders.history, c.runs);
        TestWorld test = folders.world();
        const Answer answer = answerFor(test.world, c.arguments);
        // Having nothing left to drill is no failure: the status stays 0 and the advice goes to
        // standard output.
        EXPECT_EQ(answer.exitStatus, 0);
        EXPECT_EQ(answer.standardError, "");
        EXPECT_EQ(answer.standardOutput, c.standardOutput);
        // The checks below read through answer.drill, so a case that expects no drill has to leave
        // the loop here.
        if (c.lesson == 0) {
            EXPECT_FALSE(answer.drill);
            continue;
        }
        ASSERT_TRUE(answer.drill);
        EXPECT_EQ(answer.drill->lesson.kind, LessonKind::Course);
        EXPECT_EQ(answer.drill->lesson.number, c.lesson);
        ASSERT_TRUE(answer.drill->courseProgress);
        // The marks cover the whole course, not just the lessons passed or tried, so there are 3
        // of them even without a history.
        EXPECT_EQ(answer.drill->courseProgress->marks.size(), 3u);
    }
}

// A history that cannot be read cannot tell where the learner stands.
TEST(NextLesson, ADamagedHistoryDrillsNothing) {
    PathFolders folders;
    // An SQLite database begins with a fixed header text, which 600 '#' bytes do not have. The
    // file is therefore there but unreadable, unlike a missing one, which counts as nothing passed
    // and starts lesson 1.
    std::ofstream(folders.history) << std::string(600, '#');
    TestWorld test = folders.world();
    const Answer answer = answerFor(test.world, {"--next"});
    EXPECT_FALSE(answer.drill);
    EXPECT_EQ(answer.exitStatus, 1);
    // Just the program name and the path are compared; the reason that follows is left open, so
    // its wording can change without breaking the test.
    EXPECT_TRUE(answer.standardError.starts_with("keylark: " + folders.history.string() + ": "))
        << answer.standardError;
}

// Follows one set of runs through the default rule and a milder one, then a finished course in
// folders of its own.
TEST(CourseListing, MarksPassedLessonsTheirBestsAndTheNext) {
    PathFolders folders;
    // Lesson 1 takes its two bests from different runs: 31.25 wpm from the first, 99 % from the
    // second. The second has 4 lines, too few to pass, yet its accuracy still counts as a best.
    // Lesson 2 misses the goal at 90 % but shows its bests all the same.
    fakes::writeHistory(folders.history,
                        {courseRun(1, "home-row-f-j", 12, 96.5f, 31.25f), courseRun(1, "home-row-f-j", 4, 99, 28),
                         courseRun(2, "home-row-d-k", 3, 90)});
    TestWorld test = folders.world();
    const Answer marked = answerFor(test.world, {"--list"});
    EXPECT_EQ(marked.exitStatus, 0);
    EXPECT_EQ(marked.standardError, "");
    // The whole text is compared because the widths matter: the mark column and the two columns of
    // bests have to line up with their headings, also in the row of lesson 3, which has no run and
    // shows dashes.
    EXPECT_EQ(marked.standardOutput,
              " No    Lesson        Lines  Keys it adds  Accuracy      Speed\n"
              "  1  * home-row-f-j     12  fj             99.00 %  31.25 wpm\n"
              "  2    home-row-d-k      3  dk             90.00 %  30.00 wpm  next\n"
              "  3    home-row         20  review               -          -\n"
              "\n"
              "1 of 3 passed. Go on with 'keylark --next'.\n"
              "\n"
              "Drill one with 'keylark --lesson=N', N its number or the start of its name.\n");
    // --pass judges the same runs again.
    const Answer milder = answerFor(test.world, {"--list", "--pass=90"});
    // Lesson 2 has just 3 lines, so its 3-line run is long enough, and 90 % now meets the goal. It
    // gains the star, and "next" moves on to lesson 3.
    EXPECT_NE(milder.standardOutput.find("  2  * home-row-d-k"), std::string::npos) << milder.standardOutput;
    EXPECT_NE(milder.standardOutput.find("  3    home-row         20  review               -          -  next"),
              std::string::npos)
        << milder.standardOutput;
    EXPECT_NE(milder.standardOutput.find("2 of 3 passed."), std::string::npos);
    // With every lesson passed there is no --next to go on with.
    PathFolders passed;
    // Lesson 2 passes with 3 lines and the other two with exactly 10, the fewest that the default
    // rule accepts for them.
    fakes::writeHistory(
        passed.history,
        {courseRun(1, "home-row-f-j", 10, 99), courseRun(2, "home-row-d-k", 3, 99), courseRun(3, "home-row", 10, 99)});
    TestWorld everyPassed = passed.world();
    const Answer all = answerFor(everyPassed.world, {"--list"});
    EXPECT_NE(all.standardOutput.find("\n3 of 3 passed. Drill your weakest keys with 'keylark --weak'.\n"),
              std::string::npos)
        << all.standardOutput;
    // This rules out both the word in the last column and the --next of the closing line.
    EXPECT_EQ(all.standardOutput.find("next"), std::string::npos) << all.standardOutput;
}

// Without a history the table has no mark column and no bests, rather than empty ones, and the
// line that counts passed lessons is left out too.
TEST(CourseListing, WithoutAHistoryTheLessonsGoUnmarked) {
    PathFolders folders;
    TestWorld test = folders.world();
    const Answer unmarked = answerFor(test.world, {"--list"});
    EXPECT_EQ(unmarked.exitStatus, 0);
    EXPECT_EQ(unmarked.standardOutput,
              " No  Lesson        Lines  Keys it adds\n"
              "  1  home-row-f-j     12  fj\n"
              "  2  home-row-d-k      3  dk\n"
              "  3  home-row         20  review\n"
              "\n"
              "Drill one with 'keylark --lesson=N', N its number or the start of its name.\n");
    // A damaged history says so, and the listing stands unmarked.
    std::ofstream(folders.history) << std::string(600, '#');
    // The same world is used again: the history did not exist at the first --list, and the second
    // has to notice the damaged file. The listing does not depend on it, so the text must stay the
    // same to the last byte.
    const Answer damaged = answerFor(test.world, {"--list"});
    EXPECT_EQ(damaged.standardOutput, unmarked.standardOutput);
    // The complaint goes to standard error, which keeps the listing on standard output fit for
    // another program to read.
    EXPECT_TRUE(damaged.standardError.starts_with("keylark: " + folders.history.string() + ": "));
}

TEST(CourseStats, ListsEveryLessonWithItsMarkAndTheNext) {
    PathFolders folders;
    fakes::writeHistory(folders.history, {courseRun(1, "home-row-f-j", 12, 96.5f, 31.25f)});
    TestWorld test = folders.world();
    const Answer answer = answerFor(test.world, {"--stats"});
    // An assertion, not an expectation: without a report the searches below would add nothing but
    // noise.
    ASSERT_EQ(answer.exitStatus, 0) << answer.standardError;
    // The report is written to the world's output instead of being returned in the answer. Being a
    // reference, this name also sees what a later command writes there.
    const std::string& report = test.output;
    // The rows are looked for one by one, so other parts of the report may change. An untried
    // lesson is listed with 0 runs and dashes, and "next" stands at the end of the row it applies
    // to.
    for (const char* line : {"     1 * home-row-f-j                   1  31.25 wpm   96.50 %  2024-12-23\n",
                             "     2   home-row-d-k                   0      -           -  next\n",
                             "     3   home-row                       0      -           -\n",
                             "1 of 3 passed; next: lesson 2, home-row-d-k (keylark --next)\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line << report;
    // The run's 96.5 % falls short of 97, so lesson 1 loses its pass and is next again. The first
    // report says "1 of 3", so this text can come from the second one alone.
    const Answer milder = answerFor(test.world, {"--stats", "--pass=97"});
    EXPECT_NE(test.output.find("0 of 3 passed; next: lesson 1, home-row-f-j (keylark --next)"), std::string::npos);
}

// The lines after the final screen, for the drill a command line starts, a
// run of it and what the history made of the run.
TEST(LinesAfterRun, TellWhatBecameOfTheRun) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::int64_t lines;
        float accuracy;
        bool damagedHistory;
        std::vector<std::string> expected;
    };
    // The goal names the lines really needed, the smaller of 10 and the lesson's length: 3 for
    // lesson 2. The next lesson is worked out with the new run counted, so a pass of lesson 1
    // leads to lesson 2, while a pass of lesson 2 leads back to the open lesson 1. With
    // --no-record, or with no lesson chosen, there are no lines.
    const std::vector<Case> cases = {
        {"Passed",
         {"--next"},
         10,
         96.2f,
         false,
         {"Lesson 1, home-row-f-j: 41.50 words per minute", "passed: 96.20 % over 10 lines, goal 95 % over 10",
          "Next: keylark --next (lesson 2, home-row-d-k)"}},
        {"NotPassed",
         {"--next"},
         12,
         90,
         false,
         {"Lesson 1, home-row-f-j: 41.50 words per minute", "not passed: 90.00 % over 12 lines, goal 95 % over 10",
          "Next: keylark --next (lesson 1, home-row-f-j)"}},
        {"PassedUnderAMilderRule",
         {"--next", "--pass=90"},
         12,
         90,
         false,
         {"Lesson 1, home-row-f-j: 41.50 words per minute", "passed: 90.00 % over 12 lines, goal 90 % over 10",
          "Next: keylark --next (lesson 2, home-row-d-k)"}},
        {"AShortLesson",
         {"--lesson=2"},
         3,
         100,
         false,
         {"Lesson 2, home-row-d-k: 41.50 words per minute", "passed: 100.00 % over 3 lines, goal 95 % over 3",
          "Next: keylark --next (lesson 1, home-row-f-j)"}},
        {"AFile", {"notes.txt"}, 3, 100, false, {"Recorded. Your progress: keylark --stats"}},
        {"NoRecord", {"--next", "--no-record"}, 10, 100, false, {}},
        {"TheDrives", {}, 10, 100, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathFolders folders;
        folders.folder.write("notes.txt", "my own line\r\n");
        TestWorld test = folders.world();
        // A copy, since the case is const and the real path of notes.txt is not known until the
        // temporary folder has been made.
        std::vector<std::string> arguments = c.arguments;
        for (std::string& argument : arguments)
            if (argument == "notes.txt") argument = (folders.folder.path / "notes.txt").string();
        Answer answer = answerFor(test.world, arguments);
        // The plan is needed below, both for its lesson kind and for recording.
        ASSERT_TRUE(answer.drill) << answer.standardError;
        // Stands for what a finished drill hands over. No drill is run here, so the lines,
        // accuracy and speed are exactly those of the case.
        RunToStore record;
        record.lessonKind = answer.drill->lesson.kind;
        record.lines = c.lines;
        record.accuracy = c.accuracy;
        record.wordsPerMinute = 41.5f;
        // Recording comes before the lines are made, because the pass and the next lesson are
        // judged from the history.
        const Answer recorded = recordDrillRun(*answer.drill, record, TerminalEnding::Returned, test.world.history);
        EXPECT_EQ(recorded.linesAfterFinalScreen, c.expected);
    }
}

// A run the history could not take says so instead; a run without a
// record, or one that could not run, says nothing.
TEST(LinesAfterRun, ARunNotRecordedSaysWhy) {
    // The history is damaged between planning and recording, so the plan succeeds and the failure
    // comes from storing the run.
    PathFolders folders;
    TestWorld test = folders.world();
    Answer answer = answerFor(test.world, {"--next"});
    ASSERT_TRUE(answer.drill);
    RunToStore record;
    record.lines = 10;
    record.accuracy = 100;
    // This must come after answerFor: with the file damaged beforehand, --next would give no drill
    // to record.
    std::ofstream(folders.history) << std::string(600, '#');
    const Answer refused = recordDrillRun(*answer.drill, record, TerminalEnding::Returned, test.world.history);
    const std::vector<std::string> lines = refused.linesAfterFinalScreen;
    // Stops the test before lines[0] is read from an empty list.
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines[0].starts_with("keylark: this run was not recorded:")) << lines[0];
    // The message may be split over two lines, and the path may fall in either, so they are joined
    // before the search.
    EXPECT_NE((lines[0] + (lines.size() > 1 ? lines[1] : "")).find("history.sqlite3"), std::string::npos);
    // No record means nothing was drilled to its end, and a failed ending means the screen could
    // not run; in both cases a line about progress would mislead.
    EXPECT_EQ(linesAfterRun(*answer.drill, std::nullopt, TerminalEnding::Returned, ""), std::vector<std::string>{});
    EXPECT_EQ(linesAfterRun(*answer.drill, record, TerminalEnding::Failed, ""), std::vector<std::string>{});
}

// What the lines of a recorded run show joins the lines after the final
// screen: the slips before those of a file or a made lesson, with the keys
// it drilled; after the second line of a course lesson.
TEST(LinesAfterRun, TheSlipsOfTheRun) {
    // The line has 31 characters. The typed keys are the same with a fourth j after the first
    // group, 32 in all, so what follows is shifted by one place.
    const std::string line = "fff jjj fff jjj fff jjj fff jjj";
    LineRecord extraJ{line, {}, false};
    std::int64_t at = 0;
    // The first 7 characters of the line are replaced by 8 keys and the rest is appended. The
    // times rise by 150 from key to key, so the keys have a plausible order and pace.
    for (char key : "fff jjjj" + line.substr(7)) extraJ.typed.push_back({key, at += 150, false});
    const std::vector<std::string> course = {"Lesson 2, home-row-d-k: 41.50 words per minute",
                                             "passed: 100.00 % over 3 lines, goal 95 % over 3",
                                             "Next: keylark --next (lesson 1, home-row-f-j)"};
    const std::string recorded = "Recorded. Your progress: keylark --stats";
    // Compared place by place, the keys differ from the line at 12 places and one more runs past
    // its end, which makes the 13 errors. The slips come from lining the two texts up, so they
    // show the one real mistake.
    const std::string oneSlip = "1 slip: an extra j (the drill counted 13 errors). See: keylark --review";
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        LessonKind kind;
        std::vector<LineRecord> runLines;
        std::string drilledKeys;
        std::vector<std::string> expected;
    };
    // A course lesson keeps its three lines and gets a short note on the second; the other kinds
    // get a line of their own in front. The drilled keys are spelled with blanks between them and
    // the blank itself as "space", since it could not be seen otherwise. An empty list stays empty
    // even when there are slips.
    const std::vector<Case> cases = {
        {"AFile", {recorded}, LessonKind::File, {extraJ}, "", {oneSlip, recorded}},
        {"AMadeLesson", {recorded}, LessonKind::Weak, {extraJ}, "j; ", {oneSlip, "Keys drilled: j ; space", recorded}},
        {"ACourseLesson",
         course,
         LessonKind::Course,
         {extraJ},
         "",
         {course[0], course[1] + "; 1 slip: keylark --review", course[2]}},
        {"NoLinesKept", {recorded}, LessonKind::File, {}, "", {recorded}},
        {"NothingToSay", {}, LessonKind::File, {extraJ}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(withSlipLines(c.lines, c.kind, c.runLines, c.drilledKeys), c.expected);
    }
}

TEST(OwnText, AUtf8FileIsDrilledAsItsAsciiForm) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string drilled;  // the copy's text; empty: the file itself
        std::string standardError;
    };
    // Five characters lie outside ASCII: two accented letters, two quotation marks and a dash. The
    // dash becomes two hyphens but counts once, because the message counts characters replaced,
    // not those written.
    const std::string utf8 = "na\xc3\xafve caf\xc3\xa9 \xe2\x80\x9cquoted\xe2\x80\x9d \xe2\x80\x94 ok\r\n";
    // The bytes 8B and 82 can only continue a UTF-8 sequence and nothing starts one here, so this
    // is not UTF-8 and the file is drilled as it stands.
    const std::string cp437 = "na\x8bve caf\x82\r\n";
    // The last case holds UTF-8 after largestOwnText plain bytes. The first part alone decides, so
    // the file is taken for ASCII and no copy is made.
    const std::vector<Case> cases = {
        {"Utf8", utf8, "naive cafe \"quoted\" -- ok\r\n", "/own.txt: 5 characters replaced by their ASCII forms\n"},
        {"Ascii", "plain text\r\n", "", ""},
        {"Cp437", cp437, "", ""},
        {"AsciiBeyondTheFirstPart", std::string(largestOwnText, 'a') + "\r\n" + utf8, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathFolders folders;
        const std::string file = folders.folder.write("own.txt", c.bytes).string();
        // Declared outside the inner block, so the path can still be checked once the answer that
        // owns the copy is gone.
        std::string copyPath;
        {
            TestWorld test = folders.world();
            const Answer answer = answerFor(test.world, {file});
            ASSERT_TRUE(answer.drill) << answer.standardError;
            // The one line before the screen, its long name cut at the start.
            EXPECT_TRUE(answer.standardError.ends_with(c.standardError)) << answer.standardError;
            // A file drilled as it stands must print nothing at all; ends_with alone would accept
            // any text against an empty expectation.
            EXPECT_EQ(answer.standardError.starts_with("keylark: "), !c.standardError.empty());
            // The lesson keeps the name of the user's file even when a copy is drilled; the copy's
            // path is temporary and would mean nothing in the history.
            EXPECT_EQ(answer.drill->lesson.name, file);
            if (c.drilled.empty()) {
                EXPECT_EQ(answer.drill->lessonPath, file);
                // No hash is set in advance here, since the file drilled and the file named are
                // the same.
                EXPECT_FALSE(answer.drill->lessonHash);
                continue;
            }
            copyPath = *answer.drill->lessonPath;
            // The copy belongs in the temporary folder the world was given, not beside the user's
            // file.
            EXPECT_TRUE(copyPath.starts_with(folders.temporary.string() + "/keylark-text-")) << copyPath;
            EXPECT_EQ(fakes::fileBytes(copyPath), c.drilled);
            EXPECT_EQ(answer.drill->lessonHash, fnv1a64(c.bytes));
            // The history records the file's own hash, not the copy's.
            RunToStore record;
            record.lessonKind = LessonKind::File;
            // The drill reads the copy, so its record arrives with the copy's hash. Recording has
            // to put the plan's hash in its place, or the run would be stored under a text the
            // user does not have.
            record.lessonHash = fnv1a64(c.drilled);
            recordDrillRun(*answer.drill, record, TerminalEnding::Returned, test.world.history);
            std::vector<std::string> hashes;
            test.world.history.readEveryRun([&](const StoredRun& row) { hashes.push_back(row.lessonHash); },
                                            std::nullopt);
            // Comparing the whole list also proves that exactly one run was stored.
            EXPECT_EQ(hashes, std::vector<std::string>{hashText(fnv1a64(c.bytes))});
        }
        EXPECT_FALSE(fs::exists(copyPath)) << "removed with the answer";
    }
}

// Past the first part no ASCII form is made: a clear line, and no drill.
TEST(OwnText, ALargeUtf8FileIsRefused) {
    // The accented letter comes in the first line, so the file is known as UTF-8, and its size is
    // 9 bytes over the limit: 7 for the first line and 2 for the last line end.
    PathFolders folders;
    const std::string file =
        folders.folder.write("big.txt", "caf\xc3\xa9\r\n" + std::string(largestOwnText, 'a') + "\r\n").string();
    TestWorld test = folders.world();
    const Answer answer = answerFor(test.world, {file});
    EXPECT_FALSE(answer.drill);
    EXPECT_EQ(answer.exitStatus, 1);
    EXPECT_EQ(answer.standardError,
              "keylark: " + file +
                  ": a UTF-8 text larger than 1 MiB gets no ASCII form; convert it first, as "
                  "with iconv -f UTF-8 -t ASCII//TRANSLIT\n");
}

}  // namespace
}  // namespace keylark
