// The front door as main uses it, over a temporary history and the real
// files: the file drilled named by where it is, the weak-key lesson handed
// to the launch, and a finished run kept in the history as the terminal
// ended it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "history/history_access.hpp"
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

// What the history keeps of a run, by how the terminal ended it.
TEST(RecordDrillRun, KeepsTheRunAsTheTerminalEndedIt) {
    struct Case {
        const char* name;
        TerminalEnding ending;
        bool recordsRun;
        bool made;  // the drill made a record of the run
        const char* stored;  // the ending stored; nullptr: nothing is
    } cases[] = {
        {"Returned", TerminalEnding::Returned, true, true, "farewell"},
        {"LostTerminal", TerminalEnding::LostTerminal, true, true, "lost-terminal"},
        {"Signal", TerminalEnding::Signal, true, true, "signal"},
        {"Failed", TerminalEnding::Failed, true, true, nullptr},
        {"NoRecord", TerminalEnding::Returned, false, true, nullptr},
        {"NoKeyJudged", TerminalEnding::Returned, true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        TestWorld test((folder.path / "history.sqlite3").string());
        DrillRun drill;
        drill.recordsRun = c.recordsRun;
        std::optional<RunRecord> record;
        if (c.made) record = RunRecord{};
        const Answer answer = recordDrillRun(drill, record, c.ending, test.world.history);
        EXPECT_EQ(answer.standardError, "");
        EXPECT_EQ(answer.exitStatus, 0);
        std::vector<std::string> stored;
        test.world.history.readEveryRun([&](const RunRow& row) { stored.push_back(row.ending); });
        EXPECT_EQ(stored, c.stored ? std::vector<std::string>{c.stored} : std::vector<std::string>{});
    }
}

// A history without a place, or one that cannot take the run: one line on
// standard error, and the exit status stays the run's.
TEST(RecordDrillRun, ARunNotRecordedSaysWhy) {
    TempFolder folder;
    folder.write("history.sqlite3", std::string(600, '#'));
    TestWorld damaged((folder.path / "history.sqlite3").string());
    const Answer refused = recordDrillRun(DrillRun{}, RunRecord{}, TerminalEnding::Returned, damaged.world.history);
    EXPECT_EQ(refused.exitStatus, 0);
    EXPECT_TRUE(refused.standardError.starts_with(
        "keylark: this run was not recorded: " + (folder.path / "history.sqlite3").string() + ": "))
        << refused.standardError;

    HistoryAccess nowhere;
    nowhere.noPlace = "no home folder in the password database";
    EXPECT_EQ(recordDrillRun(DrillRun{}, RunRecord{}, TerminalEnding::Returned, nowhere).standardError,
              "keylark: this run was not recorded: no home folder in the password database\n");
}

// The user's history looks for its place only when it is first used, and
// once: a drill reaches the password database, if at all, after its run.
TEST(HistoryFoundWhenUsed, LooksForItsPlaceOnceWhenFirstUsed) {
    TempFolder folder;
    TestWorld test((folder.path / "unused.sqlite3").string());
    int looks = 0;
    test.world.history = historyFoundWhenUsed([&] {
        ++looks;
        return HistoryPath{(folder.path / "history.sqlite3").string(), ""};
    });
    EXPECT_EQ(looks, 0);
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(recordDrillRun(DrillRun{}, RunRecord{}, TerminalEnding::Returned, test.world.history).standardError,
                  "");
    EXPECT_EQ(looks, 1);
    int stored = 0;
    test.world.history.readEveryRun([&](const RunRow&) { ++stored; });
    EXPECT_EQ(stored, 2);
    EXPECT_EQ(looks, 1);
}

// A history found to have no place answers every command as one known to
// have none from the start.
TEST(HistoryFoundWhenUsed, WithoutAPlaceCommandsSayWhyAsBefore) {
    const HistoryPath nowhere{"", "no home folder in the password database"};
    const std::vector<std::vector<std::string>> commands = {{"--stats"}, {"--stats", "--format=csv"}, {"--weak"}};
    for (const std::vector<std::string>& arguments : commands) {
        SCOPED_TRACE(arguments.front());
        TempFolder folder;
        TestWorld known((folder.path / "history.sqlite3").string());
        known.world.history = historyAccess(nowhere);
        TestWorld found((folder.path / "history.sqlite3").string());
        found.world.history = historyFoundWhenUsed([&] { return nowhere; });
        const Answer before = answerFor(known.world, arguments);
        const Answer after = answerFor(found.world, arguments);
        EXPECT_EQ(after.standardError, before.standardError);
        EXPECT_EQ(after.standardError, "keylark: the history has no place: no home folder in the password database\n");
        EXPECT_EQ(after.exitStatus, before.exitStatus);
        EXPECT_EQ(found.output, known.output);
        EXPECT_FALSE(after.drill);
    }
    HistoryAccess found = historyFoundWhenUsed([&] { return nowhere; });
    EXPECT_EQ(recordDrillRun(DrillRun{}, RunRecord{}, TerminalEnding::Returned, found).standardError,
              "keylark: this run was not recorded: no home folder in the password database\n");
}

}  // namespace
}  // namespace keylark
