#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "drill/driver.hpp"
#include "drill/lesson_file.hpp"
#include "fakes/console_rig.hpp"
#include "fakes/fake_devices.hpp"
#include "progress/run_record.hpp"

namespace keylark {
namespace {

using fakes::FakeDevices;
using fakes::FakeFile;

using LessonRig = fakes::ConsoleRig;

std::string padded(std::string text) {
    text.resize(80, ' ');
    return text;
}

// Finds and opens the lesson, then reads count lines.
std::vector<std::string> readLines(LessonRig& rig, std::size_t count) {
    findLessonFiles(rig.console, rig.state.lesson);
    openLessonFile(rig.console, rig.state.lesson);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < count; ++i) lines.push_back(nextLessonLine(rig.console, rig.state.lesson));
    return lines;
}

// A file served by the fake, failing to open or to read when told.
FakeFile file(std::string content, std::string openError = "", std::string readError = "") {
    FakeFile served;
    served.content = std::move(content);
    served.openError = std::move(openError);
    served.readError = std::move(readError);
    return served;
}

// The bytes of a literal, NULs included.
template <std::size_t n>
std::string bytes(const char (&literal)[n]) {
    return std::string(literal, n - 1);
}

constexpr std::size_t bufferSize = std::tuple_size_v<decltype(LessonReader::buffer)>;

TEST(LessonSearch, FirstDriveHoldingALessonIsUsed) {
    struct SearchCase {
        const char* name;
        std::map<char, FakeFile> files;
        std::string expectedPath;
        std::vector<std::string> expectedOpens;
    };
    const FakeFile lesson = file("asdf jkl;\r\n");
    const std::vector<SearchCase> cases = {
        {"OnlyOnCAndD",
         {{'c', lesson}, {'d', lesson}},
         "c:keylrk.dta  ",
         {"a:keylrk.dta", "b:keylrk.dta", "c:keylrk.dta"}},
        {"OnAAndC", {{'a', lesson}, {'c', lesson}}, "a:keylrk.dta  ", {"a:keylrk.dta"}},
        {"OpenFailsOnB",
         {{'b', file("x\r", "Disk not Ready")}, {'d', lesson}},
         "d:keylrk.dta  ",
         {"a:keylrk.dta", "b:keylrk.dta", "c:keylrk.dta", "d:keylrk.dta"}},
        {"EmptyFileOnC",
         {{'c', file("")}, {'h', lesson}},
         "h:keylrk.dta  ",
         {"a:keylrk.dta", "b:keylrk.dta", "c:keylrk.dta", "d:keylrk.dta", "e:keylrk.dta", "f:keylrk.dta",
          "g:keylrk.dta", "h:keylrk.dta"}},
        {"OnlyLineEndsOnA",
         {{'a', file(bytes("\r\n\r\n\0\r"))}, {'b', lesson}},
         "b:keylrk.dta  ",
         {"a:keylrk.dta", "b:keylrk.dta"}},
        {"CtrlZFirstOnA",
         {{'a',
           file("\x1a"
                "abc\r\n")},
          {'b', lesson}},
         "b:keylrk.dta  ",
         {"a:keylrk.dta", "b:keylrk.dta"}},
    };
    for (const SearchCase& row : cases) {
        SCOPED_TRACE(row.name);
        LessonRig rig;
        for (const auto& [drive, file] : row.files) rig.fake.drives[drive]["keylrk.dta"] = file;
        writeText(rig.console.screen, "start-up screen", true);
        findLessonFiles(rig.console, rig.state.lesson);
        EXPECT_EQ(rig.state.lesson.paths[0], row.expectedPath);
        EXPECT_FALSE(rig.state.lesson.missing);
        // The trailing blanks of the table entry never reach the file system.
        EXPECT_EQ(rig.fake.openedPaths, row.expectedOpens);
        EXPECT_EQ(rig.fake.openFileCount(), 0);
        EXPECT_TRUE(rig.console.openFiles.empty());
        EXPECT_EQ(fakes::rowText(rig.console.screen.cells, 1), padded("start-up screen"));
        // The file found is the one drilled for the whole run.
        openLessonFile(rig.console, rig.state.lesson);
        EXPECT_EQ(nextLessonLine(rig.console, rig.state.lesson), "asdf jkl;");
    }
}

// A file that opens is the lesson even when it cannot be read: the search
// stops there, and reading it is the fatal stop with the file system's words.
TEST(LessonSearch, UnreadableFileIsTakenAndItsReadFailureIsFatal) {
    for (const char* readError : {"Disk Media Error", "Disk not Ready"}) {
        SCOPED_TRACE(readError);
        LessonRig rig;
        rig.fake.drives['c']["keylrk.dta"] = file("x\r", "", readError);
        rig.fake.drives['d']["keylrk.dta"] = file("asdf jkl;\r\n");
        findLessonFiles(rig.console, rig.state.lesson);
        EXPECT_EQ(rig.state.lesson.paths[0], "c:keylrk.dta  ");
        EXPECT_FALSE(rig.state.lesson.missing);
        EXPECT_EQ(rig.fake.openedPaths, (std::vector<std::string>{"a:keylrk.dta", "b:keylrk.dta", "c:keylrk.dta"}));
        EXPECT_EQ(rig.fake.openFileCount(), 0);
        try {
            openLessonFile(rig.console, rig.state.lesson);
            nextLessonLine(rig.console, rig.state.lesson);
            ADD_FAILURE() << "no fatal error";
        } catch (const FatalError& error) {
            EXPECT_EQ(std::string(error.what()), readError);
        }
    }
}

TEST(LessonSearch, MissingEverywhereReportsAndEnds) {
    struct MissingCase {
        const char* name;
        std::map<char, FakeFile> files;
    };
    const std::vector<MissingCase> cases = {
        {"NoDriveHoldsIt", {}},
        {"OnlyFilesWithNothingToDrill",
         {{'a', file("\r\n")},
          {'c', file("", "Disk not Ready")},
          {'d',
           file(bytes("\0\x1a"
                      "ab"))}}},
    };
    for (const MissingCase& row : cases) {
        SCOPED_TRACE(row.name);
        LessonRig rig;
        for (const auto& [drive, file] : row.files) rig.fake.drives[drive]["keylrk.dta"] = file;
        moveTo(rig.console.screen, 9, 1);
        writeText(rig.console.screen, "start-up screen", true);
        EXPECT_THROW(findLessonFiles(rig.console, rig.state.lesson), ProgramEnd);
        EXPECT_TRUE(rig.state.lesson.missing);
        EXPECT_EQ(rig.state.lesson.paths[0], "");
        EXPECT_EQ(rig.fake.openedPaths.size(), 8u);
        EXPECT_EQ(rig.fake.openedPaths.back(), "h:keylrk.dta");
        EXPECT_EQ(rig.fake.openFileCount(), 0);
        EXPECT_EQ(fakes::rowText(rig.console.screen.cells, 1), padded("*** CAN'T FIND keylrk.dta   FILE ***"));
        EXPECT_EQ(fakes::rowText(rig.console.screen.cells, 2), padded(""));
        EXPECT_EQ(fakes::rowText(rig.console.screen.cells, 3), padded("*** CHANGE DISKETTES AND TRY AGAIN ***"));
        EXPECT_EQ(fakes::rowText(rig.console.screen.cells, 9), padded(""));
    }
}

TEST(LessonSearch, ReportEndsTheWholeProgram) {
    FakeDevices fake;
    EXPECT_EQ(runKeylark(fake.devices()), 0);
    EXPECT_EQ(fakes::rowText(fake.terminal, 1), padded("*** CAN'T FIND keylrk.dta   FILE ***"));
    EXPECT_EQ(fakes::rowText(fake.terminal, 2), padded(""));
    EXPECT_EQ(fakes::rowText(fake.terminal, 3), padded("*** CHANGE DISKETTES AND TRY AGAIN ***"));
    for (int row = 4; row <= 25; ++row) EXPECT_EQ(fakes::rowText(fake.terminal, row), padded("")) << row;
}

TEST(LessonLines, ByteRules) {
    struct ByteCase {
        const char* name;
        std::string content;
        std::vector<std::string> expectedLines;
    };
    const std::string a255(255, 'a');
    const std::vector<ByteCase> cases = {
        {"CrLfWithEmptyLine", "ab\r\n\r\ncd\r\n", {"ab", "cd", "ab"}},
        {"CrAloneEndsLine", "ab\rcd\r\n", {"ab", "cd", "ab"}},
        {"LfInsideLine", "ab\ncd\r\n", {"ab\ncd", "ab\ncd"}},
        {"CrAfterInLineLf", "ab\n\rcd\r\nef\r\n", {"ab\n\rcd", "ef", "ab\n\rcd"}},
        {"CrAfterRunOfLf", "ab\n\n\r\rcd\r", {"ab\n\n\r", "cd"}},
        {"LfAfterOrdinaryCr", "ab\n\r\ncd\r", {"ab\n\r\ncd", "ab\n\r\ncd"}},
        {"NulVanishes", bytes("a\0b\r\n\0\r\n\0c\r"), {"ab", "c", "ab"}},
        {"NulBetweenCrAndLf", bytes("ab\r\0\ncd\r"), {"ab", "cd", "ab"}},
        {"CtrlZAfterSecondLine",
         "ab\r\ncd\r\n\x1a"
         "ef\r\ngh\r\n",
         {"ab", "cd", "ab", "cd"}},
        {"LastLineWithoutLineEnd", "ab\r\ncd", {"ab", "cd", "ab"}},
        {"LineOfBlanks", "   \r\nx\r\n", {"   ", "x", "   "}},
        {"OtherBytesUnchanged", "a\tb\x07\x80\xff\r\n", {"a\tb\x07\x80\xff", "a\tb\x07\x80\xff"}},
        {"ThreeHundredCharacters", a255 + std::string(45, 'b') + "\r\n", {a255, std::string(45, 'b'), a255}},
        {"ExactlyTwoHundredFiftyFive", a255 + "\r\ncd\r\n", {a255, "cd", a255}},
        // The line feed that ends a line cut at 255 still lets the carriage
        // return after it through, at the start of the next line.
        {"CrAfterLineFeedAcrossTheSplit",
         std::string(254, 'a') + "\n\rcd\r\nef\r",
         {std::string(254, 'a') + "\n", "\rcd", "ef", std::string(254, 'a') + "\n"}},
        {"LineFeedFile", "ab\ncd\n\n\nef", {"ab", "cd", "ef", "ab"}},
        {"LineFeedFileSplitAt255", a255 + "bc\n", {a255, "bc", a255}},
        // A carriage return after the Ctrl-Z is never read, so line feeds end lines.
        {"LineFeedFileCrAfterCtrlZ", "ab\ncd\n\x1a\r\n", {"ab", "cd", "ab"}},
        {"LineFeedFileWithNul", bytes("a\0b\n\0\nc"), {"ab", "c", "ab"}},
    };
    for (const ByteCase& row : cases) {
        SCOPED_TRACE(row.name);
        LessonRig rig;
        rig.fake.drives['d']["keylrk.dta"] = file(row.content);
        EXPECT_EQ(readLines(rig, row.expectedLines.size()), row.expectedLines);
    }
}

// Builds a file of CR LF lines and the lines it delivers.
struct LessonText {
    std::string content;
    std::vector<std::string> lines;
    void add(std::string line) {
        content += line + "\r\n";
        lines.push_back(std::move(line));
    }
    void addUntil(std::size_t offset, char fill) {
        while (content.size() + 102 <= offset) add(std::string(100, fill));
    }
};

TEST(LessonLines, LinesAcrossReadBuffers) {
    // The first line end is split between two buffers (CR last in one, LF
    // first in the next), and a later line lies across the next boundary.
    LessonText text;
    text.addUntil(bufferSize - 1, 'p');
    text.add(std::string(bufferSize - 1 - text.content.size(), 'q'));
    ASSERT_EQ(text.content.size(), bufferSize + 1);
    text.addUntil(2 * bufferSize - 50, 'r');
    text.add(std::string(200, 's'));
    text.add("last");

    LessonRig rig;
    rig.fake.drives['d']["keylrk.dta"] = file(text.content);
    std::vector<std::string> expected = text.lines;
    expected.insert(expected.end(), text.lines.begin(), text.lines.end());
    EXPECT_EQ(readLines(rig, expected.size()), expected);
}

TEST(LessonLines, LineEndsDecidedBeyondTheFirstBuffer) {
    struct LongCase {
        const char* name;
        std::string content;
        std::vector<std::string> expectedLines;
    };
    std::string lineFeedLines;
    for (int i = 0; lineFeedLines.size() < 3 * bufferSize; ++i) lineFeedLines += "line " + std::to_string(i) + "\n";
    // The same bytes with one carriage return far into the file: line feeds
    // are then characters, and lines are cut at 255.
    const std::string withCr = lineFeedLines + "\r";
    const std::vector<LongCase> cases = {
        {"LineFeedFile", lineFeedLines, {"line 0", "line 1", "line 2"}},
        {"CarriageReturnFarIn", withCr, {withCr.substr(0, 255), withCr.substr(255, 255)}},
    };
    for (const LongCase& row : cases) {
        SCOPED_TRACE(row.name);
        LessonRig rig;
        rig.fake.drives['d']["keylrk.dta"] = file(row.content);
        EXPECT_EQ(readLines(rig, row.expectedLines.size()), row.expectedLines);
        closeLessonFile(rig.console, rig.state.lesson);
        EXPECT_EQ(rig.fake.openFileCount(), 0);
    }
}

// Only the first lineEndProbeBytes of a file decide its line ends, so that
// a file of gigabytes without a carriage return opens as quickly as a small
// one: the search, the opening and the first line read a few buffers beyond
// the bound, not the file.
TEST(LessonLines, LineEndsDecidedOnTheFirstPartOfTheFile) {
    std::string lineFeedLines;
    for (int i = 0; lineFeedLines.size() < 4 * lineEndProbeBytes; ++i)
        lineFeedLines += "line " + std::to_string(i) + "\n";
    // A carriage return in place of the line feed at offset.
    auto crAt = [&](std::size_t offset) {
        std::size_t lineFeed = lineFeedLines.rfind('\n', offset);
        std::string content = lineFeedLines;
        content[lineFeed] = '\r';
        return std::pair{content, lineFeed};
    };
    const auto [crInside, insideAt] = crAt(lineEndProbeBytes - 1);
    const auto [crBeyond, beyondAt] = crAt(lineEndProbeBytes + 10);
    ASSERT_GT(beyondAt, lineEndProbeBytes);
    struct BoundCase {
        const char* name;
        std::string content;
        std::string expectedLine;
    };
    const std::vector<BoundCase> cases = {
        {"NoCarriageReturn", lineFeedLines, "line 0"},
        {"CarriageReturnWithinTheBound", crInside, crInside.substr(0, 255)},
        {"CarriageReturnBeyondTheBound", crBeyond, "line 0"},
    };
    for (const BoundCase& row : cases) {
        SCOPED_TRACE(row.name);
        LessonRig rig;
        rig.fake.drives['d']["keylrk.dta"] = file(row.content);
        EXPECT_EQ(readLines(rig, 1), std::vector<std::string>{row.expectedLine});
        EXPECT_LE(rig.fake.bytesRead, 2 * (lineEndProbeBytes + 2 * bufferSize));
        closeLessonFile(rig.console, rig.state.lesson);
        EXPECT_EQ(rig.fake.openFileCount(), 0);
    }
    // At the edge of the bound: 257 lines of 255 characters come first, then
    // the carriage return decides, or is a character of a line ended by a
    // line feed.
    struct EdgeCase {
        const char* name;
        std::size_t crAt;
        std::string expectedLine;
    };
    const std::vector<EdgeCase> edges = {
        {"CarriageReturnAtTheLastByteOfTheBound", lineEndProbeBytes - 1, "b\nc\n"},
        {"CarriageReturnAtTheFirstByteBeyond", lineEndProbeBytes, "a\rb"},
    };
    for (const EdgeCase& row : edges) {
        SCOPED_TRACE(row.name);
        LessonRig rig;
        rig.fake.drives['d']["keylrk.dta"] = file(std::string(row.crAt, 'a') + "\rb\nc\n");
        EXPECT_EQ(readLines(rig, 258).back(), row.expectedLine);
    }
}

// A file without carriage returns, longer than one buffer, is looked at on
// and opened again to learn that its lines end at the line feed. The reopen
// at its end keeps that decision while the file is unchanged, with one open;
// a file changed meanwhile, by its data or only by its change time, is looked
// at again, and decided anew.
TEST(LessonLines, LineEndDecisionKeptWhileTheFileIsUnchanged) {
    std::string lineFeedLines;
    std::size_t lineCount = 0;
    while (lineFeedLines.size() < 3 * bufferSize) lineFeedLines += "line " + std::to_string(lineCount++) + "\n";
    const std::string withCr = lineFeedLines + "\r";
    // The same size with a carriage return for the last line feed.
    const std::string sameSizeWithCr = lineFeedLines.substr(0, lineFeedLines.size() - 1) + "\r";
    struct ReopenCase {
        const char* name;
        std::function<void(FakeFile&)> change;
        std::size_t expectedOpens;
        std::string expectedLine;
    };
    const std::vector<ReopenCase> cases = {
        {"Unchanged", [](FakeFile&) {}, 1, "line 0"},
        {"Changed",
         [&](FakeFile& lesson) {
             lesson.content = withCr;
             lesson.modifiedNanos++;
         },
         2, withCr.substr(0, 255)},
        // Rewritten in place, the modification time then put back: only the
        // change time tells.
        {"RewrittenWithItsModificationTimePutBack", [&](FakeFile& lesson) { lesson.content = sameSizeWithCr; }, 2,
         sameSizeWithCr.substr(0, 255)},
        {"OnlyItsChangeTimeMoved", [](FakeFile& lesson) { lesson.changedNanos++; }, 2, "line 0"},
    };
    for (const ReopenCase& row : cases) {
        SCOPED_TRACE(row.name);
        LessonRig rig;
        rig.fake.drives['d']["keylrk.dta"] = file(lineFeedLines);
        std::vector<std::string> lines = readLines(rig, lineCount);
        ASSERT_EQ(lines.back(), "line " + std::to_string(lineCount - 1));
        Devices& devices = rig.fake.devices();
        auto realOpen = devices.files.openFile;
        devices.files.openFile = [&, realOpen](char drive, std::string_view name) {
            row.change(rig.fake.drives['d']["keylrk.dta"]);
            return realOpen(drive, name);
        };
        std::size_t opensBefore = rig.fake.openedPaths.size();
        EXPECT_EQ(nextLessonLine(rig.console, rig.state.lesson), row.expectedLine);
        EXPECT_EQ(rig.fake.openedPaths.size() - opensBefore, row.expectedOpens);
    }
}

TEST(LessonLines, FailureAfterTheSearchIsFatal) {
    struct FatalCase {
        const char* name;
        std::function<void(FakeDevices&)> change;
        std::string expectedMessage;
    };
    const std::vector<FatalCase> cases = {
        {"FileRemoved", [](FakeDevices& fake) { fake.drives['d'].clear(); }, "File not found"},
        {"DriveNotReady", [](FakeDevices& fake) { fake.drives['d']["keylrk.dta"].openError = "Disk not Ready"; },
         "Disk not Ready"},
        {"ReadFails", [](FakeDevices& fake) { fake.drives['d']["keylrk.dta"].readError = "Disk Media Error"; },
         "Disk Media Error"},
        // Reopening a file that no longer holds a line would loop for ever.
        {"NothingLeftToDrill", [](FakeDevices& fake) { fake.drives['d']["keylrk.dta"].content = "\r\n"; },
         "File not found"},
    };
    for (const FatalCase& row : cases) {
        SCOPED_TRACE(row.name);
        LessonRig rig;
        rig.fake.drives['d']["keylrk.dta"] = file("ab\r\n");
        ASSERT_EQ(readLines(rig, 1), std::vector<std::string>{"ab"});
        // Change the file just before the reopen at its end, when it is closed.
        Devices& devices = rig.fake.devices();
        auto realOpen = devices.files.openFile;
        devices.files.openFile = [&, realOpen](char drive, std::string_view name) {
            row.change(rig.fake);
            return realOpen(drive, name);
        };
        try {
            nextLessonLine(rig.console, rig.state.lesson);
            ADD_FAILURE() << "no fatal error";
        } catch (const FatalError& error) {
            EXPECT_EQ(std::string(error.what()), row.expectedMessage);
        }
    }
}

TEST(LessonLines, CloseOnlyWhatIsOpen) {
    LessonRig rig;
    rig.fake.drives['d']["keylrk.dta"] = file("ab\r\n");
    findLessonFiles(rig.console, rig.state.lesson);
    // The quit screen may close before the file was ever opened.
    closeLessonFile(rig.console, rig.state.lesson);
    openLessonFile(rig.console, rig.state.lesson);
    EXPECT_EQ(rig.fake.openFileCount(), 1);
    EXPECT_EQ(nextLessonLine(rig.console, rig.state.lesson), "ab");
    closeLessonFile(rig.console, rig.state.lesson);
    closeLessonFile(rig.console, rig.state.lesson);
    EXPECT_EQ(rig.fake.openFileCount(), 0);
    EXPECT_TRUE(rig.console.openFiles.empty());
}

TEST(ChosenLesson, FileChosenByPathIsDrilledWithoutTheSearch) {
    LessonRig rig;
    rig.fake.drives['a']["keylrk.dta"] = file("from the drive\r\n");
    rig.fake.hostFiles["../notes.txt"] = file("ab\n\n" + std::string(300, 'c') + "\ndd");
    rig.state.lesson.chosenPath = "../notes.txt";
    // A line feed file, with its long line in pieces, read from the top again
    // at its end.
    EXPECT_EQ(readLines(rig, 5),
              (std::vector<std::string>{"ab", std::string(255, 'c'), std::string(45, 'c'), "dd", "ab"}));
    EXPECT_EQ(rig.fake.openedPaths, (std::vector<std::string>{"../notes.txt", "../notes.txt"}));
    EXPECT_FALSE(rig.state.lesson.missing);
    // After the begin prompt a failure is fatal, as for a file found on a drive.
    rig.fake.hostFiles.clear();
    closeLessonFile(rig.console, rig.state.lesson);
    try {
        openLessonFile(rig.console, rig.state.lesson);
        ADD_FAILURE() << "no fatal error";
    } catch (const FatalError& error) {
        EXPECT_EQ(std::string(error.what()), "File not found");
    }
}

TEST(ChosenLesson, SurveyCountsLinesOrSaysWhyNot) {
    struct SurveyCase {
        const char* name;
        FakeFile served;
        std::size_t stopAt;
        std::size_t expectedLines;
        std::string expectedProblem;
    };
    const std::vector<SurveyCase> cases = {
        {"Lines", file("ab\r\n\r\ncd\r\n" + std::string(300, 'e') + "\r\n"), SIZE_MAX, 4, ""},
        {"StopsAtTheFirst", file("ab\r\ncd\r\n"), 1, 1, ""},
        {"CtrlZEndsTheCount",
         file("ab\r\n\x1a"
              "cd\r\n"),
         SIZE_MAX, 1, ""},
        {"Empty", file(""), SIZE_MAX, 0, "No line to drill"},
        {"OnlyLineEnds", file(bytes("\r\n\0\r\n")), 1, 0, "No line to drill"},
        {"CtrlZFirst",
         file("\x1a"
              "ab\r\n"),
         1, 0, "No line to drill"},
        {"DoesNotOpen", file("ab\r\n", "Permission denied"), 1, 0, "Permission denied"},
        {"DoesNotRead", file("ab\r\n", "", "Disk Media Error"), 1, 0, "Disk Media Error"},
    };
    for (const SurveyCase& row : cases) {
        SCOPED_TRACE(row.name);
        LessonRig rig;
        rig.fake.hostFiles["notes.txt"] = row.served;
        LessonFileSurvey survey = surveyLessonFile(rig.console, "notes.txt", row.stopAt);
        EXPECT_EQ(survey.lines, row.expectedLines);
        EXPECT_EQ(survey.problem, row.expectedProblem);
        EXPECT_EQ(rig.fake.openFileCount(), 0);
        EXPECT_TRUE(rig.console.openFiles.empty());
    }
    LessonRig rig;
    EXPECT_EQ(surveyLessonFile(rig.console, "absent.txt").problem, "File not found");
    // A file of Unix text, as long as it may be, is looked at only so far
    // as its line ends and its first line need.
    std::string lineFeedLines;
    for (int i = 0; lineFeedLines.size() < 4 * lineEndProbeBytes; ++i)
        lineFeedLines += "line " + std::to_string(i) + "\n";
    rig.fake.hostFiles["notes.txt"] = file(lineFeedLines);
    EXPECT_EQ(surveyLessonFile(rig.console, "notes.txt", 1).lines, 1u);
    EXPECT_LE(rig.fake.bytesRead, lineEndProbeBytes + 2 * bufferSize);
}

// The history's hash of a lesson: every byte of a file of up to two parts,
// as it has always been, so that the runs of a lesson already recorded keep
// their hash; of a longer file its first and last part and its size, so that
// a lesson of gigabytes is named after reading 1.5 MiB of it.
TEST(LessonHash, EveryByteOfASmallFileTheEndsOfALongOne) {
    constexpr std::size_t part = lessonHashPartBytes;
    auto text = [](std::size_t size) {
        std::string content;
        for (int i = 0; content.size() < size; ++i) content += "line " + std::to_string(i) + "\r\n";
        content.resize(size);
        return content;
    };
    auto endsHash = [&](const std::string& content) {
        std::string size;
        for (int i = 0; i < 8; ++i) size += static_cast<char>(static_cast<std::uint64_t>(content.size()) >> (8 * i));
        return fnv1a64(size, fnv1a64(content.substr(content.size() - part), fnv1a64(content.substr(0, part))));
    };
    struct HashCase {
        const char* name;
        std::string content;
        bool wholeFile;
    };
    const std::vector<HashCase> cases = {
        {"Small", "fff jjj\r\nddd kkk\r\n", true},
        {"TwoPartsExactly", text(2 * part), true},
        {"OneByteMore", text(2 * part + 1), false},
        {"Long", text(6 * part), false},
    };
    for (const HashCase& row : cases) {
        SCOPED_TRACE(row.name);
        LessonRig rig;
        rig.fake.drives['d']["keylrk.dta"] = file(row.content);
        findLessonFiles(rig.console, rig.state.lesson);
        std::uint64_t readBefore = rig.fake.bytesRead;
        EXPECT_EQ(lessonFileHash(rig.console, rig.state.lesson),
                  row.wholeFile ? fnv1a64(row.content) : endsHash(row.content));
        EXPECT_LE(rig.fake.bytesRead - readBefore, 3 * part + bufferSize);
        EXPECT_EQ(rig.fake.openFileCount(), 0);
    }
    // The last part counts: a long file changed only at its end hashes anew.
    std::string changed = text(6 * part);
    LessonRig rig;
    rig.fake.drives['d']["keylrk.dta"] = file(changed);
    findLessonFiles(rig.console, rig.state.lesson);
    std::uint64_t before = lessonFileHash(rig.console, rig.state.lesson);
    rig.fake.drives['d']["keylrk.dta"].content.back() ^= 1;
    EXPECT_NE(lessonFileHash(rig.console, rig.state.lesson), before);
}

TEST(LessonNames, BlanksAfterTheExtensionAreDropped) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"keylrk.dta  ", "keylrk.dta"}, {"keylrk.dta", "keylrk.dta"}, {"a b.c ", "a b.c"}, {"   ", ""}};
    for (const auto& [entry, expected] : cases) {
        SCOPED_TRACE(entry);
        EXPECT_EQ(fileSystemName(entry), expected);
    }
}

}  // namespace
}  // namespace keylark
