// Keyboard layouts end to end: the real binary in a pseudo-terminal with
// temporary XDG folders drills the generated Dvorak course, lists the
// Colemak one, keeps the runs of each layout apart, takes the layout from
// the settings file, and maps libxkbcommon only when a layout is asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/number_text.hpp"
#include "e2e/e2e_support.hpp"
#include "e2e/printed_run.hpp"
#include "e2e/pty_harness.hpp"
#include "fakes/temp_folder.hpp"

namespace keylark::e2e {
namespace {

namespace fs = std::filesystem;
using fakes::TempFolder;

std::string fileText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// One learner's folders: the history, the settings and the cache in one
// temporary folder, and a drive a: without a lesson.
struct Learner {
    TempFolder home{"keylark-layout-home"};
    TempFolder drive{"keylark-layout-drive"};
    std::string state() const { return (home.path / "state").string(); }
    fs::path config() const { return home.path / "state/config"; }
    fs::path cache() const { return home.path / "state/cache"; }
    PtyOptions options(const std::vector<std::string>& arguments) const {
        PtyOptions options;
        options.workingDirectory = drive.path.string();
        options.stateHome = state();
        options.arguments = arguments;
        return options;
    }
    PrintedRun printed(const std::vector<std::string>& arguments) const {
        return runWithoutTerminal(KEYLARK_BINARY, arguments,
                                  {"XDG_STATE_HOME=" + state(), "XDG_CONFIG_HOME=" + config().string(),
                                   "XDG_CACHE_HOME=" + cache().string(), "HOME=" + home.path.string()});
    }
    void writeSettings(const std::string& text) const {
        fs::create_directories(config() / "keylark");
        std::ofstream(config() / "keylark/keylark.conf", std::ios::binary) << text;
    }
    // The lines of lesson number (1 up) of the course kept for a layout.
    std::vector<std::string> keptLessonLines(const std::string& layout, int number) const {
        const fs::path folder = cache() / "keylark/courses" / (layout + ".v1");
        std::istringstream index(fileText(folder / "index.tsv"));
        std::vector<std::string> names;
        for (std::string line; std::getline(index, line);)
            if (!line.empty() && line[0] != '#') names.push_back(line.substr(0, line.find('\t')));
        std::vector<std::string> lines;
        if (number < 1 || static_cast<std::size_t>(number) > names.size()) return lines;
        std::istringstream lesson(fileText(folder / names[number - 1]));
        for (std::string line; std::getline(lesson, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) lines.push_back(line);
        }
        return lines;
    }
};

// Types the lines given, each once as the drill shows it on row 14, all of
// them right, and ends through the farewell screen.
void typeThrough(PtyTerminal& terminal, const std::vector<std::string>& lines) {
    ASSERT_TRUE(terminal.waitForText(13, 33, beginText)) << terminal.rowText(13);
    terminal.send("\r");
    int keystrokes = 0;
    for (const std::string& line : lines) {
        ASSERT_TRUE(terminal.waitUntil([&](const PtyTerminal& t) { return trimmed(t.rowText(14)) == line; }))
            << terminal.rowText(14) << "\nexpected: " << line;
        terminal.send(line);
        keystrokes += static_cast<int>(line.size());
        ASSERT_TRUE(terminal.waitForText(22, 11, formatField(countTemplate, static_cast<float>(keystrokes))))
            << terminal.rowText(22);
        terminal.send("\r");
    }
    terminal.send("\x1b");
    ASSERT_TRUE(terminal.waitForText(19, 62, "HIT")) << terminal.rowText(19);
    terminal.send("\r");
    ASSERT_TRUE(terminal.waitForExit());
}

// Whether the process maps a library whose file name holds name.
bool mapsLibrary(pid_t pid, const std::string& name) {
    return fileText("/proc/" + std::to_string(pid) + "/maps").find(name) != std::string::npos;
}

TEST(LayoutEndToEnd, DvorakLessonOneIsItsHomeKeysTypedThroughWithoutErrors) {
    Learner learner;
    const PrintedRun list = learner.printed({"--layout=us(dvorak)", "--list"});
    ASSERT_EQ(list.status, 0) << list.standardError;
    const std::vector<std::string> lines = learner.keptLessonLines("us(dvorak)", 1);
    ASSERT_GE(lines.size(), 40u);
    // Dvorak's home row: a o e u for the left hand, h t n s for the right.
    for (const std::string& line : lines) EXPECT_EQ(line.find_first_not_of("aoeuhtns "), std::string::npos) << line;

    PtyTerminal terminal(KEYLARK_BINARY, learner.options({"--layout=us(dvorak)", "--lesson=1"}));
    typeThrough(terminal, lines);
    EXPECT_EQ(terminal.exitStatus().code, 0);
    EXPECT_EQ(trimmed(terminal.rowText(1, 72, 77)), "100.00");
    EXPECT_EQ(terminal.rowText(2, 1, 16), "Errors         0") << terminal.rowText(2);
}

TEST(LayoutEndToEnd, ColemakListsACourseWhoseFirstLessonAddsTAndN) {
    Learner learner;
    const PrintedRun list = learner.printed({"--layout=us(colemak)", "--list"});
    ASSERT_EQ(list.status, 0) << list.standardError;
    std::istringstream rows(list.standardOutput);
    std::string heading;
    std::string first;
    std::getline(rows, heading);
    std::getline(rows, first);
    EXPECT_NE(first.find("  1  home-row-t-n"), std::string::npos) << list.standardOutput;
    EXPECT_TRUE(first.ends_with("  tn")) << first;
    // The same course, byte for byte, from the cache the next time.
    EXPECT_EQ(learner.printed({"--layout=us(colemak)", "--list"}).standardOutput, list.standardOutput);
}

TEST(LayoutEndToEnd, AnUnknownLayoutIsOneLineAndStatusTwo) {
    Learner learner;
    const PrintedRun run = learner.printed({"--layout=xx(nothing)", "--list"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.standardError,
              "keylark: --layout=xx(nothing): no such keyboard layout on this system; list them with "
              "'keylark --layouts'\n");
    EXPECT_EQ(run.standardOutput, "");
    const PrintedRun layouts = learner.printed({"--layouts"});
    EXPECT_EQ(layouts.status, 0) << layouts.standardError;
    EXPECT_NE(layouts.standardOutput.find("\n  us(dvorak)"), std::string::npos);
    EXPECT_NE(layouts.standardOutput.find("\n  us(colemak)"), std::string::npos);
}

TEST(LayoutEndToEnd, AMoveToColemakStartsItsCourseAndKeepsTheQwertyRecord) {
    Learner learner;
    {
        const std::vector<std::string> qwerty = [] {
            std::istringstream lesson(fileText(fs::path(KEYLARK_SOURCE_DIR) / "lessons/course/01-home-row-f-j.dta"));
            std::vector<std::string> lines;
            for (std::string line; std::getline(lesson, line) && lines.size() < 10;) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (!line.empty()) lines.push_back(line);
            }
            return lines;
        }();
        PtyTerminal terminal(KEYLARK_BINARY, learner.options({"--next"}));
        typeThrough(terminal, qwerty);
    }
    const PrintedRun stats = learner.printed({"--stats"});
    ASSERT_EQ(stats.status, 0) << stats.standardError;
    EXPECT_NE(stats.standardOutput.find("home-row-f-j"), std::string::npos) << stats.standardOutput;

    ASSERT_EQ(learner.printed({"--layout=us(colemak)", "--list"}).status, 0);
    const std::vector<std::string> colemak = learner.keptLessonLines("us(colemak)", 1);
    ASSERT_FALSE(colemak.empty());
    EXPECT_EQ(firstLineShown(learner.options({"--layout=us(colemak)", "--next"})), colemak[0]);

    // Colemak's report holds none of the QWERTY runs; every layout's, both.
    const PrintedRun colemakStats = learner.printed({"--stats", "--layout=us(colemak)"});
    ASSERT_EQ(colemakStats.status, 0) << colemakStats.standardError;
    EXPECT_EQ(colemakStats.standardOutput.find("home-row-f-j"), std::string::npos) << colemakStats.standardOutput;
    const PrintedRun all = learner.printed({"--stats", "--layout=all"});
    EXPECT_NE(all.standardOutput.find("home-row-f-j"), std::string::npos) << all.standardOutput;
    // The QWERTY course still stands where it stood: lesson 1 passed.
    const PrintedRun qwertyList = learner.printed({"--list"});
    EXPECT_NE(qwertyList.standardOutput.find("1 of 26 passed"), std::string::npos) << qwertyList.standardOutput;
}

TEST(LayoutEndToEnd, TheSettingsFileChoosesTheLayoutAndABadLineIsOneMessage) {
    Learner learner;
    learner.writeSettings("# Colemak now\nlayout = us(colemak)\nbeep = yes\n");
    const std::string path = (learner.config() / "keylark/keylark.conf").string();
    const PrintedRun list = learner.printed({"--list"});
    EXPECT_EQ(list.status, 0);
    EXPECT_NE(list.standardOutput.find("  1  home-row-t-n"), std::string::npos) << list.standardOutput;
    EXPECT_EQ(list.standardError, "keylark: " + path + ":3: beep takes on or off, not 'yes'; line ignored\n");

    const PrintedRun settings = learner.printed({"--settings", "--pass=90"});
    EXPECT_EQ(settings.status, 0);
    EXPECT_NE(settings.standardOutput.find("layout = us(colemak)  # " + path + ":2\n"), std::string::npos)
        << settings.standardOutput;
    EXPECT_NE(settings.standardOutput.find("beep = on             # default\n"), std::string::npos)
        << settings.standardOutput;
    EXPECT_NE(settings.standardOutput.find("pass = 90,10          # command line\n"), std::string::npos)
        << settings.standardOutput;

    // The command line wins over the file.
    const PrintedRun qwerty = learner.printed({"--layout=us", "--list"});
    EXPECT_NE(qwerty.standardOutput.find("  1  home-row-f-j"), std::string::npos) << qwerty.standardOutput;
}

TEST(LayoutEndToEnd, APlainDrillNeverMapsTheKeymapLibrary) {
    LessonFolder folder;
    PtyOptions plain;
    plain.workingDirectory = folder.path.string();
    PtyTerminal drill(KEYLARK_BINARY, plain);
    ASSERT_TRUE(drill.waitForText(13, 33, beginText)) << drill.rowText(13);
    EXPECT_FALSE(mapsLibrary(drill.pid(), "libxkbcommon"));
    EXPECT_FALSE(mapsLibrary(drill.pid(), "libxkbregistry"));
    drill.send("\x1b");

    // A layout asked for on the command line loads it, as the check can see.
    PtyOptions dvorak = plain;
    dvorak.arguments = {"--layout=us(dvorak)"};
    PtyTerminal layoutDrill(KEYLARK_BINARY, dvorak);
    ASSERT_TRUE(layoutDrill.waitForText(13, 33, beginText)) << layoutDrill.rowText(13);
    EXPECT_TRUE(mapsLibrary(layoutDrill.pid(), "libxkbcommon"));
    layoutDrill.send("\x1b");
}

}  // namespace
}  // namespace keylark::e2e
