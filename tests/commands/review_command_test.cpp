// keylark --review over a real history file: the run reviewed, by its number
// or the last, as text or JSON, and the runs there is nothing to review of.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "fakes/sample_run.hpp"
#include "fakes/temp_folder.hpp"
#include "fakes/test_world.hpp"
#include "fakes/typed_line.hpp"
#include "history/history_store.hpp"
#include "progress/run_lines.hpp"

namespace keylark {
namespace {

namespace fs = std::filesystem;

using fakes::typedLine;

// A run of a file with these lines, as the drill records it.
RunToStore runOf(const std::vector<LineRecord>& lines, const std::string& name) {
    // The sample fills in the rest of the run, including the start at 2026-12-24 09:05 that the
    // first line of a review shows.
    RunToStore record = fakes::sampleRun(0);
    record.lessonKind = LessonKind::File;
    // A file is known by its path in lessonName, so no lesson number is left over from the sample.
    record.lessonNumber.reset();
    record.lessonName = name;
    recordRunLines(record, lines);
    return record;
}

// The status starts at -1, which no case expects, so a status left unset cannot pass for a real
// one.
struct Printed {
    int status = -1;
    std::string out;
    std::string err;
};

// Each call builds a new world on the same history path, so recorded runs reach the review through
// the file alone. Text written to the world and text handed back in the answer are joined, so a
// test need not know which way a command prints.
Printed review(const fs::path& history, const std::vector<std::string>& arguments) {
    fakes::TestWorld test(history.string());
    const Answer answer = runCommand(parseCommandLine(arguments), test.world);
    return {answer.exitStatus, test.output + answer.standardOutput, answer.standardError};
}

TEST(ReviewCommand, TheRunByItsNumberOrTheLast) {
    fakes::TempFolder folder("keylark-review");
    const fs::path history = folder.path / "history.sqlite3";
    // recordRun gives back an error message, empty when the run was stored. The order of the two
    // calls decides the numbers: the cat run becomes 1 and the dog run 2.
    ASSERT_EQ(recordRun(history.string(), runOf({typedLine("the cat", "hte cat")}, "/home/ann/cat.txt")), "");
    RunToStore later = runOf({typedLine("a dog", "a ddog")}, "/home/ann/dog.txt");
    later.startedAt.hour = 10;
    ASSERT_EQ(recordRun(history.string(), later), "");

    const Printed last = review(history, {"--review"});
    EXPECT_EQ(last.status, 0) << last.err;
    EXPECT_TRUE(last.out.starts_with("Review of run 2: /home/ann/dog.txt, 2026-12-24 10:05\n")) << last.out;
    EXPECT_NE(last.out.find("an extra d"), std::string::npos) << last.out;

    const Printed first = review(history, {"--review", "1"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(first.out.starts_with("Review of run 1: /home/ann/cat.txt, 2026-12-24 09:05\n")) << first.out;
    // Typing "hte" for "the" puts two letters wrong, but the review must tell it as one swap.
    EXPECT_NE(first.out.find("t and h swapped"), std::string::npos) << first.out;

    const Printed json = review(history, {"--review", "1", "--format=json"});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_TRUE(json.out.starts_with("{")) << json.out;
    EXPECT_NE(json.out.find("\"asked\":\"the cat\""), std::string::npos) << json.out;
}

TEST(ReviewCommand, RunsWithNothingToReview) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        bool record;  // a run recorded first
        std::string sql;  // then run on the history
        int status;
        std::string out;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"NoHistory", {"--review"}, false, "", 0, "No runs recorded yet, so none to review.\n", ""},
        {"NoSuchRun", {"--review", "7"}, true, "", 1, "", "keylark: the history holds no run 7\n"},
        {"NoLinesKept",
         {"--review"},
         true,
         "DELETE FROM run_lines",
         0,
         "Run 1 was recorded before keylark kept the lines it drilled: there is nothing to review.\n",
         ""},
        {"DamagedLines",
         {"--review"},
         true,
         "UPDATE run_lines SET typed = x'07'",
         1,
         "",
         "keylark: run 1: its lines' record is damaged\n"},
        {"UsageError", {"--review", "x"}, false, "", 2, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::TempFolder folder("keylark-review");
        const fs::path history = folder.path / "history.sqlite3";
        if (c.record) {
            ASSERT_EQ(recordRun(history.string(), runOf({typedLine("abc", "abd")}, "/a.txt")), "");
        }
        // The statement runs after the recording because it changes rows that must already exist.
        // Deleting from run_lines leaves the run itself in place, so the review still finds run 1
        // but no lines for it.
        if (!c.sql.empty()) fakes::runSql(history, c.sql);
        const Printed printed = review(history, c.arguments);
        EXPECT_EQ(printed.status, c.status);
        EXPECT_EQ(printed.out, c.out);
        // A usage error is checked by its status and its empty output only; the empty err in that
        // row is not compared.
        if (c.status != 2) {
            EXPECT_EQ(printed.err, c.err);
        }
    }
}

}  // namespace
}  // namespace keylark
