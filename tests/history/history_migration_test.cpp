// A history of the first version, as the program wrote it before the second:
// read as it is, brought up to date in place by the next write, once, in one
// transaction, without a run lost or changed; a migration that fails leaves
// the first version as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "commands/progress_command.hpp"
#include "fakes/history_fixture.hpp"
#include "fakes/sample_run.hpp"
#include "fakes/temp_folder.hpp"
#include "fakes/test_world.hpp"
#include "history/history_query.hpp"
#include "history/history_store.hpp"

namespace keylark {
namespace {

namespace fs = std::filesystem;

// The columns of the runs table in the first version: the first sixteen of
// runColumns, which only ever grows at its end.
std::string versionOneColumns() {
    std::string list;
    for (std::size_t i = 0; i < 16; ++i) list += (i > 0 ? ", " : "") + std::string(runColumns[i].name);
    return list;
}

// A history of version 1 at path from the first version's own script,
// holding the sample's runs with every key count and confusion.
void writeVersionOne(const fs::path& path, const fs::path& scratch) {
    fakes::writeHistory(scratch, fakes::sampleHistory());
    fakes::runSql(path, std::string(historyMigration(0)) + "PRAGMA user_version = 1;");
    fakes::runSql(path,
                  "ATTACH '" + scratch.string() + "' AS sample; INSERT INTO runs SELECT " + versionOneColumns() +
                      " FROM sample.runs; INSERT INTO key_counts SELECT * FROM sample.key_counts;"
                      " INSERT INTO confusions SELECT * FROM sample.confusions; DETACH sample;");
}

std::int64_t userVersion(const fs::path& path) {
    sqlite::Database database = sqlite::open(path.string(), sqlite::OpenMode::ReadOnly);
    return sqlite::queryInteger(database, "PRAGMA user_version");
}

// What --stats and --stats=csv print of the history at path.
std::string statsText(const fs::path& path, std::optional<ExportFormat> format) {
    fakes::TestWorld test(path.string());
    test.world.today = fakes::sampleToday;
    Answer answer = printStats(test.world, ReportStyle{}, format);
    EXPECT_EQ(answer.standardError, "");
    EXPECT_EQ(answer.exitStatus, 0);
    return test.output + answer.standardOutput;
}

struct HistoryMigration : testing::Test {
    fakes::TempFolder folder;
    fs::path path = folder.path / "history.sqlite3";
    fs::path scratch = folder.path / "sample.sqlite3";
};

TEST_F(HistoryMigration, VersionOneIsReadAsItIsThenMigratedWithEveryRunUnchanged) {
    writeVersionOne(path, scratch);
    // The sample written as the second version, whose new columns hold
    // their defaults: what the first version's runs must read as.
    const std::string report = statsText(scratch, std::nullopt);
    const std::string csv = statsText(scratch, ExportFormat::Csv);
    ASSERT_NE(report.find("The last 10 runs"), std::string::npos) << report;

    const std::string before = fakes::fileBytes(path);
    EXPECT_EQ(statsText(path, std::nullopt), report);
    EXPECT_EQ(statsText(path, ExportFormat::Csv), csv);
    EXPECT_TRUE(fakes::fileBytes(path) == before) << "reading an older history changes nothing";
    EXPECT_EQ(userVersion(path), 1);

    {
        HistoryOpen opened = openHistory(path.string(), HistoryMode::ReadWrite);
        ASSERT_TRUE(opened.ok()) << opened.error;
    }
    EXPECT_EQ(userVersion(path), 2);
    EXPECT_EQ(statsText(path, std::nullopt), report);
    EXPECT_EQ(statsText(path, ExportFormat::Csv), csv);

    // A run recorded now keeps its lines and its true counts beside the
    // first version's runs.
    RunToStore run = fakes::sampleRun();
    run.keysTyped = 20'000'000;
    run.errorsJudged = 1;
    run.lineRecords = {{"asdf", std::string("a\0s\x01", 4), false}, {"jkl;", "j", true}};
    ASSERT_EQ(recordRun(path.string(), run), "");
    const HistoryRunLines last = readRunLines(path.string());
    ASSERT_EQ(last.status, HistoryStatus::Read) << last.error;
    EXPECT_EQ(last.run.id, 23);
    EXPECT_EQ(last.run.keysTyped, 20'000'000);
    EXPECT_EQ(last.lines, run.lineRecords);
    const HistoryRunLines old = readRunLines(path.string(), 1);
    ASSERT_EQ(old.status, HistoryStatus::Read) << old.error;
    EXPECT_EQ(old.run.keysTyped, std::nullopt);
    EXPECT_EQ(old.run.layout, "us");
    EXPECT_TRUE(old.lines.empty());
    EXPECT_EQ(readRunLines(path.string(), 99).status, HistoryStatus::Empty);
}

// Many runs ending at once into one history of the first version: one of
// them migrates it, the others find the work done, and every run lands.
TEST_F(HistoryMigration, RunsOnceWhenManyWritersFindAnOlderHistory) {
    writeVersionOne(path, scratch);
    std::vector<std::string> problems(8);
    std::vector<std::thread> writers;
    writers.reserve(problems.size());
    for (std::string& problem : problems)
        writers.emplace_back([&] { problem = recordRun(path.string(), fakes::sampleRun()); });
    for (std::thread& writer : writers) writer.join();
    for (const std::string& problem : problems) EXPECT_EQ(problem, "");
    sqlite::Database database = sqlite::open(path.string(), sqlite::OpenMode::ReadOnly);
    EXPECT_EQ(sqlite::queryInteger(database, "PRAGMA user_version"), 2);
    EXPECT_EQ(sqlite::queryInteger(database, "SELECT count(*) FROM runs"), 22 + 8);
    EXPECT_EQ(sqlite::queryInteger(database, "SELECT count(*) FROM runs WHERE keys_typed IS NULL"), 22);
}

// The migration's script fails halfway (a hand-made column of the same name
// as one it adds): the history stays at version 1, every run as it was.
TEST_F(HistoryMigration, AFailedMigrationLeavesVersionOneAsItWas) {
    writeVersionOne(path, scratch);
    fakes::runSql(path, "ALTER TABLE runs ADD COLUMN slips_extra TEXT");
    EXPECT_EQ(recordRun(path.string(), fakes::sampleRun()), path.string() + ": duplicate column name: slips_extra");
    EXPECT_EQ(userVersion(path), 1);
    sqlite::Database database = sqlite::open(path.string(), sqlite::OpenMode::ReadOnly);
    EXPECT_EQ(sqlite::queryText(database, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(sqlite::queryInteger(database, "SELECT count(*) FROM runs"), 22);
    EXPECT_EQ(sqlite::queryInteger(database, "SELECT count(*) FROM pragma_table_info('runs') WHERE name = 'layout'"),
              0);
    EXPECT_EQ(sqlite::queryInteger(database, "SELECT count(*) FROM sqlite_schema WHERE name = 'run_lines'"), 0);
}

}  // namespace
}  // namespace keylark
