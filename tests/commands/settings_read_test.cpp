// The settings file read from disk: its place under the config folder, read
// when it is there, nothing said when nothing is, and one message when it
// cannot be read; a FIFO at its place is never waited on.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "commands/settings_read.hpp"
#include "fakes/fake_devices.hpp"
#include "fakes/temp_folder.hpp"
#include "platform/disk_files.hpp"

namespace keylark {
namespace {

namespace fs = std::filesystem;
using fakes::TempFolder;

TEST(SettingsRead, ThePlaceUnderTheConfigFolder) {
    EXPECT_EQ(settingsPathIn("/home/ann/.config"), "/home/ann/.config/keylark/keylark.conf");
    // Without a config folder there is no path at all, rather than a path relative to the current
    // folder.
    EXPECT_EQ(settingsPathIn(std::nullopt), std::nullopt);
}

TEST(SettingsRead, ReadsWhatIsThereAndSaysWhyNot) {
    TempFolder folder("keylark-settings");
    folder.write("keylark.conf", "beep = off\nwhat = ever\n");
    fs::create_directory(folder.path / "folder.conf");
    // Opening a FIFO to read normally blocks until something opens it to write, and nothing here
    // does, so a reader that opened it that way would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((folder.path / "fifo.conf").c_str(), 0600), 0);
    // The two sizes sit on either side of the limit: 65537 bytes are refused and 65536 are read. A
    // line made of # signs alone brings no message, so the Largest case can expect none.
    folder.write("big.conf", std::string(largestSettingsFile + 1, '#'));
    folder.write("largest.conf", std::string(largestSettingsFile, '#'));
    struct Case {
        const char* name;
        std::string file;
        SettingsFileState state;
        std::vector<std::string> messages;  // after "keylark: PATH"
    } cases[] = {
        {"Read",
         "keylark.conf",
         SettingsFileState::Read,
         {":2: unknown setting 'what': expected layout, beep, pass or color; line ignored\n"}},
        {"Missing", "missing.conf", SettingsFileState::Missing, {}},
        {"MissingFolder", "no/such/keylark.conf", SettingsFileState::Missing, {}},
        {"Folder",
         "folder.conf",
         SettingsFileState::Unreadable,
         {": cannot read the settings (Not a regular file); the defaults hold\n"}},
        {"Fifo",
         "fifo.conf",
         SettingsFileState::Unreadable,
         {": cannot read the settings (Not a regular file); the defaults hold\n"}},
        {"TooLarge",
         "big.conf",
         SettingsFileState::Unreadable,
         {": cannot read the settings (larger than 65536 bytes); the defaults hold\n"}},
        {"Largest", "largest.conf", SettingsFileState::Read, {}},
    };
    // These devices serve files and refuse the other parts, so reading the settings must work
    // before a terminal is open.
    Devices files = filesOnlyDevices(diskFiles());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (folder.path / c.file).string();
        const SettingsFile file = readSettingsFile(files, path);
        EXPECT_EQ(file.state, c.state);
        // The path is reported in every state that has one, even when the file is missing or
        // unreadable.
        EXPECT_EQ(file.path, path);
        std::vector<std::string> messages;
        for (const std::string& message : c.messages) messages.push_back("keylark: " + path + message);
        EXPECT_EQ(file.messages, messages);
    }
    // Having no place to look is a state of its own, distinct from a known place with no file.
    EXPECT_EQ(readSettingsFile(files, std::nullopt).state, SettingsFileState::NoPlace);
}

TEST(SettingsRead, AFileThatDoesNotOpenOrReadIsOneMessage) {
    fakes::FakeDevices fake;
    // Both files hold a valid beep line, so a choice taken from a file that failed would show in
    // the checks below.
    fake.hostFiles["/c/denied.conf"] = {"beep = off\n", "Permission denied", ""};
    fake.hostFiles["/c/broken.conf"] = {"beep = off\n", "", "Disk Media Error"};
    for (const char* path : {"/c/denied.conf", "/c/broken.conf"}) {
        SCOPED_TRACE(path);
        const SettingsFile file = readSettingsFile(fake.devices(), path);
        EXPECT_EQ(file.state, SettingsFileState::Unreadable);
        ASSERT_EQ(file.messages.size(), 1u);
        EXPECT_EQ(file.choices.beep, std::nullopt);
        // With no choices from the file and none given beside it, the settings in effect are the
        // defaults.
        EXPECT_EQ(settingsInEffect(file, {}).settings, Settings{});
    }
    EXPECT_EQ(readSettingsFile(fake.devices(), "/c/denied.conf").messages[0],
              "keylark: /c/denied.conf: cannot read the settings (Permission denied); the defaults hold\n");
    // Counted after all three reads, so a file that opened and then failed to read must have been
    // closed too.
    EXPECT_EQ(fake.openFileCount(), 0);
}

}  // namespace
}  // namespace keylark
