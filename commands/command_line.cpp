#include "commands/command_line.hpp"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <vector>

#include "console/problem_line.hpp"
#include "progress/weak_lesson.hpp"

#ifndef KEYLARK_VERSION
#error "KEYLARK_VERSION is set by the build from the project version"
#endif

namespace keylark {

namespace {

void takeFormat(CommandLine& line, const char* value) {
    const std::string_view format = value;
    if (format == "csv")
        line.statsFormat = ExportFormat::Csv;
    else if (format == "json")
        line.statsFormat = ExportFormat::Json;
    else
        line.error = "option '--format' takes csv or json, not " + quotedNameAlways(format);
}

// A seed is a whole number that fits in 64 bits, written in decimal digits.
void takeSeed(CommandLine& line, const char* value) {
    const std::string_view text = value;
    std::uint64_t seed = 0;
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (text.empty() || text.front() == '+' || problem != std::errc() || end != text.data() + text.size()) {
        line.error = "option '--seed' takes a whole number from 0 to 18446744073709551615, not " +
            quotedNameAlways(text);
        return;
    }
    line.seed = seed;
}

void takePassRule(CommandLine& line, const char* value) {
    const PassRuleParse parse = parsePassRule(value);
    if (!parse.ok()) {
        line.error = "option '--pass' " + parse.error;
        return;
    }
    line.passRule = parse.rule;
}

// A layout's name as xkb writes it, or "all"; whether the system has it is
// found when the keymap is compiled.
void takeLayout(CommandLine& line, const char* value) {
    const std::string_view name = value;
    if (name != allLayouts && !isLayoutName(name)) {
        line.error = "option '--layout' takes an xkb layout such as us, gb or us(dvorak), not " +
            quotedNameAlways(name) + "; list them with 'keylark --layouts'";
        return;
    }
    line.layout = std::string(name);
}

void takeColor(CommandLine& line, const char* value) {
    const std::string_view choice = value;
    if (choice == "auto")
        line.color = ColorChoice::Auto;
    else if (choice == "always")
        line.color = ColorChoice::Always;
    else if (choice == "never")
        line.color = ColorChoice::Never;
    else
        line.error = "option '--color' takes auto, always or never, not " + quotedNameAlways(choice);
}

// The option that asks for an action that prints and ends.
const char* actionOption(CommandAction action) {
    switch (action) {
    case CommandAction::List: return "--list";
    case CommandAction::Stats: return "--stats";
    case CommandAction::Review: return "--review";
    case CommandAction::Layouts: return "--layouts";
    case CommandAction::Settings: return "--settings";
    default: return "";
    }
}

// --list, --stats, --review, --layouts and --settings each print and end,
// so only one of them may be asked for (--help and --version answer before anything
// that follows them).
void takeAction(CommandLine& line, CommandAction action) {
    if (line.action != CommandAction::Drill && line.action != action) {
        const CommandAction first = std::min(line.action, action);
        const CommandAction second = std::max(line.action, action);
        line.error = std::string("give ") + actionOption(first) + " or " + actionOption(second) + ", not both";
        return;
    }
    line.action = action;
}

// The keys of --keys: printable characters, no blank among them.
void takeKeys(CommandLine& line, const char* value) {
    const std::optional<std::string> keys = keyList(value);
    if (!keys) {
        line.error = "option '--keys' takes the keys to drill, printable and without blanks (such as qz), not " +
            quotedNameAlways(value);
        return;
    }
    line.namedKeys = *keys;
}

// The RUN of --review: a whole number from 1 up, as the export numbers the
// runs.
void takeReviewRun(CommandLine& line, std::string_view text) {
    std::int64_t run = 0;
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), run);
    if (text.empty() || problem != std::errc() || end != text.data() + text.size() || run < 1) {
        line.error = "--review takes a run's number (1, 2, ... as keylark --stats --format=csv numbers them), not " +
            quotedNameAlways(text);
        return;
    }
    line.reviewRun = run;
}

