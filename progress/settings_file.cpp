/*
 * Parses the settings file's text into optional choices, merges them with the command line's and
 * the defaults, and writes the outcome as text. parseSettingsFile cuts the text into lines,
 * readLine finds the setting by its name and takeValue checks the value. A fault travels back up
 * as a phrase, empty for none, and becomes a message there. settingsInEffect does the merging and
 * notes each source, which settingsText then prints beside the value.
 */
#include "progress/settings_file.hpp"

#include <algorithm>

#include "console/problem_line.hpp"

namespace keylark {
namespace {

constexpr std::string_view blanks = " \t";

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(blanks);
    // Text of nothing but blanks ends here, before npos can enter the arithmetic below.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The enum's value is the index, so settingRows must keep the order of SettingName; the arrays
// lines and sources are indexed the same way.
const SettingRow& rowOf(SettingName setting) { return settingRows[static_cast<std::size_t>(setting)]; }

std::string namesText() {
    std::string text;
    // The last name is joined with " or " and the others with commas: "layout, beep, pass or
    // color".
    for (std::size_t i = 0; i < settingCount; ++i)
        text += std::string(i == 0 ? "" : i + 1 == settingCount ? " or " : ", ") + std::string(settingRows[i].name);
    return text;
}

// Takes one setting's value into the choices; the fault as a phrase after
// the setting's name, or empty.
std::string takeValue(SettingChoices& choices, SettingName setting, std::string_view value) {
    // Built before the switch because three of the cases return it; pass returns the more exact
    // error of its own parser instead. Every case checks before it assigns, so a refused value
    // leaves the choice of an earlier line standing.
    std::string expected = "takes " + std::string(rowOf(setting).values) + ", not " + quotedValue(value);
    switch (setting) {
    case SettingName::Layout:
        if (!isLayoutName(value)) return expected;
        choices.layout = std::string(value);
        return "";
    case SettingName::Beep:
        if (value != "on" && value != "off") return expected;
        choices.beep = value == "on";
        return "";
    case SettingName::Pass: {
        const PassRuleParse parse = parsePassRule(value);
        if (!parse.ok()) return parse.error;
        choices.pass = parse.rule;
        return "";
    }
    case SettingName::Color:
        if (value == "auto")
            choices.color = ColorChoice::Auto;
        else if (value == "always")
            choices.color = ColorChoice::Always;
        else if (value == "never")
            choices.color = ColorChoice::Never;
        else
            return expected;
        return "";
    }
    return expected;
}

// The fault of one line of the file, or empty when it was taken.
std::string readLine(SettingsFile& file, std::string_view line, int number) {
    // The first '=' divides the line; any further one belongs to the value.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return "not a setting: expected name = value, the name " + namesText();
    const std::string_view name = trimmed(line.substr(0, equals));
    const std::string_view value = trimmed(line.substr(equals + 1));
    const auto row = std::find_if(settingRows.begin(), settingRows.end(),
                                  [&](const SettingRow& each) { return each.name == name; });
    if (row == settingRows.end()) return "unknown setting " + quotedValue(name) + ": expected " + namesText();
    std::string problem = takeValue(file.choices, row->setting, value);
    if (!problem.empty()) return std::string(row->name) + " " + problem;
    // Noted only once the value is taken, so the number always belongs to the line whose choice
    // holds, even when a later line of the same name was refused.
    file.lines[static_cast<std::size_t>(row->setting)] = number;
    return "";
}

bool isNameCharacter(char c, bool upperCase) {
    return (c >= 'a' && c <= 'z') || (upperCase && c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
        c == '-';
}

bool allOf(std::string_view text, bool upperCase) {
    // Empty text fails, which is what refuses "(dvorak)" and "us()".
    return !text.empty() &&
        std::all_of(text.begin(), text.end(), [&](char c) { return isNameCharacter(c, upperCase); });
}

std::string colorText(ColorChoice color) {
    switch (color) {
    case ColorChoice::Auto: return "auto";
    case ColorChoice::Always: return "always";
    case ColorChoice::Never: return "never";
    }
    return "auto";
}

std::string fileLine(const SettingsFile& file, const ReportStyle& style) {
    // Answered first, as there is no path to show in this state.
    if (file.state == SettingsFileState::NoPlace) return "# No settings file: no home folder to look in.\n";
    const std::string path = printableName(file.path, style);
    switch (file.state) {
    case SettingsFileState::Missing: return "# The settings file " + path + " is not there.\n";
    case SettingsFileState::Unreadable:
        return "# The settings file " + path + " cannot be read (" + printableName(file.reason, style) + ").\n";
    // Only Read is left for this branch, NoPlace having returned above.
    default: return "# The settings file: " + path + "\n";
    }
}

}  // namespace

bool isLayoutName(std::string_view value) {
    const std::size_t open = value.find('(');
    if (open == std::string_view::npos) return allOf(value, false);
    // The check for ')' must come first: it guarantees a character after the '(', so the length
    // below cannot wrap under zero. For "us(dvorak)" open is 2 and the size 10, so 6 characters
    // from place 3 are checked. A second pair of brackets fails, as a bracket is not a name
    // character.
    return value.back() == ')' && allOf(value.substr(0, open), false) &&
        allOf(value.substr(open + 1, value.size() - open - 2), true);
}

SettingsFile parseSettingsFile(std::string_view path, std::string_view text) {
    SettingsFile file;
    file.path = std::string(path);
    file.state = SettingsFileState::Read;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a line feed takes all the text and ends the loop; a line feed at the
        // very end adds no further line.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Counted before blank and comment lines are skipped, so the number is the line's true
        // place in the file.
        ++number;
        // A carriage return is not among the blanks, so trimming would leave it on the value and
        // "off" would be refused.
        if (line.ends_with('\r')) line.remove_suffix(1);
        // Cutting at '#' before trimming leaves a line of comment alone empty, to be skipped
        // below. It also means that no value can hold a '#'.
        line = trimmed(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        if (std::string problem = readLine(file, line, number); !problem.empty())
            file.messages.push_back(problemLine(printableName(path, ReportStyle{}) + ":" + std::to_string(number),
                                                problem + "; line ignored"));
    }
    return file;
}

SettingsFile unreadableSettingsFile(std::string_view path, std::string_view reason) {
    SettingsFile file;
    file.path = std::string(path);
    file.state = SettingsFileState::Unreadable;
    // Kept as given; fileLine makes it printable in the style of the report, while the message
    // below uses the default style.
    file.reason = std::string(reason);
    file.messages.push_back(
        problemLine(printableName(path, ReportStyle{}),
                    "cannot read the settings (" + printableName(reason, ReportStyle{}) + "); the defaults hold"));
    return file;
}

SettingsInEffect settingsInEffect(const SettingsFile& file, const SettingChoices& commandLine) {
    SettingsInEffect effect;
    // Every source starts as "default", matching the initial values of Settings; choose overwrites
    // both together.
    effect.sources.fill("default");
    // Each setting from the first place that gives it: the command line,
    // then the file.
    const auto choose = [&](SettingName setting, const auto& fromCommandLine, const auto& fromFile, auto& value) {
        const auto at = static_cast<std::size_t>(setting);
        // This asks whether the optional holds a value, not what the value is, so a beep turned
        // off on the command line still wins over the file.
        if (fromCommandLine) {
            value = *fromCommandLine;
            effect.sources[at] = "command line";
        } else if (fromFile) {
            value = *fromFile;
            // Relies on readLine having noted the line along with the choice.
            effect.sources[at] = file.path + ":" + std::to_string(file.lines[at]);
        }
    };
    choose(SettingName::Layout, commandLine.layout, file.choices.layout, effect.settings.layout);
    choose(SettingName::Beep, commandLine.beep, file.choices.beep, effect.settings.beep);
    choose(SettingName::Pass, commandLine.pass, file.choices.pass, effect.settings.pass);
    choose(SettingName::Color, commandLine.color, file.choices.color, effect.settings.color);
    return effect;
}

std::string settingValueText(const Settings& settings, SettingName setting) {
    switch (setting) {
    case SettingName::Layout: return settings.layout;
    case SettingName::Beep: return settings.beep ? "on" : "off";
    case SettingName::Pass: return passRuleText(settings.pass);
    case SettingName::Color: return colorText(settings.color);
    }
    return "";
}

std::string settingsText(const SettingsInEffect& effect, const SettingsFile& file, const ReportStyle& style) {
    std::string text = "# The settings in effect, each with where it came from.\n" + fileLine(file, style);
    std::vector<std::string> settings;
    std::size_t widest = 0;
    for (const SettingRow& row : settingRows) {
        settings.push_back(std::string(row.name) + " = " +
                           printableName(settingValueText(effect.settings, row.setting), style));
        // The width must be known before any line is written, hence the two loops: with "layout =
        // us(dvorak)" as the widest, at 19, the comments start after 21 columns.
        widest = std::max(widest, settings.back().size());
    }
    for (std::size_t i = 0; i < settingCount; ++i)
        text += padRight(settings[i], static_cast<int>(widest) + 2) + "# " + printableName(effect.sources[i], style) +
            "\n";
    return text;
}

}  // namespace keylark
