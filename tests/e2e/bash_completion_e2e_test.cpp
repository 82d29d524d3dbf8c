// The bash completion script the build writes, run by bash itself: the
// script is sourced, the words of a command line are handed to the function
// it registered for keylark as bash hands them (an "=" is a word of its own)
// and the offers are read back. The offers expected come from the option
// table and the course index, so every new option is checked as it is added.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands/command_line.hpp"
#include "commands/course.hpp"
#include "e2e/printed_run.hpp"
#include "fakes/temp_folder.hpp"
#include "layouts/xkb_keymap.hpp"

namespace keylark::e2e {
namespace {

namespace fs = std::filesystem;
using Offers = std::set<std::string>;

// Sources the script, finds the function "complete -p keylark" names, and
// calls it in folder with the words after the program's path (the last
// one being completed); prints one offer a line. Arguments: the script,
// the folder, the words.
const char* const completeScript = R"sh(
script=$1 folder=$2
shift 2
source "$script" || exit 1
spec=$(complete -p keylark) || exit 1
function=${spec#*-F }
function=${function%% *}
cd "$folder" || exit 1
COMP_WORDS=("$@")
COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
COMP_LINE="$*"
COMP_POINT=${#COMP_LINE}
"$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
printf '%s\n' "${COMPREPLY[@]}"
)sh";

struct Completion {
    Offers offers;
    std::string errors;
    int status = -1;
};

// What bash offers for the last of words, typed after keylark in folder.
Completion complete(const std::vector<std::string>& words, const fs::path& folder) {
    std::vector<std::string> arguments{"--norc",        "--noprofile", "-c",
                                       completeScript,  "bash",        KEYLARK_BASH_COMPLETION,
                                       folder.string(), KEYLARK_BINARY};
    arguments.insert(arguments.end(), words.begin(), words.end());
    PrintedRun run = runWithoutTerminal("/bin/bash", arguments);
    Completion completion{{}, run.standardError, run.status};
    std::istringstream lines(run.standardOutput);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) completion.offers.insert(line);
    return completion;
}

// An option as the completion offers it: "--lesson=" for one that takes a
// value.
std::string offered(const OptionRow& row) { return std::string("--") + row.longName + (row.valueName ? "=" : ""); }

// The long options whose names begin with start.
Offers longOptionsStartingWith(std::string_view start) {
    Offers offers;
    for (const OptionRow& row : commandLineOptions())
        if (std::string_view(row.longName).starts_with(start)) offers.insert(offered(row));
    return offers;
}

// The lesson names of the course, as its index in the source tree has them.
Offers courseLessonNames(std::string_view start = "") {
    std::ifstream in(fs::path(KEYLARK_SOURCE_DIR) / "lessons/course/index.tsv", std::ios::binary);
    const CourseIndex index = parseCourseIndex(std::string(std::istreambuf_iterator<char>(in), {}));
    Offers names;
    for (const CourseLesson& lesson : index.lessons)
        if (lesson.name.starts_with(start)) names.insert(lesson.name);
    return names;
}

// The values the completion offers for an option's value: its choices, the
// lessons of the course for --lesson, the system's layouts for --layout,
// nothing for any other.
Offers valuesOf(const OptionRow& row) {
    if (std::string_view(row.longName) == "lesson") return courseLessonNames();
    if (std::string_view(row.longName) == "layout") {
        // The system's layouts, as its registry lists them, and all.
        Offers names{"all"};
        for (const SystemLayout& layout : systemLayouts().layouts) names.insert(layoutSpelling(layout.name));
        return names;
    }
    Offers values;
    std::istringstream words(row.choices ? row.choices : "");
    for (std::string word; words >> word;) values.insert(word);
    return values;
}

class BashCompletion : public ::testing::Test {
protected:
    fakes::TempFolder folder;
    Completion in(const std::vector<std::string>& words) { return complete(words, folder.path); }
};

TEST_F(BashCompletion, OffersEveryOptionOfTheTable) {
    Offers everyLong = longOptionsStartingWith("");
    EXPECT_EQ(in({"--"}).offers, everyLong);
    Offers everyName = everyLong;
    for (const OptionRow& row : commandLineOptions())
        if (row.shortName) everyName.insert(std::string("-") + row.shortName);
    Completion dash = in({"-"});
    EXPECT_EQ(dash.status, 0) << dash.errors;
    EXPECT_EQ(dash.offers, everyName);
}

// Each option's first letters offer it and every other option they begin.
TEST_F(BashCompletion, APrefixOffersTheOptionsItBegins) {
    for (const OptionRow& row : commandLineOptions()) {
        const std::string start = std::string(row.longName).substr(0, 2);
        SCOPED_TRACE("--" + start);
        Offers offers = in({"--" + start}).offers;
        EXPECT_EQ(offers, longOptionsStartingWith(start));
        EXPECT_TRUE(offers.contains(offered(row)));
    }
}

// An option's value after "=" (bash makes it a word of its own), as the next
// word, after the short name and after a unique start of the long name.
TEST_F(BashCompletion, OffersTheValuesOfAnOption) {
    for (const OptionRow& row : commandLineOptions()) {
        if (!row.valueName) continue;
        const std::string name = std::string("--") + row.longName;
        SCOPED_TRACE(name);
        const Offers values = valuesOf(row);
        EXPECT_EQ(in({name, "=", ""}).offers, values);
        EXPECT_EQ(in({name, ""}).offers, values);
        if (row.shortName) {
            EXPECT_EQ(in({std::string("-") + row.shortName, ""}).offers, values);
        }
        // Of the hundreds of layouts, a few stand for the rest.
        const Offers each = std::string_view(row.longName) == "layout" ? Offers{"us(dvorak)", "gb", "all"} : values;
        for (const std::string& value : each) {
            SCOPED_TRACE(value);
            EXPECT_TRUE(in({name, "=", value.substr(0, 1)}).offers.contains(value));
            // Where "=" does not end a word, the value is offered with its
            // option before it.
            EXPECT_TRUE(in({name + "=" + value.substr(0, 1)}).offers.contains(name + "=" + value));
        }
    }
}

TEST_F(BashCompletion, OffersTheLessonsThatBeginWithTheWord) {
    const Offers capitals = courseLessonNames("cap");
    ASSERT_FALSE(capitals.empty());
    EXPECT_EQ(in({"--lesson", "=", "cap"}).offers, capitals);
    EXPECT_EQ(in({"-l", "cap"}).offers, capitals);
    EXPECT_EQ(in({"--les", "=", "cap"}).offers, capitals);
}

// FILE is any file; after "--" every word is one, even one that begins with
// "-".
TEST_F(BashCompletion, OffersFilesForFile) {
    for (const char* name : {"notes.txt", "-odd.txt"}) std::ofstream(folder.path / name) << "a line\n";
    EXPECT_EQ(in({"no"}).offers, Offers{"notes.txt"});
    EXPECT_EQ(in({"--no-beep", "no"}).offers, Offers{"notes.txt"});
    EXPECT_EQ(in({"--", "-o"}).offers, Offers{"-odd.txt"});
    EXPECT_EQ(in({"--", "--"}).offers, Offers{});
}

}  // namespace
}  // namespace keylark::e2e
