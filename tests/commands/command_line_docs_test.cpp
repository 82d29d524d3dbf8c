// The manual's OPTIONS and the README's table of options name the options of
// the option table, each spelt as --help spells it: "-l N, --lesson=N".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands/command_line.hpp"
#include "fakes/text_lines.hpp"

namespace keylark {
namespace {

namespace fs = std::filesystem;
using Spellings = std::multiset<std::string>;
using fakes::linesOf;

std::string sourceFile(const char* name) {
    std::ifstream in(fs::path(KEYLARK_SOURCE_DIR) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// "-l N, --lesson=N", "--list", "-h, --help".
std::string spelling(const OptionRow& row) {
    std::string text;
    if (row.shortName) {
        text = std::string("-") + row.shortName;
        if (row.valueName) text += std::string(" ") + row.valueName;
        text += ", ";
    }
    text += std::string("--") + row.longName;
    if (row.valueName) text += std::string("=") + row.valueName;
    return text;
}

Spellings tableSpellings() {
    Spellings spellings;
    for (const OptionRow& row : commandLineOptions()) spellings.insert(spelling(row));
    return spellings;
}

// The arguments of a roff request line, a quoted one with its blanks.
std::vector<std::string> roffArguments(const std::string& line) {
    std::vector<std::string> arguments;
    std::size_t at = line.find(' ');
    while (at != std::string::npos && at < line.size()) {
        at = line.find_first_not_of(' ', at);
        if (at == std::string::npos) break;
        const bool quoted = line[at] == '"';
        const std::size_t end = quoted ? line.find('"', at + 1) : line.find(' ', at);
        arguments.push_back(line.substr(at + quoted, end == std::string::npos ? std::string::npos : end - at - quoted));
        at = end == std::string::npos ? end : end + quoted;
    }
    return arguments;
}

// The text a font request such as ".BI \-l " N" "\fR, \fP" \-\-lesson= N"
// prints: ".B" and ".I" join their arguments with blanks, the requests of
// two fonts (".BI", ".BR", ...) join them without.
std::string roffText(const std::string& line) {
    const std::string request = line.substr(0, line.find(' '));
    std::string text;
    for (const std::string& argument : roffArguments(line)) {
        if (!text.empty() && request.size() == 2) text += ' ';
        text += argument;
    }
    for (const char* escape : {"\\fR", "\\fP", "\\fB", "\\fI", "\\&"})
        for (std::size_t at; (at = text.find(escape)) != std::string::npos;) text.erase(at, std::string(escape).size());
    for (std::size_t at; (at = text.find("\\-")) != std::string::npos;) text.erase(at, 1);
    return text;
}

// The tags of the manual's OPTIONS (the lines after ".TP") that name an
// option.
Spellings manualSpellings() {
    Spellings spellings;
    bool inOptions = false;
    bool tagNext = false;
    for (const std::string& line : linesOf(sourceFile("docs/keylark.1"))) {
        if (line.starts_with(".SH ")) inOptions = line == ".SH OPTIONS";
        if (!inOptions) continue;
        if (tagNext) {
            const std::string tag = roffText(line);
            if (tag.starts_with("-")) spellings.insert(tag);
        }
        tagNext = line == ".TP";
    }
    return spellings;
}

// The first cells of the table under the README's "## Options", their code
// spans joined by ", ": "| `-l N`, `--lesson=N` | ..." is "-l N, --lesson=N".
Spellings readmeSpellings() {
    Spellings spellings;
    bool inOptions = false;
    for (const std::string& line : linesOf(sourceFile("README.md"))) {
        if (line.starts_with("## ")) inOptions = line == "## Options";
        if (!inOptions || !line.starts_with("| `")) continue;
        const std::string cell = line.substr(1, line.find('|', 1) - 1);
        std::string text;
        for (std::size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open)) {
            const std::size_t close = cell.find('`', open + 1);
            text += (text.empty() ? "" : ", ") + cell.substr(open + 1, close - open - 1);
            open = close + 1;
        }
        spellings.insert(text);
    }
    return spellings;
}

TEST(OptionDocuments, ManualNamesTheOptionsOfTheTable) {
    EXPECT_EQ(manualSpellings(), tableSpellings()) << "the tags of OPTIONS in docs/keylark.1, then the option table";
}

TEST(OptionDocuments, ReadmeNamesTheOptionsOfTheTable) {
    EXPECT_EQ(readmeSpellings(), tableSpellings())
        << "the table under \"## Options\" in README.md, then the option table";
}

}  // namespace
}  // namespace keylark
