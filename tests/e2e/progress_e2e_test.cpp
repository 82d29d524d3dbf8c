// The learner's progress end to end: a run recorded into a temporary
// XDG_STATE_HOME by the history store, then the real binary's keylark --stats
// without a terminal (ASCII, COLUMNS), as CSV and JSON, and on a terminal
// (Unicode and color as TERM, the locale and NO_COLOR say); a damaged history;
// and keylark --weak drilling the weakest key from its temporary lesson.
#include <gtest/gtest.h>

#include <csignal>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/printed_run.hpp"
#include "e2e/pty_harness.hpp"
#include "fakes/sample_run.hpp"
#include "fakes/temp_folder.hpp"
#include "fakes/text_lines.hpp"
#include "history/history_store.hpp"
#include "progress/report_text.hpp"

namespace keylark::e2e {
namespace {

namespace fs = std::filesystem;
using fakes::linesOf;

// A run that began a minute ago, local time, so that it counts for today.
RunToStore runOfToday() {
    RunToStore run = fakes::sampleRun();
    const std::time_t now = std::time(nullptr) - 60;
    std::tm local{};
    localtime_r(&now, &local);
    run.startedAt = {local.tm_year + 1900,
                     local.tm_mon + 1,
                     local.tm_mday,
                     local.tm_hour,
                     local.tm_min,
                     local.tm_sec,
                     0,
                     static_cast<int>(local.tm_gmtoff)};
    run.endedAt = run.startedAt;
    return run;
}

// A state folder of its own with the history in it.
struct StateFolder {
    fakes::TempFolder folder{"keylark-progress-e2e"};
    std::string history = (folder.path / "keylark" / "history.sqlite3").string();
    std::string variable = "XDG_STATE_HOME=" + folder.path.string();
    void record(const RunToStore& run) const { ASSERT_EQ(recordRun(history, run), ""); }
};

std::vector<std::string> csvFields(const std::string& line) {
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == ',')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

TEST(ProgressEndToEnd, StatsShowsTheRecordedRunWithoutATerminal) {
    StateFolder state;
    const RunToStore run = runOfToday();
    state.record(run);

    const PrintedRun report = runWithoutTerminal(KEYLARK_BINARY, {"--stats"}, {state.variable, "COLUMNS="});
    EXPECT_EQ(report.status, 0);
    EXPECT_EQ(report.standardError, "");
    EXPECT_NE(report.standardOutput.find("\nToday                1 "), std::string::npos) << report.standardOutput;
    EXPECT_NE(report.standardOutput.find("Latest run        33.63 wpm   96.85 %"), std::string::npos)
        << report.standardOutput;
    EXPECT_NE(report.standardOutput.find("  #7 Top row: q w"), std::string::npos) << "the last runs' table";
    for (const std::string& line : linesOf(report.standardOutput)) {
        EXPECT_LE(line.size(), 80u) << line;
        for (char c : line) ASSERT_TRUE(c >= 0x20 && c <= 0x7E) << "plain ASCII: " << line;
    }
    const PrintedRun wide = runWithoutTerminal(KEYLARK_BINARY, {"--stats"}, {state.variable, "COLUMNS=120"});
    std::size_t widest = 0;
    for (const std::string& line : linesOf(wide.standardOutput)) widest = std::max(widest, line.size());
    EXPECT_GT(widest, 80u);
    EXPECT_LE(widest, 120u);

    // The records read back to the panel's figures, exactly.
    const PrintedRun csv = runWithoutTerminal(KEYLARK_BINARY, {"--stats", "--format=csv"}, {state.variable});
    EXPECT_EQ(csv.status, 0);
    const auto lines = linesOf(csv.standardOutput);
    ASSERT_EQ(lines.size(), 2u) << csv.standardOutput;
    const auto header = csvFields(lines[0]);
    const auto fields = csvFields(lines[1]);
    ASSERT_EQ(fields.size(), header.size());
    const auto field = [&](const std::string& name) {
        return fields[std::find(header.begin(), header.end(), name) - header.begin()];
    };
    EXPECT_EQ(std::stoll(field("keystrokes")), run.keystrokes);
    EXPECT_EQ(std::stoll(field("errors")), run.errors);
    EXPECT_EQ(std::strtof(field("accuracy").c_str(), nullptr), run.accuracy);
    EXPECT_EQ(std::strtof(field("words_per_minute").c_str(), nullptr), run.wordsPerMinute);
    EXPECT_EQ(std::strtod(field("drill_seconds").c_str(), nullptr), run.drillSeconds);
    EXPECT_EQ(field("lesson_kind"), "course");

    const PrintedRun json = runWithoutTerminal(KEYLARK_BINARY, {"--stats", "--format=json"}, {state.variable});
    EXPECT_EQ(json.status, 0);
    EXPECT_NE(json.standardOutput.find("\"keystrokes\":4800,\"errors\":151,"), std::string::npos)
        << json.standardOutput;
}

TEST(ProgressEndToEnd, StatsOnATerminalDrawsAsTermLocaleAndNoColorSay) {
    StateFolder state;
    state.record(runOfToday());
    struct Case {
        const char* name;
        std::string term;
        std::string locale;
        std::string noColor;
        bool unicode;
        bool color;
    } cases[] = {
        {"Utf8InColor", "xterm-256color", "C.UTF-8", "NO_COLOR=", true, true},
        {"Utf8WithoutColor", "xterm-256color", "C.UTF-8", "NO_COLOR=1", true, false},
        {"AsciiInColor", "xterm-256color", "C", "NO_COLOR=", false, true},
        {"DumbTerminal", "dumb", "C.UTF-8", "NO_COLOR=", false, false},
        // A terminal type whose terminfo entry has no colours, or no entry.
        {"Vt100", "vt100", "C.UTF-8", "NO_COLOR=", true, false},
        {"UnknownTerminalType", "no-such-terminal", "C.UTF-8", "NO_COLOR=", true, false},
        {"NoTerminalType", "", "C.UTF-8", "NO_COLOR=", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyOptions options;
        options.columns = 100;
        options.term = c.term;
        options.locale = c.locale;
        // The terminal's own width wins over COLUMNS.
        options.environment = {state.variable, c.noColor, "COLUMNS=60"};
        options.arguments = {"--stats"};
        PtyTerminal terminal(KEYLARK_BINARY, options);
        ASSERT_TRUE(terminal.waitForExit());
        EXPECT_EQ(terminal.exitStatus().code, 0);
        const std::string& output = terminal.output();
        EXPECT_EQ(output.find("┼") != std::string::npos, c.unicode);
        EXPECT_EQ(output.find("\x1b[") != std::string::npos, c.color);
        std::size_t widest = 0;
        for (const std::string& line : linesOf(output)) widest = std::max<std::size_t>(widest, textColumns(line));
        EXPECT_GT(widest, 80u);
        EXPECT_LE(widest, 101u) << "100 columns and the terminal's carriage return";
        EXPECT_TRUE(sameTermios(terminal.termiosBefore(), terminal.termiosNow()));
    }
}

TEST(ProgressEndToEnd, DamagedHistoryIsOneLineAndStatusOne) {
    StateFolder state;
    fs::create_directories(fs::path(state.history).parent_path());
    const std::string junk(4096, 'x');
    std::ofstream(state.history, std::ios::binary) << junk;
    for (const auto& arguments : std::vector<std::vector<std::string>>{{"--stats"}, {"--stats", "--format=csv"}}) {
        SCOPED_TRACE(arguments.back());
        const PrintedRun run = runWithoutTerminal(KEYLARK_BINARY, arguments, {state.variable});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.standardOutput, "");
        EXPECT_EQ(run.standardError, "keylark: " + state.history + ": file is not a database\n");
    }
    EXPECT_EQ(fakes::fileBytes(state.history), junk) << "never changed";
    const PrintedRun empty = runWithoutTerminal(KEYLARK_BINARY, {"--stats"}, {"XDG_STATE_HOME=/nonexistent/state"});
    EXPECT_EQ(empty.status, 0);
    EXPECT_TRUE(empty.standardOutput.starts_with("No runs recorded yet")) << empty.standardOutput;
    EXPECT_FALSE(fs::exists("/nonexistent/state"));
}

// q was missed in a third of its presses, every other key never: the weak-key
// drill's first line is words with a q, from a lesson in TMPDIR that is gone
// once the drill ends.
TEST(ProgressEndToEnd, WeakDrillsTheWeakestKeyFromATemporaryLesson) {
    StateFolder state;
    RunToStore run = runOfToday();
    for (KeyCount& count : run.keys) count = {50, 0};
    keyCount(run, 'q') = {30, 10};
    run.confusions = {{{'q', 'w'}, 10}};
    state.record(run);
    fakes::TempFolder temporary("keylark-weak-e2e");

    PtyOptions options;
    options.environment = {state.variable, "TMPDIR=" + temporary.path.string()};
    options.arguments = {"--weak", "--seed=7"};
    PtyTerminal terminal(KEYLARK_BINARY, options);
    ASSERT_TRUE(terminal.waitForText(13, 33, "Hit \u25C4\u2500\u2518 to Begin")) << terminal.rowText(13);
    int lessons = 0;
    for (const auto& entry : fs::directory_iterator(temporary.path))
        lessons += entry.path().filename().string().starts_with("keylark-weak-");
    EXPECT_EQ(lessons, 1);
    terminal.send("\r");
    ASSERT_TRUE(terminal.waitUntil([](const PtyTerminal& t) { return t.rowText(14).find('q') != std::string::npos; }))
        << terminal.rowText(14);
    std::istringstream words(terminal.rowText(14));
    int seen = 0;
    for (std::string word; words >> word; ++seen) EXPECT_NE(word.find('q'), std::string::npos) << word;
    EXPECT_GE(seen, 3);
    // A few keys, so that the run is one the history keeps.
    terminal.send("qx");
    ASSERT_TRUE(terminal.waitForText(22, 1, "Keystrokes     2")) << terminal.rowText(22);
    terminal.send("\x1b");
    terminal.send("\r");
    ASSERT_TRUE(terminal.waitForExit());
    EXPECT_EQ(terminal.exitStatus().code, 0);
    EXPECT_TRUE(fs::is_empty(temporary.path)) << "the lesson is removed at the end";

    // The drill went into the history as a weak-key run, and the report
    // shows it beside the first.
    const PrintedRun csv = runWithoutTerminal(KEYLARK_BINARY, {"--stats", "--format=csv"}, {state.variable});
    const auto lines = linesOf(csv.standardOutput);
    ASSERT_EQ(lines.size(), 3u) << csv.standardOutput;
    EXPECT_NE(lines[2].find(",farewell,weak,,weak keys,"), std::string::npos) << lines[2];
    const PrintedRun report = runWithoutTerminal(KEYLARK_BINARY, {"--stats"}, {state.variable});
    EXPECT_NE(report.standardOutput.find("\nToday                2 "), std::string::npos) << report.standardOutput;
}

// A weak-key drill ended by a signal from outside (SIGTERM or SIGHUP, as a
// closing window ends it, SIGINT or SIGQUIT from kill): the process ends by
// the signal, and its temporary lesson is gone all the same.
TEST(ProgressEndToEnd, WeakLessonIsRemovedWhenASignalEndsTheDrill) {
    StateFolder state;
    RunToStore run = runOfToday();
    keyCount(run, 'q') = {30, 10};
    state.record(run);
    for (int signalNumber : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(signalNumber);
        fakes::TempFolder temporary("keylark-weak-e2e");
        PtyOptions options;
        options.environment = {state.variable, "TMPDIR=" + temporary.path.string()};
        options.arguments = {"--weak"};
        PtyTerminal terminal(KEYLARK_BINARY, options);
        ASSERT_TRUE(terminal.waitForText(13, 33, "Hit \u25C4\u2500\u2518 to Begin")) << terminal.rowText(13);
        EXPECT_FALSE(fs::is_empty(temporary.path));
        terminal.signal(signalNumber);
        ASSERT_TRUE(terminal.waitForExit());
        EXPECT_EQ(terminal.exitStatus().signal, signalNumber);
        EXPECT_TRUE(fs::is_empty(temporary.path)) << "the lesson is removed";
    }
}

}  // namespace
}  // namespace keylark::e2e
