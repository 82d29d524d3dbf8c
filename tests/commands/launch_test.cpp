// The command line as the program acts on it: what is printed, the exit
// status, and the drill that runs, over the fake devices.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "commands/launch.hpp"
#include "drill/driver.hpp"
#include "fakes/fake_devices.hpp"

namespace keylark {
namespace {

using fakes::FakeDevices;
using fakes::rowAttributes;
using fakes::rowText;

// Ends in a slash so that file names can be appended. It must stay the folder given in plan
// followed by /course/, or the served files would not be found.
const std::string courseFolder = "/usr/share/keylark/course/";

// Files a launch may be asked about, and a course of three lessons beside
// the bundled lesson.
void serveFiles(FakeDevices& fake) {
    fake.hostFiles["notes.txt"].content = "my own line\r\n";
    // Two line ends and no text: the file can be read, but it holds no line to drill.
    fake.hostFiles["empty.txt"].content = "\r\n\r\n";
    // The second text makes opening fail and the third, in the next entry, makes reading fail
    // after the file has opened. The two failures end in different places of the launch, so both
    // are served.
    fake.hostFiles["locked.txt"] = {"x\r\n", "Permission denied", ""};
    fake.hostFiles["bad.txt"] = {"x\r\n", "", "Disk Media Error"};
    fake.hostFiles[courseFolder + "index.tsv"].content =
        "# a course for the tests\r\n01-home-row-f-j.dta\tfj\r\n02-home-row-d-k.dta\t\r\n03-top-row-r-u.dta\tru\r\n";
    // The blank line in the middle is not drilled: the listing gives this lesson 2 lines.
    fake.hostFiles[courseFolder + "01-home-row-f-j.dta"].content = "fff jjj\r\n\r\nfj jf\r\n";
    fake.hostFiles[courseFolder + "02-home-row-d-k.dta"].content = "ddd kkk\r\n";
    // Two lines of text that count as 3 in the listing, because the line of 300 characters is too
    // long for one and is drilled as two.
    fake.hostFiles[courseFolder + "03-top-row-r-u.dta"].content = "rrr uuu\r\n" + std::string(300, 'r') + "\r\n";
}

// Stops at the plan, so a test can look at what would be drilled without running it. The folder is
// the bundled one; the launch finds the course inside it.
Answer plan(FakeDevices& fake, const std::vector<std::string>& arguments) {
    return planLaunch(parseCommandLine(arguments), fake.devices(), "/usr/share/keylark");
}

TEST(Launch, PrintsAndEnds) {
    struct PrintCase {
        const char* name;
        std::vector<std::string> arguments;
        std::string standardOutput;
        std::string standardError;
        int exitStatus;
        std::string removed = "";  // a file taken away first
    };
    // The listing, with the lines lesson 3 drills.
    auto listing = [](const char* thirdLines) {
        // The line count is the one part that changes, from 3 to 0 when the lesson's file is
        // missing. It has to be a single digit to fit the fixed blanks before it.
        return std::string(
                   " No  Lesson        Lines  Keys it adds\n"
                   "  1  home-row-f-j      2  fj\n"
                   "  2  home-row-d-k      1  review\n"
                   "  3  top-row-r-u       ") +
            thirdLines + "  ru\n\nDrill one with 'keylark --lesson=N', N its number or the start of its name.\n";
    };
    const std::string seeList = "See the lessons with 'keylark --list'.\n";
    // The status tells the kinds of failure apart: 2 when the command line asks for something that
    // does not exist, such as lesson 4 of 3, and 1 when a file is missing, cannot be read or has
    // no line. A listing with one lesson missing is still printed in full but ends with 1. Control
    // characters are shown in shell quoting, ESC as octal 033, so a name cannot act on the user's
    // terminal.
    const std::vector<PrintCase> cases = {
        {"List", {"--list"}, listing("3"), "", 0},
        {"ListWithALessonMissing",
         {"--list"},
         listing("0"),
         "keylark: " + courseFolder + "03-top-row-r-u.dta: File not found\n",
         1,
         courseFolder + "03-top-row-r-u.dta"},
        {"ListWithoutTheCourse",
         {"--list"},
         "",
         "keylark: " + courseFolder + "index.tsv: File not found\n",
         1,
         courseFolder + "index.tsv"},
        {"LessonOutOfRange",
         {"--lesson=4"},
         "",
         "keylark: --lesson=4: there is no lesson 4; the course has lessons 1 to 3\n" + seeList,
         2},
        {"LessonAmbiguous",
         {"-l", "home"},
         "",
         "keylark: --lesson=home: 'home' begins the names of 2 lessons: home-row-f-j, home-row-d-k\n" + seeList,
         2},
        {"LessonUnknownName",
         {"-l", "bottom"},
         "",
         "keylark: --lesson=bottom: no lesson name begins with 'bottom'\n" + seeList,
         2},
        {"LessonNameWithControls",
         {"-l", "\x1b[2J"},
         "",
         "keylark: --lesson=''$'\\033''[2J': no lesson name begins with ''$'\\033''[2J'\n" + seeList,
         2},
        {"LessonFileMissing",
         {"-l", "2"},
         "",
         "keylark: " + courseFolder + "02-home-row-d-k.dta: File not found\n",
         1,
         courseFolder + "02-home-row-d-k.dta"},
        {"Help", {"--help"}, usageText(), "", 0},
        {"Version", {"-V"}, "keylark " KEYLARK_VERSION "\n", "", 0},
        {"UnknownOption", {"-x", "notes.txt"}, "", "keylark: unknown option '-x'\nTry 'keylark --help'.\n", 2},
        {"StrayArgument",
         {"notes.txt", "more.txt"},
         "",
         "keylark: unexpected argument 'more.txt'\nTry 'keylark --help'.\n",
         2},
        {"FileMissing", {"absent.txt"}, "", "keylark: absent.txt: File not found\n", 1},
        {"FileWithoutALine", {"empty.txt"}, "", "keylark: empty.txt: No line to drill\n", 1},
        {"FileNameWithControls", {"x\x1b]0;pwned\a"}, "", "keylark: 'x'$'\\033'']0;pwned'$'\\a': File not found\n", 1},
        {"FileNameWithABlank", {"my notes.txt"}, "", "keylark: 'my notes.txt': File not found\n", 1},
        {"FileDoesNotOpen", {"--no-beep", "locked.txt"}, "", "keylark: locked.txt: Permission denied\n", 1},
        {"FileDoesNotRead", {"bad.txt"}, "", "keylark: bad.txt: Disk Media Error\n", 1},
    };
    for (const PrintCase& row : cases) {
        SCOPED_TRACE(row.name);
        FakeDevices fake;
        serveFiles(fake);
        // Taken away after the full set is in place, so a case differs from the others by this one
        // file.
        fake.hostFiles.erase(row.removed);
        Answer launch = plan(fake, row.arguments);
        EXPECT_EQ(launch.standardOutput, row.standardOutput);
        EXPECT_EQ(launch.standardError, row.standardError);
        EXPECT_EQ(launch.exitStatus, row.exitStatus);
        // Printing and drilling exclude each other here: a launch that has printed its answer must
        // not start a drill as well.
        EXPECT_FALSE(launch.drill);
        // Must hold on the failing paths too, such as bad.txt, which opens and then gives an error
        // while it is read.
        EXPECT_EQ(fake.openFileCount(), 0);
        // Nothing reaches the terminal.
        EXPECT_EQ(fake.terminal.flushes, 0);
        EXPECT_EQ(fake.terminal.runsDrawn, 0u);
    }
}

TEST(Launch, DrillsWhatWasChosen) {
    struct DrillCase {
        const char* name;
        std::vector<std::string> arguments;
        std::optional<std::string> lessonPath;
        bool errorBeepOff;
        // The paths in the order they are opened, repeats included.
        std::vector<std::string> opened;
        // How the history names the lesson, and whether the run goes there.
        LessonIdentity lesson = {};
        bool recordsRun = true;
    };
    const LessonIdentity notes{LessonKind::File, std::nullopt, "notes.txt"};
    // A lesson of the course is drilled once the index and every lesson's
    // lines are read, for the course position the run is judged against.
    const auto courseOpened = [](const std::string& lesson) {
        // The chosen lesson appears twice, once when the lines of the course are counted and once
        // when it is checked for the drill. For lesson 2 that makes five openings, with its file
        // third and last.
        return std::vector<std::string>{courseFolder + "index.tsv", courseFolder + "01-home-row-f-j.dta",
                                        courseFolder + "02-home-row-d-k.dta", courseFolder + "03-top-row-r-u.dta",
                                        courseFolder + lesson};
    };
    // The choice may be written in several ways: "02" finds lesson 2, and "TOP" finds the one name
    // that begins with "top". Words after -- are file names. With --no-record just recordsRun
    // changes; the course is still read, and the lesson keeps its identity.
    const std::vector<DrillCase> cases = {
        // No arguments: the drive search, left to the drill; nothing opened.
        {"Nothing", {}, std::nullopt, false, {}},
        {"File", {"notes.txt"}, "notes.txt", false, {"notes.txt"}, notes},
        {"NoBeep", {"--no-beep"}, std::nullopt, true, {}},
        {"FileAfterDoubleDash", {"--no-beep", "--", "notes.txt"}, "notes.txt", true, {"notes.txt"}, notes},
        {"CourseLessonByNumber",
         {"-l", "02"},
         courseFolder + "02-home-row-d-k.dta",
         false,
         courseOpened("02-home-row-d-k.dta"),
         {LessonKind::Course, 2, "home-row-d-k"}},
        {"CourseLessonByName",
         {"--no-beep", "--lesson=TOP"},
         courseFolder + "03-top-row-r-u.dta",
         true,
         courseOpened("03-top-row-r-u.dta"),
         {LessonKind::Course, 3, "top-row-r-u"}},
        {"NoRecord", {"--no-record"}, std::nullopt, false, {}, {}, false},
        {"CourseLessonNoRecord",
         {"--no-record", "-l", "2"},
         courseFolder + "02-home-row-d-k.dta",
         false,
         courseOpened("02-home-row-d-k.dta"),
         {LessonKind::Course, 2, "home-row-d-k"},
         false},
    };
    for (const DrillCase& row : cases) {
        SCOPED_TRACE(row.name);
        FakeDevices fake;
        serveFiles(fake);
        Answer launch = plan(fake, row.arguments);
        // The checks below read through launch.drill, so the test has to stop here without one.
        ASSERT_TRUE(launch.drill);
        // A launch that drills prints nothing; the two outputs are joined so that one check covers
        // both.
        EXPECT_EQ(launch.standardOutput + launch.standardError, "");
        EXPECT_EQ(launch.drill->lessonPath, row.lessonPath);
        EXPECT_EQ(launch.drill->settings.errorBeepOff, row.errorBeepOff);
        EXPECT_EQ(launch.drill->lesson.kind, row.lesson.kind);
        EXPECT_EQ(launch.drill->lesson.number, row.lesson.number);
        EXPECT_EQ(launch.drill->lesson.name, row.lesson.name);
        EXPECT_EQ(launch.drill->recordsRun, row.recordsRun);
        // Compared as a list, so one more opening or another order fails the test, even if the
        // right lesson is drilled.
        EXPECT_EQ(fake.openedPaths, row.opened);
        // The launch reads the files to check them and closes them again; the drill opens its
        // lesson anew by path.
        EXPECT_EQ(fake.openFileCount(), 0);
    }
}

// The weak-key lesson reaches the launch as a file just written for it,
// beside a command line that names no file; the history names the run for
// what it drills, not for the file.
TEST(Launch, WeakKeyLessonIsDrilledAsAFileAndNamedForWhatItDrills) {
    FakeDevices fake;
    serveFiles(fake);
    // The line goes to planLaunch directly, since the helper plan has no place for a made lesson.
    const CommandLine line = parseCommandLine(std::vector<std::string>{"--weak", "--no-beep"});
    ASSERT_TRUE(line.ok()) << line.error;
    // Any served file will do as the written lesson. Its name differs from the lesson's, so the
    // checks below can tell which of the two the plan uses where.
    const MadeLesson made{"notes.txt", {LessonKind::Weak, std::nullopt, "weak keys"}};
    Answer launch = planLaunch(line, fake.devices(), "/usr/share/keylark", made);
    ASSERT_TRUE(launch.drill);
    EXPECT_EQ(launch.drill->lessonPath, "notes.txt");
    // The options of the command line still apply when the lesson itself comes from elsewhere.
    EXPECT_TRUE(launch.drill->settings.errorBeepOff);
    EXPECT_EQ(launch.drill->lesson.kind, LessonKind::Weak);
    // A made lesson has no place in the course and so no number.
    EXPECT_EQ(launch.drill->lesson.number, std::nullopt);
    EXPECT_EQ(launch.drill->lesson.name, "weak keys");
    EXPECT_TRUE(launch.drill->recordsRun);
}

// The plan run as main runs it: the file's first line after the begin
// prompt; with --no-beep a wrong key is silent but still blinks.
TEST(Launch, RunsTheChosenFileWithItsSettings) {
    FakeDevices fake;
    serveFiles(fake);
    // A lesson the drive search could find. If the chosen path were lost on the way to the drill,
    // this text would be drilled and the checks on the row and on the opened paths would fail.
    fake.drives['a']["keylrk.dta"].content = "from the drive\r\n";
    Answer launch = plan(fake, {"--no-beep", "notes.txt"});
    ASSERT_TRUE(launch.drill);
    // The Return answers the begin prompt; m is right for "my own line" and x is wrong where y is
    // due.
    fake.type("\rmx");
    fakes::FakeTerminal typed;
    int arrived = 0;
    // Set before the run starts, because the keys typed so far are still waiting. The fourth key
    // to arrive is the Escape, so the copy shows the screen after Return, m and x have been
    // handled and before the drill is left.
    fake.onArrive = [&](const std::string&) {
        if (++arrived == 4) typed = fake.terminal;
    };
    // These keys end the drill. Without them the run would have no more input after x.
    fake.type("\x1b\r");
    EXPECT_EQ(runKeylark(fake.devices(), launch.drill->settings, launch.drill->lessonPath), 0);
    EXPECT_EQ(rowText(typed, 14, 36, 46), "my own line");
    // The wrong x stays on the screen as typed, with the cursor mark after it in column 38.
    EXPECT_EQ(rowText(typed, 16, 36, 38), "mx_");
    // Column 37 is the x alone; F0 is the blinking look of a wrong key.
    EXPECT_EQ(rowAttributes(typed, 16, 37, 37), "F0");
    // Tones and bells are two ways to make a sound, and --no-beep has to silence both.
    EXPECT_TRUE(fake.tones.empty());
    EXPECT_EQ(fake.terminal.bells, 0);
    for (const std::string& path : fake.openedPaths) EXPECT_EQ(path, "notes.txt");
}

}  // namespace
}  // namespace keylark
