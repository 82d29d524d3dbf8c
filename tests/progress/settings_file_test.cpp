// The settings file: its lines and comments, the one message of each bad
// line, the command line over the file over the defaults with where each
// setting came from, and the text of keylark --settings.
#include <gtest/gtest.h>

#include "progress/settings_file.hpp"

namespace keylark {
namespace {

// The path is never opened by these tests: parseSettingsFile takes the text beside it, so it only
// labels messages and sources. Most expected texts are built from this constant, but
// EachSettingWithWhereItCameFrom spells the path out, so a new path has to be changed there too.
const std::string confPath = "/home/ann/.config/keylark/keylark.conf";

// Choices as the command line gives them.
SettingChoices chosen(std::optional<std::string> layout, std::optional<bool> beep, std::optional<PassRule> pass,
                      std::optional<ColorChoice> color) {
    // An empty optional stands for a setting the command line did not give, which lets the file or
    // the default decide. That is not the same as a given value of false: beep off on the command
    // line still counts as a choice.
    SettingChoices choices;
    choices.layout = std::move(layout);
    choices.beep = beep;
    choices.pass = pass;
    choices.color = color;
    return choices;
}

// Builds by hand the states that do not come from parsing a text, with choices, messages and lines
// left as a new SettingsFile has them. The state alone decides the wording that settingsText
// picks.
SettingsFile fileIn(SettingsFileState state, std::string path = confPath) {
    SettingsFile file;
    file.path = std::move(path);
    file.state = state;
    return file;
}

TEST(SettingsFile, ReadsEachSettingWithItsLine) {
    // One text mixes what a hand-edited file may hold: CR LF and LF endings, a blank line, a tab
    // and spaces around names and values, a comment after a value, and a last line with no line
    // end. Each line counts, blank and comment lines too, or the line numbers below would be off.
    const std::string text =
        "# keylark settings\r\n"
        "\r\n"
        "layout = us(colemak)\r\n"
        "  beep=off   # quiet, please\r\n"
        "\tpass =\t97.5,12\n"
        "color = always\n"
        "color = never\n"  // the later line wins
        "   # the end";
    const SettingsFile file = parseSettingsFile(confPath, text);
    EXPECT_EQ(file.state, SettingsFileState::Read);
    EXPECT_EQ(file.messages, std::vector<std::string>{});
    // A carriage return left on the value would make this comparison fail, since the layout line
    // ends with CR LF.
    EXPECT_EQ(file.choices.layout, "us(colemak)");
    EXPECT_EQ(file.choices.beep, false);
    EXPECT_EQ(file.choices.pass, (PassRule{97.5f, 12}));
    EXPECT_EQ(file.choices.color, ColorChoice::Never);
    EXPECT_EQ(file.lines, (std::array<int, settingCount>{3, 4, 5, 7}));
}

TEST(SettingsFile, ABadLineIsOneMessageAndIsIgnored) {
    struct Case {
        const char* name;
        std::string line;
        std::string message;  // after "keylark: PATH:2: "
    } cases[] = {
        {"NoEquals", "beep off", "not a setting: expected name = value, the name layout, beep, pass or color"},
        {"UnknownName", "colour = never", "unknown setting 'colour': expected layout, beep, pass or color"},
        {"NoName", "= on", "unknown setting '': expected layout, beep, pass or color"},
        {"NameCaseMatters", "Beep = on", "unknown setting 'Beep': expected layout, beep, pass or color"},
        {"BadBeep", "beep = yes", "beep takes on or off, not 'yes'"},
        {"EmptyBeep", "beep =", "beep takes on or off, not ''"},
        {"BadColor", "color = sometimes", "color takes auto, always or never, not 'sometimes'"},
        {"BadPass", "pass = 101", "pass takes an accuracy from 0 to 100, not '101'"},
        {"BadPassLines", "pass = 95,0", "pass takes a whole number of lines from 1 to 1000000, not '0'"},
        {"BadLayout", "layout = us dvorak", "layout takes an xkb layout such as us, gb or us(dvorak), not 'us dvorak'"},
        {"ValueShownPrintable", "beep = \x1b[2J", "beep takes on or off, not '?[2J'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsFile file = parseSettingsFile(confPath, "beep = on\n" + c.line + "\ncolor = never\n");
        EXPECT_EQ(file.messages,
                  std::vector<std::string>{"keylark: " + confPath + ":2: " + c.message + "; line ignored\n"});
        EXPECT_EQ(file.choices.beep, true) << "the lines around it still count";
        EXPECT_EQ(file.choices.color, ColorChoice::Never);
        EXPECT_EQ(file.choices.layout, std::nullopt);
        EXPECT_EQ(file.choices.pass, std::nullopt);
        // 0 marks a setting that no line of the file set. Layout and pass keep it even when the
        // bad line named them, as in BadLayout and BadPass, so a rejected line is never given as
        // the source of a setting.
        EXPECT_EQ(file.lines, (std::array<int, settingCount>{0, 1, 0, 3}));
    }
}

TEST(SettingsFile, LayoutNamesAsXkbWritesThem) {
    // A variant in brackets may hold capitals, digits, hyphens and underscores, as jp(OADG109A)
    // and us(dvorak-l) do.
    for (const char* name : {"us", "gb", "us(dvorak)", "us(colemak_dh)", "de(nodeadkeys)", "fr(bepo_afnor)",
                             "us(dvorak-l)", "jp(OADG109A)"})
        EXPECT_TRUE(isLayoutName(name)) << name;
    // The name before the brackets may not be empty or in capitals, and the brackets must be one
    // closed pair, not empty and not nested, with nothing after it. "../etc" is refused as well,
    // so a name that passes cannot be a path of that form.
    for (const char* name : {"", "US", "us(", "us()", "(dvorak)", "us(dvorak", "us)dvorak(", "us(dv(o))", "us dvorak",
                             "us(dvorak)x", "../etc"})
        EXPECT_FALSE(isLayoutName(name)) << name;
}

TEST(SettingsFile, AnUnreadableFileIsOneMessageAndTheDefaults) {
    const SettingsFile file = unreadableSettingsFile(confPath, "Permission denied");
    EXPECT_EQ(file.state, SettingsFileState::Unreadable);
    EXPECT_EQ(file.messages,
              std::vector<std::string>{"keylark: " + confPath +
                                       ": cannot read the settings (Permission denied); the defaults hold\n"});
    // No choice is taken from an unreadable file, so with an empty command line each setting falls
    // through to its default.
    EXPECT_EQ(settingsInEffect(file, {}).settings, Settings{});
}

TEST(SettingsInEffect, CommandLineOverFileOverDefaults) {
    const SettingsFile file = parseSettingsFile(confPath, "layout = gb\nbeep = off\n\npass = 90\n");
    struct Case {
        const char* name;
        SettingsFile file;
        SettingChoices commandLine;
        Settings expected;
        std::array<std::string, settingCount> sources;
    } cases[] = {
        {"Defaults", parseSettingsFile(confPath, ""), {}, Settings{}, {"default", "default", "default", "default"}},
        {"File",
         file,
         {},
         {"gb", false, {90, 10}, ColorChoice::Auto},
         {confPath + ":1", confPath + ":2", confPath + ":4", "default"}},
        {"CommandLineWins",
         file,
         chosen("us(dvorak)", std::nullopt, PassRule{97, 5}, ColorChoice::Never),
         {"us(dvorak)", false, {97, 5}, ColorChoice::Never},
         {"command line", confPath + ":2", "command line", "command line"}},
        {"CommandLineWithoutAFile",
         parseSettingsFile(confPath, ""),
         chosen(std::nullopt, false, std::nullopt, std::nullopt),
         {"us", false, {}, ColorChoice::Auto},
         {"default", "command line", "default", "default"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsInEffect effect = settingsInEffect(c.file, c.commandLine);
        EXPECT_EQ(effect.settings, c.expected);
        EXPECT_EQ(effect.sources, c.sources);
    }
}

TEST(SettingsText, EachSettingWithWhereItCameFrom) {
    const SettingsFile file = parseSettingsFile(confPath, "beep = off\npass = 97.5,12\n");
    const SettingsInEffect effect = settingsInEffect(file,
                                                     chosen("us(colemak)", std::nullopt, std::nullopt, std::nullopt));
    // The comments start in one column, two blanks after the longest setting. "layout =
    // us(colemak)" has 20 characters, so each # stands after 22, and "beep = off" with its 10 gets
    // 12 blanks. A longer value moves the column for the other lines too.
    EXPECT_EQ(settingsText(effect, file, ReportStyle{}),
              "# The settings in effect, each with where it came from.\n"
              "# The settings file: /home/ann/.config/keylark/keylark.conf\n"
              "layout = us(colemak)  # command line\n"
              "beep = off            # /home/ann/.config/keylark/keylark.conf:1\n"
              "pass = 97.5,12        # /home/ann/.config/keylark/keylark.conf:2\n"
              "color = auto          # default\n");
    // The text reads back as a settings file of the same settings.
    const SettingsFile again = parseSettingsFile("again", settingsText(effect, file, ReportStyle{}));
    // Reading back works because the two heading lines and the sources all stand behind a #. A
    // source printed without it would become part of the value or a bad line.
    EXPECT_EQ(again.messages, std::vector<std::string>{});
    // Only the settings are compared, not the sources: the layout came from the command line the
    // first time and comes from the file "again" the second time.
    EXPECT_EQ(settingsInEffect(again, {}).settings, effect.settings);
}

TEST(SettingsText, SaysWhatBecameOfTheFile) {
    struct Case {
        const char* name;
        SettingsFile file;
        ReportStyle style;
        std::string secondLine;
    } cases[] = {
        {"Missing", fileIn(SettingsFileState::Missing), {}, "# The settings file " + confPath + " is not there."},
        {"Unreadable",
         unreadableSettingsFile(confPath, "Is a directory"),
         {},
         "# The settings file " + confPath + " cannot be read (Is a directory)."},
        {"NoPlace", fileIn(SettingsFileState::NoPlace, ""), {}, "# No settings file: no home folder to look in."},
        {"AsciiName", parseSettingsFile("/home/j\xc3\xb6rg/k.conf", ""), {}, "# The settings file: /home/j?rg/k.conf"},
        {"Utf8Name",
         parseSettingsFile("/home/j\xc3\xb6rg/k.conf", ""),
         {80, false, true},
         "# The settings file: /home/j\xc3\xb6rg/k.conf"},
    };
    // The two cases with the o umlaut differ only in their style. The plain style shows the two
    // bytes of that letter as a single '?', so one character gives one mark, while {80, false,
    // true} lets the bytes through unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = settingsText(settingsInEffect(c.file, {}), c.file, c.style);
        // Cuts out the second line: from just after the first line break up to the next one. The
        // heading before it is the same for each state, and the settings after it are checked in
        // the test above.
        const std::size_t start = text.find('\n') + 1;
        EXPECT_EQ(text.substr(start, text.find('\n', start) - start), c.secondLine);
    }
}

}  // namespace
}  // namespace keylark
