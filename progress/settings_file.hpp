// The settings file and the settings in effect. The file,
// $XDG_CONFIG_HOME/keylark/keylark.conf (else ~/.config/keylark/keylark.conf),
// holds one setting a line:
//
//   # Practise Colemak, quietly, with a stricter goal.
//   layout = us(colemak)
//   beep = off
//   pass = 97,12        # ACCURACY[,LINES], as --pass takes it
//   color = never
//
// Blanks around the name and the value do not matter; a '#' starts a comment
// to the end of the line; blank lines and a carriage return before the line
// feed are allowed; a later line of the same name wins over an earlier one.
// A line that is not a setting, names none of these or gives a value they do
// not take is one message naming the file, the line and the values
// expected, and is ignored; the other lines still count. The command line
// wins over the file, the file over the defaults.
//
// Pure: parsing, merging and the text of keylark --settings. Finding and
// reading the file go through the devices' files (commands/settings_read.hpp).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "progress/learning_path.hpp"
#include "progress/report_text.hpp"

namespace keylark {

// The color of the progress report: from the terminal and NO_COLOR (auto),
// always, or never.
enum class ColorChoice { Auto, Always, Never };

// The settings keylark runs with.
struct Settings {
    std::string layout = "us";  // an xkb layout, with its variant in brackets: "us(dvorak)"
    bool beep = true;  // a tone on a wrong key
    PassRule pass;
    ColorChoice color = ColorChoice::Auto;
    friend bool operator==(const Settings&, const Settings&) = default;
};

// The settings by name, in the order the file documents and --settings
// lists them.
enum class SettingName { Layout, Beep, Pass, Color };
inline constexpr std::size_t settingCount = 4;

struct SettingRow {
    SettingName setting;
    std::string_view name;  // as the file writes it
    std::string_view values;  // what it takes, as the messages say it
    std::string_view meaning;
};

// clang-format off
inline constexpr std::array<SettingRow, settingCount> settingRows = {{
    {SettingName::Layout, "layout", "an xkb layout such as us, gb or us(dvorak)", "the keyboard layout and its course"},
    {SettingName::Beep,   "beep",   "on or off",                                  "a tone on a wrong key"},
    {SettingName::Pass,   "pass",   "ACCURACY[,LINES] such as 95 or 90,5",        "what passes a lesson of the course"},
    {SettingName::Color, "color",  "auto, always or never",                      "color in the progress report"},
}};
// clang-format on

// Settings given in one place, the file or the command line: each of them,
// or none when that place leaves it to the next.
struct SettingChoices {
    std::optional<std::string> layout;
    std::optional<bool> beep;
    std::optional<PassRule> pass;
    std::optional<ColorChoice> color;
};

// What was found where the settings file lives.
enum class SettingsFileState {
    NoPlace,  // no home folder to look in
    Missing,  // no file there: nothing to say
    Read,
    Unreadable,  // reason says why
};

struct SettingsFile {
    std::string path;  // as messages and --settings show it
    SettingsFileState state = SettingsFileState::Missing;
    std::string reason;  // for Unreadable
    SettingChoices choices;
    std::array<int, settingCount> lines{};  // the line each choice came from, 1 up; 0 for none
    // One line each for standard error, with its line end:
    // "keylark: PATH:4: beep takes on or off, not 'yes'; line ignored\n".
    std::vector<std::string> messages;
};

// Reads the text of the settings file at path.
SettingsFile parseSettingsFile(std::string_view path, std::string_view text);
// A settings file that could not be read: no choices, and one message,
// "keylark: PATH: cannot read the settings (REASON); the defaults hold\n".
SettingsFile unreadableSettingsFile(std::string_view path, std::string_view reason);

// Whether a value is the shape of an xkb layout name: lower-case letters,
// digits, '_' and '-', and a variant of those (in any case) in brackets.
bool isLayoutName(std::string_view value);

// The settings in effect, and where each came from: "default",
// "PATH:LINE" or "command line", by SettingName.
struct SettingsInEffect {
    Settings settings;
    std::array<std::string, settingCount> sources;
};
SettingsInEffect settingsInEffect(const SettingsFile& file, const SettingChoices& commandLine);

// A setting's value as the file writes it: "us(dvorak)", "off", "95,10",
// "auto".
std::string settingValueText(const Settings& settings, SettingName setting);

// The text of keylark --settings, ending with a line end: where the file is
// and what became of it, then each setting as a line of the file would
// write it, with where it came from as a comment, so that the text is a
// settings file of its own. Names from outside are shown printable in the
// style (in ASCII unless the style is UTF-8).
std::string settingsText(const SettingsInEffect& effect, const SettingsFile& file, const ReportStyle& style);

}  // namespace keylark
