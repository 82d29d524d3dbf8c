// The command line: what the user asked keylark to do, read from the program
// arguments with getopt_long. Every option is one row of the option table in
// command_line.cpp, which also writes the option part of --help; the row sets
// one field of CommandLine below.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "progress/learning_path.hpp"
#include "progress/run_export.hpp"
#include "progress/settings_file.hpp"

namespace keylark {

// What the program does once the command line is read.
enum class CommandAction {
    Drill,  // the drill on the terminal
    Help,  // the usage text on standard output
    Version,  // the name and version on standard output
    List,  // the lessons of the bundled course on standard output
    Stats,  // the progress report of the history on standard output
    Review,  // one run line by line, its slips marked, on standard output
    Layouts,  // the keyboard layouts of the system on standard output
    Settings,  // the settings in effect and where each came from
};

// The --layout that, with --stats, reports the runs of every layout.
inline constexpr std::string_view allLayouts = "all";

struct CommandLine {
    CommandAction action = CommandAction::Drill;
    // The file given as FILE, drilled instead of the drive search.
    std::optional<std::string> lessonFile;
    // The lesson of the bundled course asked for with --lesson: a number or
    // the start of a lesson's name.
    std::optional<std::string> courseLesson;
    // --next: the lesson of the course where the learner stands, the first
    // one the history shows not passed.
    bool nextLesson = false;
    // --pass: what passes a lesson of the course, over the settings file's.
    std::optional<PassRule> passRule;
    // --layout: the keyboard layout, over the settings file's; "all" with
    // --stats for the runs of every layout.
    std::optional<std::string> layout;
    // --color: color in the progress report, over the settings file's.
    std::optional<ColorChoice> color;
    bool noBeep = false;
    // --no-record: this run is kept out of the history.
    bool noRecord = false;
    // --stats --format: every run as CSV or JSON instead of the report;
    // --review --format=json: the review as JSON.
    std::optional<ExportFormat> statsFormat;
    // --weak: a lesson of the learner's weakest keys, made from the history;
    // --seed chooses its words.
    bool weakKeys = false;
    std::optional<std::uint64_t> seed;
    // --keys=LIST: a lesson of these keys, each once in the order named.
    std::optional<std::string> namedKeys;
    // --review RUN: the run's number, as the export numbers the runs; none
    // for the last run.
    std::optional<std::int64_t> reviewRun;

    // What is wrong with the arguments, in one line ("unknown option '-x'");
    // empty when they are sound. The program then prints it, with a pointer
    // to --help, and ends with usageErrorStatus (commands/answer.hpp).
    std::string error;
    bool ok() const { return error.empty(); }
};

// One option: its names, whether it takes a value, its line of --help and
// what it does to the command line. A value arrives only for an option that
// takes one; a row that finds it wrong sets the command line's error. The
// table of these rows is the one list of the options: --help and the shell's
// completion are made from it, and a test holds the manual and the README to
// it.
struct OptionRow {
    const char* longName;
    char shortName;  // 0: the long name only
    const char* valueName;  // nullptr: the option takes no value
    const char* help;
    void (*apply)(CommandLine& line, const char* value);
    // The values the shell's completion offers, separated by blanks; nullptr:
    // any value (the lessons of the course for --lesson).
    const char* choices = nullptr;
};

// The options, in the order --help lists them.
std::span<const OptionRow> commandLineOptions();

// Reads the arguments after the program name. Options and FILE may come in
// any order; "--" ends the options, so a FILE may begin with "-". Can be
// called any number of times in one process.
CommandLine parseCommandLine(std::span<const std::string> arguments);
// The same over main's argc and argv, argv[0] being the program.
CommandLine parseCommandLine(int argc, char** argv);

// The text of --help, ending with a line end.
std::string usageText();
// The text of --version: "keylark 1.2.3" and a line end.
std::string versionText();
// The two lines a usage error prints on standard error.
std::string usageErrorText(std::string_view error);

}  // namespace keylark
