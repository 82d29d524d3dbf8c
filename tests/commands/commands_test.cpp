// The front door as main uses it, over a temporary history and the real
// files: the file drilled named by where it is, the weak-key lesson handed
// to the launch, and a finished run kept in the history as the terminal
// ended it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "fakes/history_fixture.hpp"
#include "fakes/temp_folder.hpp"
#include "fakes/test_world.hpp"

namespace keylark {
namespace {

using fakes::TempFolder;
using fakes::TestWorld;

Answer answerFor(World& world, const std::vector<std::string>& arguments) {
    return runCommand(parseCommandLine(arguments), world);
}

// A file named from any folder is kept in the history by its whole path.
TEST(RunCommand, AFileDrilledIsNamedByWhereItIs) {
    TempFolder folder;
    folder.write("notes.txt", "my own line\r\n");
    TestWorld test((folder.path / "history.sqlite3").string());
    const std::string named = (folder.path / "." / "sub" / ".." / "notes.txt").string();
    std::filesystem::create_directory(folder.path / "sub");
    Answer answer = answerFor(test.world, {named});
    ASSERT_TRUE(answer.drill) << answer.standardError;
    EXPECT_EQ(answer.drill->lessonPath, named);
    EXPECT_EQ(answer.drill->lesson.kind, LessonKind::File);
    EXPECT_EQ(answer.drill->lesson.name, (folder.path / "notes.txt").string());
}

// --weak makes its lesson and hands the launch that file, never a command
// line with both --weak and a FILE; the file goes with the answer.
TEST(RunCommand, WeakHandsTheLaunchItsLesson) {
    TempFolder folder;
    const auto history = folder.path / "history.sqlite3";
    fakes::writeHistory(history, fakes::sampleHistory());
    folder.write("words", "after\nbetter\nstart\ntree\nvalue\nlast\nbrave\nsell\n");
    std::string lessonPath;
    {
        TestWorld test(history.string(), std::nullopt, folder.path.string());
        test.world.wordList = (folder.path / "words").string();
        Answer answer = answerFor(test.world, {"--weak", "--seed=5", "--no-beep"});
        ASSERT_TRUE(answer.drill) << answer.standardError;
        EXPECT_EQ(answer.standardOutput + answer.standardError, "");
        lessonPath = answer.drill->madeLesson.path();
        EXPECT_TRUE(lessonPath.starts_with((folder.path / "keylark-weak-").string())) << lessonPath;
        EXPECT_EQ(answer.drill->lessonPath, lessonPath);
        EXPECT_EQ(answer.drill->lesson.kind, LessonKind::Weak);
        EXPECT_EQ(answer.drill->lesson.name, "weak keys");
        EXPECT_TRUE(answer.drill->settings.errorBeepOff);
        EXPECT_TRUE(std::filesystem::exists(lessonPath));
    }
    EXPECT_FALSE(std::filesystem::exists(lessonPath)) << "removed with the answer";
}

// --weak names the keys it drills for the lines after the final screen, and
// --keys makes a lesson of the keys named: q and z most of its letters, the
// same lesson for the same seed, with or without a history.
TEST(RunCommand, MadeLessonsNameTheKeysTheyDrill) {
    TempFolder folder;
    const auto history = folder.path / "history.sqlite3";
    fakes::writeHistory(history, fakes::sampleHistory());
    folder.write("words", "quiz\nquizzes\nzoo\nquote\nbrave\nsell\n");
    const auto lessonOf = [&](const std::vector<std::string>& arguments, const std::filesystem::path& at) {
        TestWorld test(at.string(), std::nullopt, folder.path.string());
        test.world.wordList = (folder.path / "words").string();
        Answer answer = answerFor(test.world, arguments);
        if (!answer.drill) return std::make_pair(std::string("no drill: ") + answer.standardError, std::string());
        return std::make_pair(fakes::fileBytes(answer.drill->madeLesson.path()), answer.drill->drilledKeys);
    };
    const auto [weakLesson, weakKeys] = lessonOf({"--weak", "--seed=5"}, history);
    EXPECT_FALSE(weakKeys.empty());
    EXPECT_NE(weakLesson.find(weakKeys.substr(0, 1)), std::string::npos) << weakLesson;
    const auto [named, namedKeys] = lessonOf({"--keys=qz", "--seed=1"}, history);
    EXPECT_EQ(namedKeys, "qz");
    EXPECT_EQ(lessonOf({"--keys=qz", "--seed=1"}, history).first, named);
    EXPECT_EQ(lessonOf({"--keys=qz", "--seed=1"}, folder.path / "none.sqlite3").second, "qz");
    std::size_t letters = 0;
    std::size_t qz = 0;
    for (char c : named) {
        if (c == ' ' || c == '\r' || c == '\n') continue;
        ++letters;
        qz += c == 'q' || c == 'z';
    }
    ASSERT_GT(letters, 0u);
    EXPECT_GE(qz * 10, letters * 6) << named;
}

// What the history keeps of a run, by how the terminal ended it.
TEST(RecordDrillRun, KeepsTheRunAsTheTerminalEndedIt) {
    struct Case {
        const char* name;
        TerminalEnding ending;
        bool recordsRun;
        bool made;  // the drill made a record of the run
        const char* stored;  // the ending stored; nullptr: nothing is
        RunEnding drillEnding = RunEnding::Farewell;  // the ending the drill gave its record
    } cases[] = {
        {"Returned", TerminalEnding::Returned, true, true, "farewell"},
        {"LostTerminal", TerminalEnding::LostTerminal, true, true, "lost-terminal"},
        {"Signal", TerminalEnding::Signal, true, true, "signal"},
        {"Failed", TerminalEnding::Failed, true, true, nullptr},
        {"NoRecord", TerminalEnding::Returned, false, true, nullptr},
        {"NoKeyJudged", TerminalEnding::Returned, true, false, nullptr},
        {"FatalStop", TerminalEnding::Returned, true, true, "fatal", RunEnding::Fatal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        TestWorld test((folder.path / "history.sqlite3").string());
        DrillRun drill;
        drill.recordsRun = c.recordsRun;
        std::optional<RunToStore> record;
        if (c.made) {
            record = RunToStore{};
            record->ending = c.drillEnding;
        }
        const Answer answer = recordDrillRun(drill, record, c.ending, test.world.history);
        EXPECT_EQ(answer.standardError, "");
        EXPECT_TRUE(answer.linesAfterFinalScreen.empty());
        EXPECT_EQ(answer.exitStatus, 0);
        std::vector<std::string> stored;
        test.world.history.readEveryRun([&](const StoredRun& row) { stored.push_back(row.ending); }, std::nullopt);
        EXPECT_EQ(stored, c.stored ? std::vector<std::string>{c.stored} : std::vector<std::string>{});
    }
}

// The run is kept with the layout it was drilled on, and read back with it.
TEST(RecordDrillRun, KeepsTheLayoutOfTheRun) {
    TempFolder folder;
    TestWorld test((folder.path / "history.sqlite3").string());
    DrillRun drill;
    drill.layout = "us(dvorak)";
    ASSERT_EQ(recordDrillRun(drill, RunToStore{}, TerminalEnding::Returned, test.world.history).standardError, "");
    std::vector<std::string> dvorak;
    test.world.history.readEveryRun([&](const StoredRun& row) { dvorak.push_back(row.layout); },
                                    std::string("us(dvorak)"));
    EXPECT_EQ(dvorak, std::vector<std::string>{"us(dvorak)"});
    int us = 0;
    test.world.history.readEveryRun([&](const StoredRun&) { ++us; }, std::string("us"));
    EXPECT_EQ(us, 0);
}

// A history without a place, or one that cannot take the run: one line on
// standard error, and the exit status stays the run's. A run that ended at
// the farewell screen has the line below its final panel as well; one ended
// otherwise has no final panel to write below.
TEST(RecordDrillRun, ARunNotRecordedSaysWhy) {
    TempFolder folder;
    folder.write("history.sqlite3", std::string(600, '#'));
    TestWorld damaged((folder.path / "history.sqlite3").string());
    const Answer refused = recordDrillRun(DrillRun{}, RunToStore{}, TerminalEnding::Returned, damaged.world.history);
    EXPECT_EQ(refused.exitStatus, 0);
    EXPECT_TRUE(refused.standardError.starts_with(
        "keylark: this run was not recorded: " + (folder.path / "history.sqlite3").string() + ": "))
        << refused.standardError;
    // Below the final panel the same words, broken at a blank to fit.
    std::string shown;
    for (const std::string& line : refused.linesAfterFinalScreen) {
        EXPECT_LE(line.size(), 79U) << line;
        shown += (shown.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(shown, refused.standardError.substr(0, refused.standardError.size() - 1));
    for (TerminalEnding ending : {TerminalEnding::Signal, TerminalEnding::LostTerminal}) {
        const Answer signalled = recordDrillRun(DrillRun{}, RunToStore{}, ending, damaged.world.history);
        EXPECT_EQ(signalled.standardError, refused.standardError);
        EXPECT_TRUE(signalled.linesAfterFinalScreen.empty());
    }
    RunToStore fatal;
    fatal.ending = RunEnding::Fatal;
    EXPECT_TRUE(recordDrillRun(DrillRun{}, fatal, TerminalEnding::Returned, damaged.world.history)
                    .linesAfterFinalScreen.empty());

    HistoryAccess nowhere;
    nowhere.noPlace = "no home folder in the password database";
    EXPECT_EQ(recordDrillRun(DrillRun{}, RunToStore{}, TerminalEnding::Returned, nowhere).standardError,
              "keylark: this run was not recorded: no home folder in the password database\n");
}

}  // namespace
}  // namespace keylark
