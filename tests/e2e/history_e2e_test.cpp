// The history end to end: the real binary in a pseudo-terminal with a
// temporary XDG_STATE_HOME drills a lesson with right and wrong keys, and the
// record it leaves is read back from the SQLite file: its figures against the
// final panel's cells, its per-key counts against the keys typed. Signals, a
// lost terminal and the fatal stop are recorded too; faults of the history
// change neither the final panel nor the exit status, and are told below the
// panel.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/number_text.hpp"
#include "e2e/e2e_support.hpp"
#include "e2e/pty_harness.hpp"
#include "fakes/sample_run.hpp"
#include "fakes/temp_folder.hpp"
#include "fakes/typed_keys.hpp"
#include "history/history_store.hpp"
#include "history/sqlite.hpp"

namespace keylark::e2e {
namespace {

namespace fs = std::filesystem;
using fakes::TempFolder;

const std::string lesson = "fff jjj\r\nddd kkk\r\n";
// The first line typed with two wrong keys and ended, the second begun with
// one wrong key.
const fakes::TypedLines typedLines = {{"fff jjj", "fdf jkj"}, {"ddd kkk", "dkd"}};

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Folders that a user other than root, such as nobody, may pass through.
void openToAll(const fs::path& path) {
    fs::permissions(path,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec);
}

// A run's folders: the lesson on drive a:, the state folder and a file for
// standard error.
struct RunFolders {
    TempFolder lessonFolder{"keylark-history-e2e"};
    TempFolder state{"keylark-history-state"};
    TempFolder errors{"keylark-history-errors"};