constexpr OptionRow optionTable[] = {
    {"next", 'n', nullptr, "drill the first lesson of the course not yet passed",
     [](CommandLine& line, const char*) { line.nextLesson = true; }},
    {"pass", 0, "ACCURACY[,LINES]", "what passes a lesson (default 95,10)", takePassRule},
    {"lesson", 'l', "N", "drill course lesson N (a number or the start of a name)",
     [](CommandLine& line, const char* value) { line.courseLesson = value; }},
    {"list", 0, nullptr, "list the lessons of the course and exit",
     [](CommandLine& line, const char*) { takeAction(line, CommandAction::List); }},
    {"no-beep", 0, nullptr, "no beep on a wrong key (the wrong key still blinks)",
     [](CommandLine& line, const char*) { line.noBeep = true; }},
    {"no-record", 0, nullptr, "keep this run out of the history of runs",
     [](CommandLine& line, const char*) { line.noRecord = true; }},
    {"stats", 0, nullptr, "print a report of your progress and exit",
     [](CommandLine& line, const char*) { takeAction(line, CommandAction::Stats); }},
    {"review", 0, nullptr, "show run RUN line by line, slips marked (default: last)",
     [](CommandLine& line, const char*) { takeAction(line, CommandAction::Review); }},
    {"format", 0, "FORMAT", "with --stats: every run as csv or json; --review: json", takeFormat, "csv json"},
    {"layout", 0, "NAME", "the keyboard layout, by its xkb name: gb, us(dvorak)", takeLayout},
    {"layouts", 0, nullptr, "list the keyboard layouts of this system and exit",
     [](CommandLine& line, const char*) { takeAction(line, CommandAction::Layouts); }},
    {"settings", 0, nullptr, "print the settings in effect and where each came from",
     [](CommandLine& line, const char*) { takeAction(line, CommandAction::Settings); }},
    {"color", 0, "WHEN", "with --stats: color auto (on a terminal), always, never", takeColor, "auto always never"},
    {"weak", 0, nullptr, "drill your weakest keys, found in your history",
     [](CommandLine& line, const char*) { line.weakKeys = true; }},
    {"keys", 0, "LIST", "drill the keys you name, such as --keys=qz", takeKeys},
    {"seed", 0, "N", "with --weak or --keys: other words (same N: same lines)", takeSeed},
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
    options.reserve(optionCount + 1);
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
        return "ambiguous option " + quotedNameAlways("--" + std::string(name)) + " (could be " + candidates + ")";
    return "unknown option " + quotedNameAlways("--" + std::string(name));
}

// The error for a '?' or ':' answer of getopt_long.
std::string optionError(int answer, int optionAnswer, char* const* argv) {
    if (answer == ':') return "option '" + typedName(optionAnswer) + "' needs a value";
    if (optionAnswer >= longNameBase) return "option '" + typedName(optionAnswer) + "' takes no value";
    if (optionAnswer != 0)
        return "unknown option " + quotedNameAlways("-" + std::string(1, static_cast<char>(optionAnswer)));
    return unknownLongOption(argv[optind - 1]);
}

