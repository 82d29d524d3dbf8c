#include "commands/command_line.hpp"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <vector>

#include "console/problem_line.hpp"

#ifndef KEYLARK_VERSION
#error "KEYLARK_VERSION is set by the build from the project version"
#endif

namespace keylark {

namespace {

// One option: its names, whether it takes a value, its line of --help and
// what it does to the command line. A value arrives only for an option that
// takes one; a row that finds it wrong sets the command line's error.
struct OptionRow {
    const char* longName;
    char shortName;  // 0: the long name only
    const char* valueName;  // nullptr: the option takes no value
    const char* help;
    void (*apply)(CommandLine& line, const char* value);
};

void takeFormat(CommandLine& line, const char* value) {
    const std::string_view format = value;
    if (format == "csv")
        line.statsFormat = ExportFormat::Csv;
    else if (format == "json")
        line.statsFormat = ExportFormat::Json;
    else
        line.error = "option '--format' takes csv or json, not '" + std::string(format) + "'";
}

// A seed is a whole number that fits in 64 bits, written in decimal digits.
void takeSeed(CommandLine& line, const char* value) {
    const std::string_view text = value;
    std::uint64_t seed = 0;
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (text.empty() || text.front() == '+' || problem != std::errc() || end != text.data() + text.size()) {
        line.error = "option '--seed' takes a whole number from 0 to 18446744073709551615, not '" + std::string(text) +
            "'";
        return;
    }
    line.seed = seed;
}

constexpr OptionRow optionTable[] = {
    {"lesson", 'l', "N", "drill course lesson N (a number or the start of a name)",
     [](CommandLine& line, const char* value) { line.courseLesson = value; }},
    {"list", 0, nullptr, "list the lessons of the course and exit",
     [](CommandLine& line, const char*) { line.action = CommandAction::List; }},
    {"no-beep", 0, nullptr, "no beep on a wrong key (the wrong key still blinks)",
     [](CommandLine& line, const char*) { line.noBeep = true; }},
    {"no-record", 0, nullptr, "keep this run out of the history of runs",
     [](CommandLine& line, const char*) { line.noRecord = true; }},
    {"stats", 0, nullptr, "print a report of your progress and exit",
     [](CommandLine& line, const char*) { line.action = CommandAction::Stats; }},
    {"format", 0, "FORMAT", "with --stats: every run as csv or json instead", takeFormat},
    {"weak", 0, nullptr, "drill your weakest keys, found in your history",
     [](CommandLine& line, const char*) { line.weakKeys = true; }},
    {"seed", 0, "N", "with --weak: other words (the same N, the same lesson)", takeSeed},
    {"help", 'h', nullptr, "show this help and exit",
     [](CommandLine& line, const char*) { line.action = CommandAction::Help; }},
    {"version", 'V', nullptr, "show the version and exit",
     [](CommandLine& line, const char*) { line.action = CommandAction::Version; }},
};

constexpr int optionCount = static_cast<int>(std::size(optionTable));
// getopt_long reports a long name as this plus its row, a short name as its
// letter, so an error can name the option the way it was typed.
constexpr int longNameBase = 256;

// The short options for getopt_long, each option that takes a value
// followed by ':'. The leading '-' has every other argument returned in its
// place as answer 1, so options may follow FILE whatever POSIXLY_CORRECT
// says and the arguments are never reordered; the ':' after it makes a
// missing value an answer of its own.
constexpr int operandAnswer = 1;

std::string shortOptions() {
    std::string text = "-:";
    for (const OptionRow& row : optionTable) {
        if (!row.shortName) continue;
        text += row.shortName;
        if (row.valueName) text += ':';
    }
    return text;
}

std::vector<option> longOptions() {
    std::vector<option> options;
    for (int i = 0; i < optionCount; ++i)
        options.push_back({optionTable[i].longName, optionTable[i].valueName ? required_argument : no_argument, nullptr,
                           longNameBase + i});
    options.push_back({nullptr, 0, nullptr, 0});
    return options;
}

// The row getopt_long answered with, or none for an unknown short option.
const OptionRow* rowOf(int answer) {
    if (answer >= longNameBase && answer < longNameBase + optionCount) return &optionTable[answer - longNameBase];
    auto found = std::find_if(std::begin(optionTable), std::end(optionTable),
                              [&](const OptionRow& row) { return row.shortName && row.shortName == answer; });
    return found == std::end(optionTable) ? nullptr : found;
}

// An option as it was typed: "-l" or "--lesson".
std::string typedName(int answer) {
    const OptionRow* row = rowOf(answer);
    if (answer >= longNameBase) return std::string("--") + row->longName;
    return std::string("-") + static_cast<char>(answer);
}

// What is wrong with a long option getopt_long did not take: its name
// starts more than one option, or none. text is the argument as typed.
std::string unknownLongOption(std::string_view text) {
    std::string_view name = text.substr(2, text.find('=') - 2);
    std::string candidates;
    int matches = 0;
    for (const OptionRow& row : optionTable) {
        if (!std::string_view(row.longName).starts_with(name)) continue;
        candidates += (matches++ ? ", --" : "--") + std::string(row.longName);
    }
    if (matches > 1 && !name.empty())
        return "ambiguous option '--" + std::string(name) + "' (could be " + candidates + ")";
    return "unknown option '--" + std::string(name) + "'";
}

// The error for a '?' or ':' answer of getopt_long.
std::string optionError(int answer, int optionAnswer, char* const* argv) {
    if (answer == ':') return "option '" + typedName(optionAnswer) + "' needs a value";
    if (optionAnswer >= longNameBase) return "option '" + typedName(optionAnswer) + "' takes no value";
    if (optionAnswer != 0) return "unknown option '-" + std::string(1, static_cast<char>(optionAnswer)) + "'";
    return unknownLongOption(argv[optind - 1]);
}

// The arguments left after the options: at most one FILE, and not beside
// --lesson; nothing at all beside --list or --stats.
void takeOperands(CommandLine& line, const std::vector<const char*>& operands) {
    if (operands.empty()) return;
    if (operands.size() > 1 || line.action == CommandAction::List || line.action == CommandAction::Stats) {
        line.error = "unexpected argument '" + std::string(operands.back()) + "'";
        return;
    }
    if (line.courseLesson) {
        line.error = "give a FILE or --lesson, not both";
        return;
    }
    line.lessonFile = operands.front();
}

// What is wrong with options that do not go together, or empty.
std::string mismatchedOptions(const CommandLine& line) {
    if (line.statsFormat && line.action != CommandAction::Stats) return "--format goes with --stats";
    if (line.seed && !line.weakKeys) return "--seed goes with --weak";
    if (line.action == CommandAction::Stats && line.courseLesson) return "give --stats or --lesson, not both";
    if (line.action == CommandAction::List && line.courseLesson) return "give --list or --lesson, not both";
    if (!line.weakKeys) return {};
    if (line.action == CommandAction::Stats) return "give --stats or --weak, not both";
    if (line.action == CommandAction::List) return "give --list or --weak, not both";
    if (line.lessonFile || line.courseLesson) return "--weak drills a lesson of its own: give no FILE or --lesson";
    return {};
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string> arguments) {
    // getopt_long wants writable strings, so it works on copies.
    std::vector<std::string> texts{std::string(programName)};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(texts.size());

    static const std::string shortNames = shortOptions();
    static const std::vector<option> longNames = longOptions();
    CommandLine line;
    std::vector<const char*> operands;
    // 0 starts the GNU getopt afresh (1 would keep its state from an earlier
    // call); the messages are the program's own.
    optind = 0;
    opterr = 0;
    for (;;) {
        int answer = getopt_long(argc, argv.data(), shortNames.c_str(), longNames.data(), nullptr);
        if (answer == -1) break;
        if (answer == operandAnswer) {
            operands.push_back(optarg);
            continue;
        }
        const OptionRow* row = answer == '?' || answer == ':' ? nullptr : rowOf(answer);
        if (!row) {
            line.error = optionError(answer, optopt, argv.data());
            return line;
        }
        row->apply(line, optarg);
        if (!line.ok()) return line;
        // As in other programs, --help and --version answer at once, whatever
        // follows them.
        if (line.action == CommandAction::Help || line.action == CommandAction::Version) return line;
    }
    // After "--" the rest are operands, whatever they look like.
    operands.insert(operands.end(), argv.data() + optind, argv.data() + argc);
    takeOperands(line, operands);
    if (line.ok()) line.error = mismatchedOptions(line);
    return line;
}

CommandLine parseCommandLine(int argc, char** argv) {
    std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    return parseCommandLine(arguments);
}

std::string usageText() {
    std::string text =
        "Usage: keylark [OPTION]... [FILE]\n"
        "A line-at-a-time touch-typing drill for the text terminal.\n"
        "Drills FILE, or a lesson of the bundled course with --lesson; with neither,\n"
        "the lesson keylrk.dta found on the lesson drives a: to h:.\n"
        "\n"
        "Options:\n";
    for (const OptionRow& row : optionTable) {
        std::string names = row.shortName ? std::string("  -") + row.shortName + ", " : std::string(6, ' ');
        names += std::string("--") + row.longName;
        if (row.valueName) names += std::string("=") + row.valueName;
        names.resize(std::max<std::size_t>(names.size() + 2, 24), ' ');
        text += names + row.help + "\n";
    }
    text +=
        "\n"
        "Examples:\n"
        "  keylark                 the lesson keylrk.dta, as found on the drives\n"
        "  keylark notes.txt       drill your own text file\n"
        "  keylark --list          show the lessons of the course\n"
        "  keylark --lesson=3      drill lesson 3 of the course\n"
        "  keylark -l alpha        drill the lesson whose name starts with alpha\n"
        "  keylark --stats         see how you are doing: speed, accuracy, weak keys\n"
        "  keylark --weak          drill the keys you miss most often\n"
        "\n"
        "Keys: Enter ends a line, F1 pauses the clock, ESC ends the drill.\n";
    return text;
}

std::string versionText() { return std::string(programName) + " " + KEYLARK_VERSION + "\n"; }

std::string usageErrorText(std::string_view error) { return problemLine(error) + "Try 'keylark --help'.\n"; }

}  // namespace keylark