    RunFolders() {
        lessonFolder.write("keylrk.dta", lesson);
        openToAll(lessonFolder.path);
        openToAll(state.path);
    }
    fs::path history() const { return state.path / "keylark" / "history.sqlite3"; }
    PtyOptions options() const {
        PtyOptions options;
        options.workingDirectory = lessonFolder.path.string();
        options.stateHome = state.path.string();
        options.stderrPath = (errors.path / "stderr").string();
        return options;
    }
    std::string standardError() const { return fileBytes(errors.path / "stderr"); }
};

// The begin prompt, then the typed lines, each waited for until the panel
// counts its keys. The first line takes over a second, so that its words per
// minute are more than 0.
void typeDrill(PtyTerminal& terminal) {
    ASSERT_TRUE(terminal.waitForText(13, 33, "Hit \u25C4\u2500\u2518 to Begin")) << terminal.rowText(13);
    terminal.send("\r");
    int keystrokes = 0;
    for (std::size_t i = 0; i < typedLines.size(); ++i) {
        const std::string& line = typedLines[i].first;
        const std::string& keys = typedLines[i].second;
        ASSERT_TRUE(terminal.waitUntil([&](const PtyTerminal& t) {
            return t.rowText(14).find(line) != std::string::npos;
        })) << terminal.rowText(14);
        terminal.send(keys);
        keystrokes += static_cast<int>(keys.size());
        ASSERT_TRUE(terminal.waitForText(22, 11, formatField(countTemplate, static_cast<float>(keystrokes))))
            << terminal.rowText(22);
        if (i + 1 == typedLines.size()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1'100));
        terminal.send("\r");
    }
}

// ESC, the farewell screen, and the Enter that ends the program.
void endByFarewell(PtyTerminal& terminal) {
    terminal.send("\x1b");
    ASSERT_TRUE(terminal.waitForText(19, 62, "HIT")) << terminal.rowText(19);
    terminal.send("\r");
    ASSERT_TRUE(terminal.waitForExit());
}

// The runs of a history, read back as records, oldest first.
std::vector<RunToStore> recordedRuns(const fs::path& path) {
    sqlite::Database database = sqlite::open(path.string(), sqlite::OpenMode::ReadOnly);
    std::vector<RunToStore> runs;
    std::vector<std::int64_t> ids;
    sqlite::Statement run = sqlite::prepare(
        database,
        "SELECT id, ending, lesson_kind, lesson_name, lesson_hash, lines, keystrokes, errors, accuracy,"
        " words_per_minute, started_at, local_day FROM runs ORDER BY id");
    while (sqlite::step(run)) {
        RunToStore record;
        ids.push_back(sqlite::columnInteger(run, 0));
        std::string ending = sqlite::columnText(run, 1);
        for (RunEnding each : {RunEnding::Farewell, RunEnding::LostTerminal, RunEnding::Signal, RunEnding::Fatal})
            if (endingName(each) == ending) record.ending = each;
        record.lessonKind = sqlite::columnText(run, 2) == "drives" ? LessonKind::Drives : LessonKind::File;
        record.lessonName = sqlite::columnText(run, 3);
        record.lessonHash = std::stoull(sqlite::columnText(run, 4), nullptr, 16);
        record.lines = sqlite::columnInteger(run, 5);
        record.keystrokes = sqlite::columnInteger(run, 6);
        record.errors = sqlite::columnInteger(run, 7);
        record.accuracy = static_cast<float>(sqlite::columnReal(run, 8));
        record.wordsPerMinute = static_cast<float>(sqlite::columnReal(run, 9));
        EXPECT_EQ(sqlite::columnText(run, 10).substr(0, 10), sqlite::columnText(run, 11));
        runs.push_back(record);
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        sqlite::Statement keys = sqlite::prepare(database,
                                                 "SELECT expected, asked, missed FROM key_counts WHERE run_id = ?1");
        sqlite::bindInteger(keys, 1, ids[i]);
        while (sqlite::step(keys))
            keyCount(runs[i], static_cast<char>(sqlite::columnInteger(keys, 0))) = {sqlite::columnInteger(keys, 1),
                                                                                    sqlite::columnInteger(keys, 2)};
        sqlite::Statement confusions = sqlite::prepare(
            database, "SELECT expected, typed, count FROM confusions WHERE run_id = ?1");
        sqlite::bindInteger(confusions, 1, ids[i]);
        while (sqlite::step(confusions))
            runs[i].confusions[{static_cast<char>(sqlite::columnInteger(confusions, 0)),
                                static_cast<char>(sqlite::columnInteger(confusions, 1))}] =
                sqlite::columnInteger(confusions, 2);
    }
    return runs;
}

// The screen as text with the cursor, less what depends on the moment: the
// clock and the date of the final panel, and its words per minute (the
// first line takes one or two seconds on the clock).
struct FinalScreen {
    std::vector<std::string> rows;
    int cursorRow = 0;
    int cursorColumn = 0;
    bool cursorVisible = false;
    friend bool operator==(const FinalScreen&, const FinalScreen&) = default;
};

FinalScreen finalScreen(const PtyTerminal& terminal) {
    FinalScreen screen;
    for (int row = 1; row <= 25; ++row) screen.rows.push_back(terminal.rowText(row, 1, 80));
    screen.rows[0].replace(36, 8, 8, ' ');
    screen.rows[1].replace(35, 10, 10, ' ');
    screen.rows[1].replace(71, 6, 6, ' ');
    screen.cursorRow = terminal.cursorRow();
    screen.cursorColumn = terminal.cursorColumn();
    screen.cursorVisible = terminal.cursorVisible();
    return screen;
}

TEST(HistoryEndToEnd, AFarewellRunLeavesOneRecordOfThePanelAndTheKeys) {
    RunFolders folders;
    PtyTerminal terminal(KEYLARK_BINARY, folders.options());
    typeDrill(terminal);
    endByFarewell(terminal);
    EXPECT_TRUE(terminal.exitStatus().exited);
    EXPECT_EQ(terminal.exitStatus().code, 0);
    EXPECT_EQ(folders.standardError(), "");

    std::vector<RunToStore> runs = recordedRuns(folders.history());
    ASSERT_EQ(runs.size(), 1u);
    const RunToStore& run = runs[0];
    // The final panel stands on rows 1 and 2.
    EXPECT_EQ(terminal.rowText(1, 11, 16), formatField(countTemplate, static_cast<float>(run.keystrokes)));
    EXPECT_EQ(terminal.rowText(2, 11, 16), formatField(countTemplate, static_cast<float>(run.errors)));
    EXPECT_EQ(terminal.rowText(1, 72, 77), formatField(decimalTemplate, run.accuracy));
    EXPECT_EQ(terminal.rowText(2, 72, 77), formatField(decimalTemplate, run.wordsPerMinute));
    EXPECT_EQ(run.keystrokes, 10);
    EXPECT_EQ(run.errors, 3);
    EXPECT_GT(run.wordsPerMinute, 0.0f);
    EXPECT_TRUE(fakes::recordedCounts(run) == fakes::typedCounts(typedLines));
    EXPECT_EQ(keyCount(run, 'f'), (KeyCount{3, 1}));
    EXPECT_EQ(run.confusions.at({'j', 'k'}), 1);
    EXPECT_EQ(run.ending, RunEnding::Farewell);
    EXPECT_EQ(run.lessonKind, LessonKind::Drives);
    EXPECT_EQ(run.lessonName, "keylrk.dta");
    EXPECT_EQ(run.lessonHash, fnv1a64(lesson));
    EXPECT_EQ(run.lines, 1);
    EXPECT_EQ(fs::status(folders.state.path / "keylark").permissions() & fs::perms::all, fs::perms::owner_all);
}

// The typed drill with these arguments, ended through the farewell screen;
// the exit status.
int drillToFarewell(const RunFolders& folders, const std::vector<std::string>& arguments) {
    PtyOptions options = folders.options();
    options.arguments = arguments;
    PtyTerminal terminal(KEYLARK_BINARY, options);
    typeDrill(terminal);
    endByFarewell(terminal);
    return terminal.exitStatus().code;
}

TEST(HistoryEndToEnd, NoRecordKeepsTheHistoryAsItWas) {
    RunFolders folders;
    EXPECT_EQ(drillToFarewell(folders, {"--no-record"}), 0);
    EXPECT_FALSE(fs::exists(folders.state.path / "keylark"));
}

// With no XDG_STATE_HOME the history goes under HOME, whatever the password
// database says the home is.
TEST(HistoryEndToEnd, WithoutAStateFolderTheHistoryIsUnderHome) {
    RunFolders folders;
    TempFolder home{"keylark-history-home"};
    PtyOptions options = folders.options();
    options.environment = {"HOME=" + home.path.string(), "XDG_STATE_HOME"};
    PtyTerminal terminal(KEYLARK_BINARY, options);
    typeDrill(terminal);
    endByFarewell(terminal);
    EXPECT_EQ(terminal.exitStatus().code, 0);
    EXPECT_EQ(folders.standardError(), "");
    EXPECT_EQ(recordedRuns(home.path / ".local" / "state" / "keylark" / "history.sqlite3").size(), 1u);
    EXPECT_FALSE(fs::exists(folders.history()));
}

// A file named relative to the folder keylark starts in is kept under its
// whole path, so that the same file is one lesson from wherever it is named.
TEST(HistoryEndToEnd, AFileNamedRelativelyIsRecordedByItsWholePath) {
    RunFolders folders;
    EXPECT_EQ(drillToFarewell(folders, {"./keylrk.dta"}), 0);
    std::vector<RunToStore> runs = recordedRuns(folders.history());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].lessonKind, LessonKind::File);
    EXPECT_EQ(runs[0].lessonName, (folders.lessonFolder.path / "keylrk.dta").lexically_normal().string());
}

// A run ended from outside is recorded with how it ended, and the process
// still ends as that would have ended it.
TEST(HistoryEndToEnd, RunsEndedBySignalsOrALostTerminalAreRecorded) {
    struct EndCase {
        const char* name;
        std::function<void(PtyTerminal&)> end;
        bool ignoreHangup;
        RunEnding ending;
        int signal;  // the signal that ends the process, or 0
        int exitStatus;  // when no signal does
    };
    const std::vector<EndCase> cases = {
        {"Terminate", [](PtyTerminal& t) { t.signal(SIGTERM); }, false, RunEnding::Signal, SIGTERM, 0},
        {"HangUp", [](PtyTerminal& t) { t.signal(SIGHUP); }, false, RunEnding::Signal, SIGHUP, 0},
        {"Interrupt", [](PtyTerminal& t) { t.signal(SIGINT); }, false, RunEnding::Signal, SIGINT, 0},
        {"Quit", [](PtyTerminal& t) { t.signal(SIGQUIT); }, false, RunEnding::Signal, SIGQUIT, 0},
        {"TerminalClosed", [](PtyTerminal& t) { t.closeTerminal(); }, false, RunEnding::Signal, SIGHUP, 0},
        {"TerminalClosedUnderNohup", [](PtyTerminal& t) { t.closeTerminal(); }, true, RunEnding::LostTerminal, 0, 1},
    };
    for (const EndCase& row : cases) {
        SCOPED_TRACE(row.name);
        RunFolders folders;
        PtyOptions options = folders.options();
        options.ignoreHangup = row.ignoreHangup;
        PtyTerminal terminal(KEYLARK_BINARY, options);
        typeDrill(terminal);
        row.end(terminal);
        ASSERT_TRUE(terminal.waitForExit());
        EXPECT_EQ(terminal.exitStatus().signal, row.signal);
        if (!row.signal) {
            EXPECT_EQ(terminal.exitStatus().code, row.exitStatus);
        }
        std::vector<RunToStore> runs = recordedRuns(folders.history());
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].ending, row.ending);
        EXPECT_EQ(runs[0].keystrokes, 10);
        EXPECT_TRUE(fakes::recordedCounts(runs[0]) == fakes::typedCounts(typedLines));
    }
}