// The arguments left after the options: at most one FILE, and not beside
// --lesson; the RUN of --review; nothing at all beside an action that
// prints and ends.
void takeOperands(CommandLine& line, const std::vector<const char*>& operands) {
    if (operands.empty()) return;
    if (line.action == CommandAction::Review && operands.size() == 1) {
        takeReviewRun(line, operands.front());
        return;
    }
    if (operands.size() > 1 || line.action != CommandAction::Drill) {
        line.error = "unexpected argument " + quotedNameAlways(operands.back());
        return;
    }
    if (line.nextLesson) {
        line.error = "--next drills the course: give no FILE";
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
    if (line.statsFormat && line.action == CommandAction::Review && *line.statsFormat != ExportFormat::Json)
        return "--review --format takes json only";
    if (line.statsFormat && line.action != CommandAction::Stats && line.action != CommandAction::Review)
        return "--format goes with --stats or --review";
    if (line.seed && !line.weakKeys && !line.namedKeys) return "--seed goes with --weak or --keys";
    if (line.namedKeys) {
        if (line.weakKeys) return "give --keys or --weak, not both";
        if (line.nextLesson) return "give --keys or --next, not both";
        if (line.courseLesson) return "give --keys or --lesson, not both";
        if (line.lessonFile) return "--keys drills a lesson of its own: give no FILE";
        if (line.action != CommandAction::Drill)
            return std::string("give ") + actionOption(line.action) + " or --keys, not both";
    }
    if (line.action == CommandAction::Review) {
        if (line.courseLesson) return "give --review or --lesson, not both";
        if (line.nextLesson) return "give --review or --next, not both";
        if (line.weakKeys) return "give --review or --weak, not both";
    }
    if (line.color && line.action != CommandAction::Stats) return "--color goes with --stats";
    if (line.layout == allLayouts && line.action != CommandAction::Stats)
        return "--layout=all goes with --stats; drill one layout, such as --layout=us";
    if (line.action == CommandAction::Layouts || line.action == CommandAction::Settings) {
        const char* name = line.action == CommandAction::Layouts ? "--layouts" : "--settings";
        if (line.courseLesson || line.nextLesson || line.weakKeys || line.statsFormat)
            return std::string(name) + " prints and exits: give it alone";
    }
    if (line.action == CommandAction::Stats && line.courseLesson) return "give --stats or --lesson, not both";
    if (line.action == CommandAction::List && line.courseLesson) return "give --list or --lesson, not both";
    if (line.nextLesson) {
        if (line.courseLesson) return "give --next or --lesson, not both";
        if (line.weakKeys) return "give --next or --weak, not both";
        if (line.action == CommandAction::Stats) return "give --stats or --next, not both";
        if (line.action == CommandAction::List) return "give --list or --next, not both";
    }
    if (!line.weakKeys) return {};
    if (line.action == CommandAction::Stats) return "give --stats or --weak, not both";
    if (line.action == CommandAction::List) return "give --list or --weak, not both";
    if (line.lessonFile || line.courseLesson) return "--weak drills a lesson of its own: give no FILE or --lesson";
    return {};
}

}  // namespace

std::span<const OptionRow> commandLineOptions() { return optionTable; }

CommandLine parseCommandLine(std::span<const std::string> arguments) {
    // getopt_long wants writable strings, so it works on copies.
    std::vector<std::string> texts{std::string(programName)};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(texts.size() + 1);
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
        "  or:  keylark --review [RUN]\n"
        "A line-at-a-time touch-typing drill for the text terminal.\n"
        "Drills FILE, or a lesson of the bundled course with --next or --lesson; with\n"
        "none of them, the lesson keylrk.dta found on the lesson drives a: to h:.\n"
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
        "  keylark --next          go on with the course where you stand\n"
        "  keylark notes.txt       drill your own text file\n"
        "  keylark --list          show the lessons of the course\n"
        "  keylark --lesson=3      drill lesson 3 of the course\n"
        "  keylark -l alpha        drill the lesson whose name starts with alpha\n"
        "  keylark --stats         see how you are doing: speed, accuracy, weak keys\n"
        "  keylark --weak          drill the keys you miss most often\n"
        "  keylark --keys=qz       drill the keys q and z\n"
        "  keylark --review        see the last run line by line, every slip marked\n"
        "  keylark --layout='us(colemak)' --next\n"
        "                          go on with the course of your own keyboard layout\n"
        "\n"
        "Keys: Enter ends a line, F1 pauses the clock, ESC ends the drill.\n";
    return text;
}

std::string versionText() { return std::string(programName) + " " + KEYLARK_VERSION + "\n"; }

std::string usageErrorText(std::string_view error) { return problemLine(error) + "Try 'keylark --help'.\n"; }

}  // namespace keylark
