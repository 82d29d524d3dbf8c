/*
 * Checks parseCommandLine from argument lists to the CommandLine it returns, and the usage,
 * version and error texts around it. Two large tables carry most of the weight: one of argument
 * lists that parse, compared field by field, and one of lists that fail, compared by the exact
 * message. Smaller tests cover what a table row cannot show: repeated calls, the environment,
 * main's argc and argv, and the layout of the help. The last test goes round the parser and
 * applies the option table's own choices directly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "commands/command_line.hpp"

namespace keylark {
namespace {

// One command line and what it should parse to. The defaults are the expectations for an empty
// command line, so a row states only what its arguments change. Many rows fill the members by
// position, and the designated ones must name them in declaration order, so a member added in the
// middle shifts or breaks existing rows; add new ones at the end, with a default.
struct ParseCase {
    const char* name;
    std::vector<std::string> arguments;
    CommandAction action = CommandAction::Drill;
    std::optional<std::string> lessonFile = std::nullopt;
    std::optional<std::string> courseLesson = std::nullopt;
    bool noBeep = false;
    bool noRecord = false;
    std::optional<ExportFormat> statsFormat = std::nullopt;
    bool weakKeys = false;
    std::optional<std::uint64_t> seed = std::nullopt;
};

// Several rows fix an order of reading. In "-Vh" the V comes first, so the action is Version, not
// Help; after "--help" the unknown "-x" and the two extra arguments are no longer judged. After
// "--" even "-l" is a file name, and a value is taken as it stands, so "--lesson --list" asks for
// a lesson called "--list". "--no-b" is accepted because it fits --no-beep but not --no-record.
// When --lesson is repeated, the last value holds.
TEST(CommandLine, SoundArgumentsSayWhatToDo) {
    const std::vector<ParseCase> cases = {
        {"Nothing", {}},
        {"File", {"notes.txt"}, CommandAction::Drill, "notes.txt"},
        {"EmptyFileName", {""}, CommandAction::Drill, ""},
        {"DashIsAFile", {"-"}, CommandAction::Drill, "-"},
        {"DoubleDashEndsOptions", {"--", "-l"}, CommandAction::Drill, "-l"},
        {"OptionAfterFile", {"notes.txt", "--no-beep"}, CommandAction::Drill, "notes.txt", std::nullopt, true},
        {"LessonLongEquals", {"--lesson=3"}, CommandAction::Drill, std::nullopt, "3"},
        {"LessonLongSeparate", {"--lesson", "top-row"}, CommandAction::Drill, std::nullopt, "top-row"},
        {"LessonShort", {"-l", "3"}, CommandAction::Drill, std::nullopt, "3"},
        {"LessonShortJoined", {"-l12"}, CommandAction::Drill, std::nullopt, "12"},
        {"LessonValueLooksLikeOption", {"--lesson", "--list"}, CommandAction::Drill, std::nullopt, "--list"},
        {"LastLessonWins", {"-l", "2", "--lesson=5"}, CommandAction::Drill, std::nullopt, "5"},
        {"ShortOptionsTogether", {"-Vh"}, CommandAction::Version},
        {"NoBeepWithLesson", {"--no-beep", "-l", "1"}, CommandAction::Drill, std::nullopt, "1", true},
        {.name = "UniquePrefixOfLongName", .arguments = {"--no-b"}, .noBeep = true},
        {.name = "NoRecord", .arguments = {"--no-record"}, .noRecord = true},
        {.name = "NoRecordWithFileAndBeepOff",
         .arguments = {"notes.txt", "--no-r", "--no-beep"},
         .lessonFile = "notes.txt",
         .noBeep = true,
         .noRecord = true},
        {"List", {"--list"}, CommandAction::List},
        {"Stats", {"--stats"}, CommandAction::Stats},
        {.name = "StatsAsCsv",
         .arguments = {"--stats", "--format=csv"},
         .action = CommandAction::Stats,
         .statsFormat = ExportFormat::Csv},
        {.name = "FormatFirst",
         .arguments = {"--format", "json", "--stats"},
         .action = CommandAction::Stats,
         .statsFormat = ExportFormat::Json},
        {.name = "Weak", .arguments = {"--weak"}, .weakKeys = true},
        {.name = "WeakWithSeed", .arguments = {"--weak", "--seed=42"}, .weakKeys = true, .seed = 42},
        {.name = "LargestSeed",
         .arguments = {"--seed", "18446744073709551615", "--weak"},
         .weakKeys = true,
         .seed = 18446744073709551615u},
        {.name = "WeakWithoutBeep", .arguments = {"--weak", "--no-beep"}, .noBeep = true, .weakKeys = true},
        {"ListTwice", {"--list", "--list"}, CommandAction::List},
        {"Help", {"--help"}, CommandAction::Help},
        {"HelpShort", {"-h"}, CommandAction::Help},
        {"Version", {"--version"}, CommandAction::Version},
        {"VersionShort", {"-V"}, CommandAction::Version},
        {"HelpAnswersBeforeWhatFollows", {"--help", "-x", "a", "b"}, CommandAction::Help},
        {"HelpWithAFile", {"notes.txt", "--help"}, CommandAction::Help},
    };
    for (const ParseCase& row : cases) {
        SCOPED_TRACE(row.name);
        CommandLine line = parseCommandLine(row.arguments);
        // Compared with the empty string rather than tested with ok(), so that a failing row
        // prints the message it got.
        EXPECT_EQ(line.error, "");
        EXPECT_EQ(line.action, row.action);
        // Comparing optionals keeps an empty name apart from no name: EmptyFileName expects a
        // present "", Nothing expects no value. HelpWithAFile expects no value either, although
        // notes.txt stands before --help.
        EXPECT_EQ(line.lessonFile, row.lessonFile);
        EXPECT_EQ(line.courseLesson, row.courseLesson);
        EXPECT_EQ(line.noBeep, row.noBeep);
        EXPECT_EQ(line.noRecord, row.noRecord);
        EXPECT_EQ(line.statsFormat, row.statsFormat);
        EXPECT_EQ(line.weakKeys, row.weakKeys);
        // LargestSeed uses 18446744073709551615, which is 2^64 - 1, the top of the seed's 64-bit
        // type; a parser that went through a signed or floating type would lose it.
        EXPECT_EQ(line.seed, row.seed);
    }
}

// --review takes the run as its argument, --keys the keys, each once in the
// order named.
TEST(CommandLine, ReviewAndNamedKeys) {
    // A review without a run number is expected as action Review with an empty reviewRun, which is
    // how the last run is asked for. The first four members have no defaults and are given in each
    // row; format and seed may be left off.
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        CommandAction action;
        std::optional<std::int64_t> reviewRun;
        std::optional<std::string> namedKeys;
        std::optional<ExportFormat> format = std::nullopt;
        std::optional<std::uint64_t> seed = std::nullopt;
    };
    // The run may stand on either side of the option: in "7 --review" the 7 is read before the
    // parser can know that it is a run and not a file. For "qzq;" the keys q and z are kept, the
    // second q is dropped and the semicolon is added, giving "qz;".
    const std::vector<Case> cases = {
        {"TheLastRun", {"--review"}, CommandAction::Review, std::nullopt, std::nullopt},
        {"ARun", {"--review", "42"}, CommandAction::Review, 42, std::nullopt},
        {"ARunBeforeTheOption",
         {"7", "--review", "--format=json"},
         CommandAction::Review,
         7,
         std::nullopt,
         ExportFormat::Json},
        {"Keys", {"--keys=qzq;", "--seed", "1"}, CommandAction::Drill, std::nullopt, "qz;", std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLine line = parseCommandLine(c.arguments);
        EXPECT_EQ(line.error, "");
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.reviewRun, c.reviewRun);
        EXPECT_EQ(line.namedKeys, c.namedKeys);
        EXPECT_EQ(line.statsFormat, c.format);
        EXPECT_EQ(line.seed, c.seed);
        // A plain argument beside --review must end up in reviewRun alone; if 42 or 7 were also
        // left here, it would be taken for a lesson file too.
        EXPECT_EQ(line.lessonFile, std::nullopt);
    }
}

// Arguments that must be refused, with the whole message expected, so rewording a message in the
// parser means changing its row here.
struct ErrorCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string error;
};

// The rows also settle which fault is named when there could be several. An unknown option before
// --help wins over the help, the reverse of HelpAnswersBeforeWhatFollows above. For two clashing
// options the message has a fixed order whatever the user typed: --list --stats and --stats --list
// both give "give --list or --stats, not both". SeedTooLarge is 2^64, one above the largest seed,
// and "+1" is refused although the C library's number parsers accept a sign.
TEST(CommandLine, UnsoundArgumentsSayWhatIsWrong) {
    // In the rows with control bytes, a C++ hex escape swallows every hex digit after it, so the
    // character following \x1b in such a literal must not be one; "]" and "[" end it. The expected
    // text quotes as a shell does: plain parts in '...', control bytes in $'...', and a word
    // holding an apostrophe in double quotes.
    const std::vector<ErrorCase> cases = {
        {"UnknownShort", {"-x"}, "unknown option '-x'"},
        {"UnknownShortAfterKnown", {"--no-beep", "-x"}, "unknown option '-x'"},
        {"UnknownShortInAGroup", {"-xh"}, "unknown option '-x'"},
        {"UnknownShortBeforeHelp", {"-x", "--help"}, "unknown option '-x'"},
        {"UnknownLong", {"--frobnicate"}, "unknown option '--frobnicate'"},
        {"UnknownLongWithValue", {"--colour=red"}, "unknown option '--colour'"},
        {"AmbiguousPrefix", {"--l"}, "ambiguous option '--l' (could be --lesson, --list, --layout, --layouts)"},
        {"EmptyLongName", {"--=3"}, "unknown option '--'"},
        {"LessonWithoutValueShort", {"-l"}, "option '-l' needs a value"},
        {"LessonWithoutValueLong", {"notes.txt", "--lesson"}, "option '--lesson' needs a value"},
        {"ValueForAFlag", {"--list=all"}, "option '--list' takes no value"},
        {"ValueForHelp", {"--help=me"}, "option '--help' takes no value"},
        {"TwoFiles", {"a.txt", "b.txt"}, "unexpected argument 'b.txt'"},
        {"TwoFilesAroundAnOption", {"a.txt", "--no-beep", "b.txt"}, "unexpected argument 'b.txt'"},
        {"FileWithList", {"--list", "a.txt"}, "unexpected argument 'a.txt'"},
        {"FileAndLesson", {"a.txt", "-l", "3"}, "give a FILE or --lesson, not both"},
        {"FileWithStats", {"--stats", "a.txt"}, "unexpected argument 'a.txt'"},
        {"LessonWithStats", {"--stats", "-l", "3"}, "give --stats or --lesson, not both"},
        {"LessonWithList", {"--list", "--lesson=99"}, "give --list or --lesson, not both"},
        {"UnknownFormat", {"--stats", "--format=xml"}, "option '--format' takes csv or json, not 'xml'"},
        {"FormatCaseMatters", {"--stats", "--format=CSV"}, "option '--format' takes csv or json, not 'CSV'"},
        {"FormatWithoutStats", {"--format=csv"}, "--format goes with --stats or --review"},
        {"FormatWithWeak", {"--weak", "--format=json"}, "--format goes with --stats or --review"},
        {"SeedWithoutWeak", {"--seed=3"}, "--seed goes with --weak or --keys"},
        {"SeedNotANumber",
         {"--weak", "--seed=abc"},
         "option '--seed' takes a whole number from 0 to 18446744073709551615, not 'abc'"},
        {"SeedNegative",
         {"--weak", "--seed=-1"},
         "option '--seed' takes a whole number from 0 to 18446744073709551615, not '-1'"},
        {"SeedWithSign",
         {"--weak", "--seed=+1"},
         "option '--seed' takes a whole number from 0 to 18446744073709551615, not '+1'"},
        {"SeedTooLarge",
         {"--weak", "--seed=18446744073709551616"},
         "option '--seed' takes a whole number from 0 to 18446744073709551615, not '18446744073709551616'"},
        {"SeedEmpty",
         {"--weak", "--seed="},
         "option '--seed' takes a whole number from 0 to 18446744073709551615, not ''"},
        {"WeakWithFile", {"--weak", "a.txt"}, "--weak drills a lesson of its own: give no FILE or --lesson"},
        {"WeakWithLesson", {"--weak", "-l", "2"}, "--weak drills a lesson of its own: give no FILE or --lesson"},
        {"WeakWithStats", {"--weak", "--stats"}, "give --stats or --weak, not both"},
        {"WeakWithList", {"--list", "--weak"}, "give --list or --weak, not both"},
        {"NextWithFile", {"--next", "a.txt"}, "--next drills the course: give no FILE"},
        {"NextAfterFile", {"a.txt", "-n"}, "--next drills the course: give no FILE"},
        {"NextWithLesson", {"-n", "-l", "2"}, "give --next or --lesson, not both"},
        {"NextWithWeak", {"--weak", "--next"}, "give --next or --weak, not both"},
        {"NextWithStats", {"--next", "--stats"}, "give --stats or --next, not both"},
        {"NextWithList", {"--list", "--next"}, "give --list or --next, not both"},
        {"PassOverAHundred", {"--pass=100.01"}, "option '--pass' takes an accuracy from 0 to 100, not '100.01'"},
        {"PassWithoutLines", {"--pass=95,"}, "option '--pass' takes a whole number of lines from 1 to 1000000, not ''"},
        {"PassWithoutValue", {"--pass"}, "option '--pass' needs a value"},
        {"ListThenStats", {"--list", "--stats"}, "give --list or --stats, not both"},
        {"StatsThenList", {"--stats", "--list"}, "give --list or --stats, not both"},
        {"ReviewRunNotANumber",
         {"--review", "x1"},
         "--review takes a run's number (1, 2, ... as keylark --stats --format=csv numbers them), not 'x1'"},
        {"ReviewRunZero",
         {"--review", "0"},
         "--review takes a run's number (1, 2, ... as keylark --stats --format=csv numbers them), not '0'"},
        {"ReviewTwoRuns", {"--review", "1", "2"}, "unexpected argument '2'"},
        {"ReviewWithStats", {"--stats", "--review"}, "give --stats or --review, not both"},
        {"ReviewWithNext", {"--review", "--next"}, "give --review or --next, not both"},
        {"ReviewAsCsv", {"--review", "--format=csv"}, "--review --format takes json only"},
        {"KeysEmpty",
         {"--keys="},
         "option '--keys' takes the keys to drill, printable and without blanks (such as qz), not ''"},
        {"KeysWithABlank",
         {"--keys=q z"},
         "option '--keys' takes the keys to drill, printable and without blanks (such as qz), not 'q z'"},
        {"KeysWithFile", {"--keys=qz", "a.txt"}, "--keys drills a lesson of its own: give no FILE"},
        {"KeysWithLesson", {"--keys=qz", "-l", "2"}, "give --keys or --lesson, not both"},
        {"KeysWithNext", {"--next", "--keys=qz"}, "give --keys or --next, not both"},
        {"KeysWithWeak", {"--weak", "--keys=qz"}, "give --keys or --weak, not both"},
        {"KeysWithStats", {"--stats", "--keys=qz"}, "give --stats or --keys, not both"},
        // What the user typed is quoted, with its control bytes escaped, so
        // that none of them reaches the terminal.
        {"ArgumentWithControls", {"a.txt", "x\x1b]0;pwned\a"}, "unexpected argument 'x'$'\\033'']0;pwned'$'\\a'"},
        {"UnknownLongWithEscape", {"--x\x1b[2J"}, "unknown option '--x'$'\\033''[2J'"},
        {"UnknownShortControl", {"-\x1b"}, "unknown option '-'$'\\033'"},
        {"FormatWithQuote", {"--stats", "--format=it's"}, "option '--format' takes csv or json, not \"it's\""},
        {"SeedWithLineEnd",
         {"--weak", "--seed=1\n2"},
         "option '--seed' takes a whole number from 0 to 18446744073709551615, not '1'$'\\n''2'"},
    };
    for (const ErrorCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Only the message is compared; what the other fields hold after an error is left open.
        EXPECT_EQ(parseCommandLine(row.arguments).error, row.error);
    }
}

// The parser starts afresh each time: a call cut short by an error inside a
// group of short options leaves nothing behind for the next.
// --next and --pass: the course position, and the rule that judges it.
TEST(CommandLine, NextAndPass) {
    const CommandLine next = parseCommandLine(std::vector<std::string>{"-n", "--pass=90,5", "--no-beep"});
    // Stops the test here on an error, since the fields below would say nothing about --pass.
    ASSERT_TRUE(next.ok()) << next.error;
    EXPECT_TRUE(next.nextLesson);
    // The rule is written as accuracy, then lines: "90,5" is 90 per cent over 5 lines.
    EXPECT_EQ(next.passRule, (PassRule{90, 5}));
    EXPECT_TRUE(next.noBeep);
    const CommandLine list = parseCommandLine(std::vector<std::string>{"--list", "--pass=97.5"});
    ASSERT_TRUE(list.ok()) << list.error;
    // Without a comma the number of lines stays at its default of 10, whereas "95," with nothing
    // after the comma is an error in the table above. 97.5 has an exact float value, so comparing
    // for equality is sound.
    EXPECT_EQ(list.passRule, (PassRule{97.5f, 10}));
    EXPECT_FALSE(list.nextLesson);
}

// getopt keeps its place in global state, including the place inside a group such as "-hx", so a
// call that stops early could make the next one resume in the old arguments. Each round therefore
// stops inside a group twice, with a plain call between. The last call of a round leaves "x" and
// "-V" unread, and only the next round's first call would show that, so at least two rounds are
// needed.
TEST(CommandLine, EachCallStartsAfresh) {
    const std::vector<std::string> cutShort = {"-hx", "-V"};
    const std::vector<std::string> file = {"notes.txt"};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Stops at x with the h of the group still unread; if that h leaked into the next call, it
        // would ask for help instead of giving the file.
        EXPECT_EQ(parseCommandLine(std::vector<std::string>{"-xh"}).error, "unknown option '-x'");
        CommandLine line = parseCommandLine(file);
        EXPECT_TRUE(line.ok());
        EXPECT_EQ(line.lessonFile, "notes.txt");
        // The h answers at once, so neither the unknown x nor the -V after it is reached.
        EXPECT_EQ(parseCommandLine(cutShort).action, CommandAction::Help);
    }
}

// The environment has no say: with POSIXLY_CORRECT set, GNU getopt would
// otherwise stop at FILE and take the options after it for more FILEs.
TEST(CommandLine, OptionsAfterFileWhateverTheEnvironment) {
    // The variable belongs to the whole process, so both command lines are parsed while it is set
    // and it is removed before anything is checked. If it cannot be set, the test stops, as the
    // checks would prove nothing.
    ASSERT_EQ(setenv("POSIXLY_CORRECT", "1", 1), 0);
    CommandLine line = parseCommandLine(std::vector<std::string>{"notes.txt", "--no-beep"});
    CommandLine both = parseCommandLine(std::vector<std::string>{"notes.txt", "-l", "3"});
    unsetenv("POSIXLY_CORRECT");
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.lessonFile, "notes.txt");
    EXPECT_TRUE(line.noBeep);
    // This message can come only if "-l 3" after the file was read as an option with its value.
    EXPECT_EQ(both.error, "give a FILE or --lesson, not both");
}

TEST(CommandLine, MainArgumentsSkipTheProgramName) {
    // Writable arrays, because argv holds char* and a string literal does not convert to that. The
    // count of 2 leaves out the closing null pointer, as main's argc does.
    char program[] = "/usr/bin/keylark";
    char lesson[] = "--lesson=2";
    char* argv[] = {program, lesson, nullptr};
    CommandLine line = parseCommandLine(2, argv);
    EXPECT_EQ(line.courseLesson, "2");
    // Would hold "/usr/bin/keylark" if the program's own name were read as an argument.
    EXPECT_FALSE(line.lessonFile);
}

TEST(CommandLine, Texts) {
    EXPECT_EQ(usageErrorText("unknown option '-x'"), "keylark: unknown option '-x'\nTry 'keylark --help'.\n");
    // KEYLARK_VERSION must be a string literal, since it is joined to its neighbours at compile
    // time.
    EXPECT_EQ(versionText(), "keylark " KEYLARK_VERSION "\n");
    std::string usage = usageText();
    // In the loop below, each text begins with a line end, so that it matches only at the start of
    // a line and fixes the columns as well: "  -l, --lesson=N" is 16 characters and 8 blanks
    // follow, while "      --list" is 12 and 12 follow, so the help starts after 24 characters in
    // both. An option without a short name is indented by the width of "-l, ".
    EXPECT_TRUE(usage.starts_with("Usage: keylark [OPTION]... [FILE]\n"));
    // Each option of the table, its names in one column and its help in the next.
    for (const char* line : {"\n  -l, --lesson=N        drill course lesson N", "\n      --list            list",
                             "\n      --no-beep         no beep", "\n      --no-record       keep this run out",
                             "\n      --stats           print a report", "\n      --format=FORMAT   with --stats",
                             "\n      --weak            drill your weakest", "\n      --seed=N          with --weak",
                             "\n  -h, --help            show", "\n  -V, --version         show"})
        EXPECT_NE(usage.find(line), std::string::npos) << line;
}

// --help fits a terminal of 80 columns with its last column free, in plain
// ASCII, whatever rows the option table gains.
TEST(CommandLine, EveryLineOfTheHelpFits79Columns) {
    std::istringstream usage(usageText());
    for (std::string line; std::getline(usage, line);) {
        SCOPED_TRACE(line);
        EXPECT_LE(line.size(), 79U);
        // The range also shuts out tabs, which would upset the width counted above. int{c} prints
        // the code of an offending character, which might not be visible itself.
        for (char c : line) EXPECT_TRUE(c >= ' ' && c <= '~') << int{c};
    }
}

// The choices the shell's completion offers for an option are values the
// option takes.
TEST(CommandLine, EveryChoiceOfAnOptionIsAValueItTakes) {
    for (const OptionRow& row : commandLineOptions()) {
        // An option that lists no choices has a null pointer here, which must not reach the
        // stream.
        if (!row.choices) continue;
        std::istringstream choices(row.choices);
        for (std::string choice; choices >> choice;) {
            SCOPED_TRACE(std::string("--") + row.longName + "=" + choice);
            // A fresh line for each choice, so that an error from one does not count against the
            // next. Calling apply directly leaves out the checks between options: "--format=csv"
            // alone would be refused by parseCommandLine for want of --stats or --review, but here
            // only the value is judged.
            CommandLine line;
            row.apply(line, choice.c_str());
            EXPECT_TRUE(line.ok()) << line.error;
        }
    }
}

}  // namespace
}  // namespace keylark