// A lesson file deleted during the drill ends it in the fatal stop when the
// drill comes back to its top; the run is kept, with that ending.
TEST(HistoryEndToEnd, ARunEndedByTheFatalStopIsRecorded) {
    RunFolders folders;
    PtyTerminal terminal(KEYLARK_BINARY, folders.options());
    typeDrill(terminal);
    fs::remove(folders.lessonFolder.path / "keylrk.dta");
    terminal.send("\r");
    ASSERT_TRUE(terminal.waitForExit());
    EXPECT_TRUE(terminal.exitStatus().exited);
    EXPECT_EQ(terminal.exitStatus().code, 0);
    bool shown = false;
    for (int row = 1; row <= 25; ++row) shown = shown || terminal.rowText(row).starts_with("File not found");
    EXPECT_TRUE(shown);
    EXPECT_EQ(folders.standardError(), "");
    std::vector<RunToStore> runs = recordedRuns(folders.history());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].ending, RunEnding::Fatal);
    EXPECT_EQ(runs[0].keystrokes, 10);
    EXPECT_EQ(runs[0].lines, 2);
    EXPECT_TRUE(fakes::recordedCounts(runs[0]) == fakes::typedCounts(typedLines));
}

// What is said after the end goes below the final panel: the panel stays
// whole on rows 1 and 2, a history that cannot take the run says so on row 3
// (cut to the width), and the cursor waits at column 1 of row 24, on a
// terminal of 24 rows as on one of 25. A standard error elsewhere keeps the
// whole line as well. A run that is recorded leaves the final screen as it
// is, blank below the panel.
TEST(HistoryEndToEnd, WhatIsSaidAfterTheEndStandsBelowTheFinalPanel) {
    struct Case {
        const char* name;
        int rows;
        bool historyRefuses;
        bool standardErrorToFile;
    };
    const Case cases[] = {
        {"Rows24", 24, true, false},
        {"Rows25", 25, true, false},
        {"StandardErrorElsewhere", 24, true, true},
        {"Recorded", 24, false, false},
        {"RecordedRows25", 25, false, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        RunFolders folders;
        if (row.historyRefuses) {
            fs::create_directory(folders.history().parent_path());
            std::ofstream(folders.history(), std::ios::binary) << "my notes, not a database\n" << std::string(600, '#');
        }
        PtyOptions options = folders.options();
        options.rows = row.rows;
        if (!row.standardErrorToFile) options.stderrPath.clear();
        PtyTerminal terminal(KEYLARK_BINARY, options);
        typeDrill(terminal);
        endByFarewell(terminal);
        EXPECT_EQ(terminal.exitStatus().code, 0);
        EXPECT_EQ(terminal.rowText(1, 1, 16), "Keystrokes" + formatField(countTemplate, 10.0f));
        EXPECT_EQ(terminal.rowText(2, 1, 16), "Errors    " + formatField(countTemplate, 3.0f));
        EXPECT_EQ(terminal.rowText(1, 59, 66), "Accuracy");
        EXPECT_EQ(terminal.rowText(2, 59, 70), "Words/Minute");
        for (int column : {1, 79}) {
            expectLook(terminal, options.term, 1, column, 0x70);
            expectLook(terminal, options.term, 2, column, 0x70);
        }
        const std::string message = "keylark: this run was not recorded: " + folders.history().string() +
            ": file is not a database";
        // The message on rows 3 to 5, broken at blanks to fit; nothing below.
        std::string shown;
        for (int below = 3; below <= 5; ++below) {
            std::string text = terminal.rowText(below);
            text.erase(text.find_last_not_of(' ') + 1);
            if (!text.empty()) shown += (shown.empty() ? "" : " ") + text;
        }
        EXPECT_EQ(shown, row.historyRefuses ? message : "");
        for (int blank = 6; blank <= row.rows; ++blank)
            EXPECT_EQ(terminal.rowText(blank), std::string(80, ' ')) << blank;
        EXPECT_EQ(terminal.cursorRow(), 24);
        EXPECT_EQ(terminal.cursorColumn(), 1);
        EXPECT_TRUE(terminal.cursorVisible());
        expectRestored(terminal);
        if (row.standardErrorToFile) {
            EXPECT_EQ(folders.standardError(), message + "\n");
        }
    }
}

// Whatever is wrong with the history, the run ends on the same screen with
// the same status; one line below the final panel, and on standard error,
// says that it was not recorded and why, and a file that was there is left
// byte for byte.
TEST(HistoryEndToEnd, FaultsOfTheHistoryChangeNeitherScreenNorStatus) {
    FinalScreen expectedScreen;
    {
        RunFolders folders;
        PtyTerminal terminal(KEYLARK_BINARY, folders.options());
        typeDrill(terminal);
        endByFarewell(terminal);
        ASSERT_EQ(terminal.exitStatus().code, 0);
        ASSERT_EQ(recordedRuns(folders.history()).size(), 1u);
        expectedScreen = finalScreen(terminal);
    }

    std::optional<sqlite::Database> holder;
    struct FaultCase {
        const char* name;
        std::function<void(const fs::path& history)> make;
        std::string reason;
        std::uint64_t fileSizeLimit = 0;
        bool unprivileged = false;
    };
    auto withHistory = [](const fs::path& history) { ASSERT_EQ(recordRun(history.string(), fakes::sampleRun()), ""); };
    const std::vector<FaultCase> cases = {
        {"ReadOnlyFolder",
         [](const fs::path& history) {
             fs::create_directory(history.parent_path());
             fs::permissions(
                 history.parent_path(),
                 fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
         },
         "unable to open database file", 0, true},
        {"FullDisk", withHistory, "disk I/O error (File too large)", 4'096},
        {"LockedPastTheTimeout",
         [&](const fs::path& history) {
             withHistory(history);
             holder = sqlite::open(history.string(), sqlite::OpenMode::ReadWrite);
             sqlite::execute(*holder, "BEGIN EXCLUSIVE");
         },
         "database is locked"},
        {"NotADatabase",
         [](const fs::path& history) {
             fs::create_directory(history.parent_path());
             std::ofstream(history, std::ios::binary) << "my notes, not a database\n" << std::string(600, '\x7f');
         },
         "file is not a database"},
    };
    for (const FaultCase& row : cases) {
        SCOPED_TRACE(row.name);
        RunFolders folders;
        row.make(folders.history());
        std::string before = fs::exists(folders.history()) ? fileBytes(folders.history()) : "";
        PtyOptions options = folders.options();
        options.fileSizeLimit = row.fileSizeLimit;
        options.unprivileged = row.unprivileged;
        // nobody may not pass through the folders above the build tree (a
        // clone in a private folder), so it starts a copy kept open to all.
        std::string binary = KEYLARK_BINARY;
        fakes::TempFolder programFolder("keylark-program");
        if (row.unprivileged) {
            binary = (programFolder.path / "keylark").string();
            fs::copy_file(KEYLARK_BINARY, binary);
            openToAll(programFolder.path);
        }
        PtyTerminal terminal(binary, options);
        typeDrill(terminal);
        endByFarewell(terminal);
        holder.reset();
        EXPECT_TRUE(terminal.exitStatus().exited);
        EXPECT_EQ(terminal.exitStatus().code, 0);
        // The final screen as ever, but for the line below the panel.
        const std::string message = "keylark: this run was not recorded: " + folders.history().string() + ": " +
            row.reason;
        // The message stands on rows 3 to 5, broken at blanks to fit.
        FinalScreen withMessage = expectedScreen;
        std::string shown;
        for (int below = 3; below <= 5; ++below) {
            withMessage.rows[static_cast<std::size_t>(below - 1)] = terminal.rowText(below);
            std::string text = terminal.rowText(below);
            text.erase(text.find_last_not_of(' ') + 1);
            if (!text.empty()) shown += (shown.empty() ? "" : " ") + text;
        }
        EXPECT_EQ(shown, message);
        EXPECT_TRUE(finalScreen(terminal) == withMessage) << terminal.rowText(1) << "\n"
                                                          << terminal.rowText(2) << "\n"
                                                          << terminal.rowText(3);
        EXPECT_TRUE(sameTermios(terminal.termiosBefore(), terminal.termiosNow()));
        EXPECT_EQ(folders.standardError(), message + "\n");
        EXPECT_TRUE(!fs::exists(folders.history()) || fileBytes(folders.history()) == before) << "the file changed";
    }
}

}  // namespace
}  // namespace keylark::e2e
