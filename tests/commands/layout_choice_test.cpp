// The layout and the settings at the front door, over a temporary history,
// settings file and cache: the settings file's choices reach the drill with
// the command line over them, a layout the system lacks is a usage error
// named by where it was chosen, the US course and report need no keymap
// library, and a generated course is kept once and taken from the cache.
#include "commands/layout_choice.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "fakes/history_fixture.hpp"
#include "fakes/temp_folder.hpp"
#include "fakes/test_world.hpp"

namespace keylark {
namespace {

using fakes::TempFolder;
using fakes::TestWorld;

// A test world over the bundled course with a settings file and a cache of
// its own.
struct LayoutWorld {
    TempFolder folder;
    TestWorld test{(folder.path / "history.sqlite3").string(), std::string(KEYLARK_LESSONS_DIR)};
    LayoutWorld() {
        test.world.settingsPath = (folder.path / "keylark.conf").string();
        const std::string cache = (folder.path / "cache").string();
        const Layouts system = test.world.layouts;
        // The system's keymaps, the cache in the test's folder.
        test.world.layouts.keptCourse = [cache](const std::string& name) -> std::optional<std::string> {
            const std::string path = cache + "/" + name;
            if (std::filesystem::exists(path + "/index.tsv")) return path;
            return std::nullopt;
        };
        test.world.layouts.keepCourse = [this, cache](const std::string& name, const std::vector<CourseFileText>& files,
                                                      std::string&) {
            ++keptCourses;
            std::string path = cache + "/" + name;
            std::filesystem::create_directories(path);
            for (const CourseFileText& file : files) folder.write("cache/" + name + "/" + file.name, file.bytes);
            return path;
        };
    }
    Answer answerFor(const std::vector<std::string>& arguments) {
        return runCommand(parseCommandLine(arguments), test.world);
    }
    int keptCourses = 0;
};

TEST(LayoutChoice, TheSettingsFileReachesTheDrillWithTheCommandLineOverIt) {
    LayoutWorld layouts;
    layouts.folder.write("keylark.conf", "beep = off\npass = 90,5\nlayout = us(dvorak)\n");
    const Answer file = layouts.answerFor({"--lesson=1"});
    ASSERT_TRUE(file.drill) << file.standardError;
    EXPECT_TRUE(file.drill->settings.errorBeepOff);
    EXPECT_EQ(file.drill->passRule, (PassRule{90.0f, 5}));
    EXPECT_EQ(file.drill->layout, "us(dvorak)");
    EXPECT_EQ(file.drill->lesson.name, "home-row-u-h");

    const Answer line = layouts.answerFor({"--lesson=1", "--layout=us", "--pass=97"});
    ASSERT_TRUE(line.drill) << line.standardError;
    EXPECT_EQ(line.drill->layout, "us");
    EXPECT_EQ(line.drill->lesson.name, "home-row-f-j");
    EXPECT_EQ(line.drill->passRule, (PassRule{97.0f, 10}));
    EXPECT_TRUE(line.drill->settings.errorBeepOff);
}

TEST(LayoutChoice, ALayoutTheSystemLacksIsAUsageErrorNamedByWhereItWasChosen) {
    LayoutWorld layouts;
    const std::string path = (layouts.folder.path / "keylark.conf").string();
    layouts.folder.write("keylark.conf", "layout = zz\n");
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string error;
    };
    const std::string missing = "no such keyboard layout on this system; list them with 'keylark --layouts'\n";
    const Case cases[] = {
        {"FromTheFile", {"--list"}, "keylark: " + path + ":1: layout zz: " + missing},
        {"FromTheCommandLine", {"--list", "--layout=zz(yy)"}, "keylark: --layout=zz(yy): " + missing},
        {"ForTheReport", {"--stats"}, "keylark: " + path + ":1: layout zz: " + missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = layouts.answerFor(c.arguments);
        EXPECT_EQ(answer.exitStatus, usageErrorStatus);
        EXPECT_EQ(answer.standardError, c.error);
        EXPECT_FALSE(answer.drill);
    }
    // A plain drill only records the name: nothing is compiled.
    const Answer drill = layouts.answerFor({});
    ASSERT_TRUE(drill.drill) << drill.standardError;
    EXPECT_EQ(drill.drill->layout, "zz");
}

TEST(LayoutChoice, TheUsCourseAndReportNeedNoKeymapLibrary) {
    LayoutWorld layouts;
    fakes::writeHistory(layouts.folder.path / "history.sqlite3", fakes::sampleHistory());
    layouts.test.world.layouts.read = [](const std::string&, bool) {
        return LayoutReading{{}, "", "cannot load libxkbcommon.so.0"};
    };
    const Answer list = layouts.answerFor({"--list"});
    EXPECT_EQ(list.exitStatus, 0) << list.standardError;
    EXPECT_NE(list.standardOutput.find("home-row-f-j"), std::string::npos);
    const Answer stats = layouts.answerFor({"--stats"});
    EXPECT_EQ(stats.exitStatus, 0) << stats.standardError;
    EXPECT_NE(layouts.test.output.find("Keys by miss rate"), std::string::npos) << layouts.test.output;
    const Answer other = layouts.answerFor({"--layout=gb", "--list"});
    EXPECT_EQ(other.exitStatus, usageErrorStatus);
    EXPECT_EQ(other.standardError, "keylark: --layout=gb: cannot load libxkbcommon.so.0\n");
}

TEST(LayoutChoice, AGeneratedCourseIsKeptOnceWithTheCharactersLeftOutSaid) {
    LayoutWorld layouts;
    const Answer first = layouts.answerFor({"--layout=de(nodeadkeys)", "--list"});
    EXPECT_EQ(first.exitStatus, 0) << first.standardError;
    EXPECT_TRUE(first.standardError.starts_with("keylark: de(nodeadkeys): left out 10 characters"))
        << first.standardError;
    EXPECT_EQ(first.standardError.find('\n'), first.standardError.size() - 1);
    const Answer again = layouts.answerFor({"--layout=de(nodeadkeys)", "--list"});
    EXPECT_EQ(again.standardOutput, first.standardOutput);
    EXPECT_EQ(layouts.keptCourses, 1);
}

}  // namespace
}  // namespace keylark
