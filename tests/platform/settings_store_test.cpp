// The settings file on disk: found by XDG_CONFIG_HOME or under HOME, read
// when it is there, nothing said when it is not, and one message when it
// cannot be read, a FIFO included (never waited on).
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "fakes/scoped_environment.hpp"
#include "fakes/temp_folder.hpp"
#include "platform/settings_store.hpp"

namespace keylark {
namespace {

namespace fs = std::filesystem;
using fakes::ScopedEnvironment;
using fakes::TempFolder;

TEST(SettingsStore, TheFileIsFoundByTheXdgRule) {
    TempFolder home("keylark-settings-home");
    const std::string homePath = home.path.string();
    {
        // The inner braces end this environment before the next one is set up. Without
        // XDG_CONFIG_HOME the path goes through .config under HOME.
        ScopedEnvironment environment({{"HOME", homePath.c_str()}, {"XDG_CONFIG_HOME", nullptr}});
        EXPECT_EQ(settingsPath(), homePath + "/.config/keylark/keylark.conf");
    }
    // XDG_CONFIG_HOME takes the place of HOME and .config together, so no .config appears in the
    // path. The folder need not exist, as only its name is asked for.
    ScopedEnvironment environment({{"HOME", homePath.c_str()}, {"XDG_CONFIG_HOME", "/etc/xdg-ann"}});
    EXPECT_EQ(settingsPath(), "/etc/xdg-ann/keylark/keylark.conf");
}

TEST(SettingsStore, ReadsTheFileOfTheConfigFolder) {
    TempFolder config("keylark-settings-config");
    fs::create_directories(config.path / "keylark");
    config.write("keylark/keylark.conf", "beep = off\nwhat = ever\n");
    const std::string configPath = config.path.string();
    ScopedEnvironment environment({{"XDG_CONFIG_HOME", configPath.c_str()}});
    const SettingsFile file = readSettingsFile();
    EXPECT_EQ(file.state, SettingsFileState::Read);
    EXPECT_EQ(file.choices.beep, false);
    EXPECT_EQ(file.messages,
              std::vector<std::string>{"keylark: " + configPath +
                                       "/keylark/keylark.conf:2: unknown setting 'what': expected "
                                       "layout, beep, pass or color; line ignored"});
}

TEST(SettingsStore, MissingSaysNothingAndUnreadableSaysWhy) {
    TempFolder folder("keylark-settings");
    fs::create_directory(folder.path / "folder.conf");
    // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang the test.
    ASSERT_EQ(::mkfifo((folder.path / "fifo.conf").c_str(), 0600), 0);
    // The two files lie on either side of the limit: one byte over it is refused, exactly at it is
    // read. Both are one long comment line, so reading gives no message and no choice.
    folder.write("big.conf", std::string(largestSettingsFile + 1, '#'));
    folder.write("edge.conf", std::string(largestSettingsFile, '#'));
    struct Case {
        const char* name;
        std::string file;
        SettingsFileState state;
        std::string reason;
    } cases[] = {
        {"Missing", "missing.conf", SettingsFileState::Missing, ""},
        {"MissingFolder", "no/such/folder.conf", SettingsFileState::Missing, ""},
        {"Folder", "folder.conf", SettingsFileState::Unreadable, "not a regular file"},
        {"Fifo", "fifo.conf", SettingsFileState::Unreadable, "not a regular file"},
        {"TooLarge", "big.conf", SettingsFileState::Unreadable, "larger than 64 KiB"},
        {"LargestRead", "edge.conf", SettingsFileState::Read, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (folder.path / c.file).string();
        const SettingsFile file = readSettingsFile(path);
        EXPECT_EQ(file.state, c.state);
        EXPECT_EQ(file.reason, c.reason);
        // Only an unreadable file has a message; a missing one is as quiet as one that was read.
        EXPECT_EQ(file.messages.size(), c.state == SettingsFileState::Unreadable ? 1u : 0u);
        // No row makes a choice, so the default settings hold in all of them.
        EXPECT_EQ(settingsInEffect(file, {}).settings, Settings{});
    }
}

}  // namespace
}  // namespace keylark
