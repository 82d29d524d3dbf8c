// The system's keyboard layouts, compiled from its own XKB data (Debian's
// xkb-data) and nothing else: neither the user's ~/.xkb nor the environment.
#include "layouts/xkb_keymap.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace keylark {
namespace {

// Compiles layouts with readKeymap from the system's XKB folder and compares rows, single keys,
// left-out characters and error texts with literal values, so the results depend on the installed
// layout data. A reading carries either a layout together with the characters it could not keep,
// or an error and no keys. The folder is passed to each call, and two tests pass one that does not
// exist to see the failure. Layout names go through parseLayoutName and layoutSpelling, which turn
// text into layout and variant and back.
const XkbFolders systemData = {std::string(systemXkbFolder)};

// The characters of one row, left to right; '.' where a key types nothing
// printable at that level.
std::string rowText(const KeyboardLayout& layout, KeyRow row, bool shifted) {
    std::string text;
    for (const LayoutKey& key : layout.keys) {
        // Keys are filtered but not sorted, so the text is left to right only because layout.keys
        // already is; a wrong order there shows up as a wrong row.
        if (key.row != row) continue;
        const char c = shifted ? key.shifted : key.unshifted;
        // A real full stop gives the same '.', so the expected rows need care: in the German
        // number row "^1234567890.." the last two stand for keys without an unshifted character,
        // while the one in "<yxcvbnm,.-" is the key itself.
        text += c == 0 ? '.' : c;
    }
    return text;
}

std::vector<std::string> leftOutNames(const KeymapReading& reading) {
    std::vector<std::string> names;
    // The order of the reading is kept, and the tests compare it too.
    for (const LeftOutCharacter& character : reading.leftOut) names.push_back(character.keysymName);
    return names;
}

TEST(XkbKeymap, ReadsTheRowsOfEachLayout) {
    // The rows hold one character for each key that was kept. A key with nothing printable at
    // either level is gone altogether and not shown as '.': the German home row ends in "l#",
    // without the two umlaut keys between them.
    struct LayoutCase {
        const char* name;
        std::string number;
        std::string top;
        std::string home;
        std::string bottom;
        std::string homeShifted;
        // Keysym names in the order of the keys, unshifted before shifted, so "udiaeresis" stands
        // before "Udiaeresis".
        std::vector<std::string> leftOut;
    };
    // clang-format off
    const std::vector<LayoutCase> cases = {
        {"us",             "`1234567890-=", "qwertyuiop[]\\", "asdfghjkl;'",   "zxcvbnm,./", "ASDFGHJKL:\"", {}},
        {"us(dvorak)",     "`1234567890[]", "',.pyfgcrl/=\\", "aoeuidhtns-",   ";qjkxbmwvz", "AOEUIDHTNS_", {}},
        {"us(colemak)",    "`1234567890-=", "qwfpgjluy;[]\\", "arstdhneio'",   "zxcvbkm,./", "ARSTDHNEIO\"", {}},
        {"us(colemak_dh)", "`1234567890-=", "qwfpbjluy;[]\\", "arstgmneio'",   "xcdvzkh,./", "ARSTGMNEIO\"", {}},
        {"us(workman)",    "`1234567890-=", "qdrwbjfup;[]\\", "ashtgyneoi'",   "zxmcvkl,./", "ASHTGYNEOI\"", {}},
        // ISO boards: the key beside Enter ends the home row, the key
        // beside the left Shift starts the bottom row.
        {"gb",             "`1234567890-=", "qwertyuiop[]",   "asdfghjkl;'#",  "\\zxcvbnm,./", "ASDFGHJKL:@~", {"notsign", "sterling"}},
        {"de(nodeadkeys)", "^1234567890..", "qwertzuiop+",    "asdfghjkl#",    "<yxcvbnm,.-", "ASDFGHJKL'",
         {"degree", "section", "ssharp", "acute", "udiaeresis", "Udiaeresis", "odiaeresis", "Odiaeresis",
          "adiaeresis", "Adiaeresis"}},
    };
    // clang-format on
    for (const LayoutCase& row : cases) {
        SCOPED_TRACE(row.name);
        const KeymapReading reading = readKeymap(row.name, systemData);
        ASSERT_TRUE(reading.ok()) << reading.error;
        // The layout is named as it was asked for, variant included.
        EXPECT_EQ(reading.layout.name, row.name);
        EXPECT_EQ(rowText(reading.layout, KeyRow::Number, false), row.number);
        EXPECT_EQ(rowText(reading.layout, KeyRow::Top, false), row.top);
        EXPECT_EQ(rowText(reading.layout, KeyRow::Home, false), row.home);
        EXPECT_EQ(rowText(reading.layout, KeyRow::Bottom, false), row.bottom);
        EXPECT_EQ(rowText(reading.layout, KeyRow::Home, true), row.homeShifted);
        // The space bar is the only key of its row.
        EXPECT_EQ(rowText(reading.layout, KeyRow::Space, false), " ");
        EXPECT_EQ(leftOutNames(reading), row.leftOut);
    }
}

TEST(XkbKeymap, PlacesEachKeyByItsKeymapName) {
    const KeymapReading us = readKeymap("us", systemData);
    const KeymapReading gb = readKeymap("gb", systemData);
    ASSERT_TRUE(us.ok() && gb.ok());
    // The second value is the key's place on the board, not its index among the keys kept. In the
    // top row q is 1, so the twelve keys up to ] put the backslash at 13, though its index in the
    // row text is 12.
    EXPECT_EQ(*findKey(us.layout, '\\'), (LayoutKey{KeyRow::Top, 13, '\\', '|'}));
    // The home row counts from 1 at a as well: nine letters, then ; and ' make # the 12th.
    EXPECT_EQ(*findKey(gb.layout, '#'), (LayoutKey{KeyRow::Home, 12, '#', '~'}));
    // Place 0 of the bottom row is the extra key beside the left Shift, so z is 1 with or without
    // it. findKey also matches the shifted character: '|' finds the key that types a backslash.
    EXPECT_EQ(*findKey(gb.layout, '|'), (LayoutKey{KeyRow::Bottom, 0, '\\', '|'}));
    EXPECT_EQ(*findKey(us.layout, 'Q'), (LayoutKey{KeyRow::Top, 1, 'q', 'Q'}));
    // The US layout's key beside the left Shift types only what others type.
    EXPECT_EQ(*findKey(us.layout, '<'), (LayoutKey{KeyRow::Bottom, 8, ',', '<'}));
    // A key keeps the level that is printable: ^ without Shift, not ° with it.
    const KeymapReading de = readKeymap("de(nodeadkeys)", systemData);
    ASSERT_TRUE(de.ok());
    // Place 0 of the number row is the key left of 1. Its shifted level is 0, the mark for no
    // printable character.
    EXPECT_EQ(*findKey(de.layout, '^'), (LayoutKey{KeyRow::Number, 0, '^', 0}));
    // The same key seen from the other side: its XKB name, the shifted level, the code point
    // U+00B0 and the keysym name.
    EXPECT_EQ(de.leftOut.front(), (LeftOutCharacter{"TLDE", true, 0xB0, "degree"}));
}

TEST(XkbKeymap, RefusesNamesTheSystemDoesNotHave) {
    struct NameCase {
        const char* name;
        std::string text;
        std::string expectedError;
    };
    // For names that are well formed but not in the data, whether the layout or only the variant
    // is unknown.
    const std::string unknown = "no such keyboard layout on this system; list them with 'keylark --layouts'";
    const std::string malformed =
        "not a layout name: NAME or NAME(VARIANT), such as us(dvorak); list them with 'keylark --layouts'";
    // A comma would mean two layouts to XKB, and "../us" would be a path, so both are refused for
    // their form. Empty parentheses are refused too: a layout without a variant is written without
    // them.
    const std::vector<NameCase> cases = {
        {"UnknownLayout", "xx", unknown},    {"UnknownVariant", "us(nosuch)", unknown},
        {"TwoLayouts", "us,de", malformed},  {"Empty", "", malformed},
        {"EmptyVariant", "us()", malformed}, {"Unclosed", "us(dvorak", malformed},
        {"Path", "../us", malformed},        {"Blank", "us (dvorak)", malformed},
    };
    for (const NameCase& row : cases) {
        SCOPED_TRACE(row.name);
        const KeymapReading reading = readKeymap(row.text, systemData);
        EXPECT_EQ(reading.error, row.expectedError);
        // A refused name gives no keys at all, so a caller cannot go on with half a layout.
        EXPECT_TRUE(reading.layout.keys.empty());
    }
    // "us" is a good name, so the error must speak of the missing data and not of an unknown
    // layout.
    const KeymapReading nowhere = readKeymap("us", {"/nonexistent/xkb"});
    EXPECT_EQ(nowhere.error, "no keyboard layouts on this system (Debian's xkb-data package brings them)");
}

TEST(XkbKeymap, SaysInOneLineWhichCharactersItLeftOut) {
    const KeymapReading de = readKeymap("de(nodeadkeys)", systemData);
    ASSERT_TRUE(de.ok());
    // With true the line shows the characters themselves, with false their keysym names, for
    // output that can hold only ASCII. Both keep the same order and the same count of ten.
    EXPECT_EQ(leftOutLine(de, true),
              "de(nodeadkeys): left out 10 characters that are not printable ASCII: "
              "\u00b0 \u00a7 \u00df \u00b4 \u00fc \u00dc \u00f6 \u00d6 \u00e4 \u00c4");
    EXPECT_EQ(leftOutLine(de, false),
              "de(nodeadkeys): left out 10 characters that are not printable ASCII: degree section ssharp acute "
              "udiaeresis Udiaeresis odiaeresis Odiaeresis adiaeresis Adiaeresis");
    // Dead keys have no character of their own and are named by the keymap.
    const KeymapReading de2 = readKeymap("de", systemData);
    ASSERT_TRUE(de2.ok());
    // The blanks on both sides make sure that the whole name is found as an entry of its own, not
    // as part of a longer one.
    EXPECT_NE(leftOutLine(de2, true).find(" dead_circumflex "), std::string::npos) << leftOutLine(de2, true);
    // Nothing left out gives no line at all, not a line that counts 0.
    EXPECT_EQ(leftOutLine(readKeymap("us", systemData), true), "");
}

TEST(XkbKeymap, ParsesLayoutNames) {
    // Letter case, hyphens and underscores are kept as written; a second pair of parentheses makes
    // the whole name invalid.
    EXPECT_EQ(parseLayoutName("us(dvorak)"), (LayoutName{"us", "dvorak"}));
    EXPECT_EQ(parseLayoutName("de(T3)"), (LayoutName{"de", "T3"}));
    EXPECT_EQ(parseLayoutName("us(alt-intl)"), (LayoutName{"us", "alt-intl"}));
    EXPECT_EQ(parseLayoutName("gb"), (LayoutName{"gb", ""}));
    EXPECT_EQ(parseLayoutName("us(dvorak)(x)"), std::nullopt);
    // The way back from the parts to the text; an empty variant adds no parentheses.
    EXPECT_EQ(layoutSpelling({"us", "colemak_dh"}), "us(colemak_dh)");
    EXPECT_EQ(layoutSpelling({"gb", ""}), "gb");
}

TEST(XkbKeymap, ListsTheSystemsLayoutsAndVariants) {
    const SystemLayouts listed = systemLayouts(systemData);
    ASSERT_TRUE(listed.ok()) << listed.error;
    // Gives the end of the list for a name that is not there, so results are checked against end
    // before they are used.
    auto find = [&](const LayoutName& name) {
        return std::find_if(listed.layouts.begin(), listed.layouts.end(),
                            [&](const SystemLayout& layout) { return layout.name == name; });
    };
    const auto us = find({"us", ""});
    const auto dvorak = find({"us", "dvorak"});
    ASSERT_NE(us, listed.layouts.end());
    ASSERT_NE(dvorak, listed.layouts.end());
    // The plain layout stands before its variants.
    EXPECT_LT(us, dvorak);
    EXPECT_EQ(us->description, "English (US)");
    EXPECT_EQ(dvorak->description, "English (Dvorak)");
    for (const char* name : {"us(colemak)", "us(colemak_dh)", "us(workman)", "gb", "de(nodeadkeys)"}) {
        // The parsed name is used without a check because these literals are all well formed.
        EXPECT_NE(find(*parseLayoutName(name)), listed.layouts.end()) << name;
    }
    // Sorted by layout, then by variant; an empty variant comes first, which puts us ahead of
    // us(dvorak).
    EXPECT_TRUE(std::is_sorted(listed.layouts.begin(), listed.layouts.end(), [](const auto& a, const auto& b) {
        return std::tie(a.name.layout, a.name.variant) < std::tie(b.name.layout, b.name.variant);
    }));
    // Every name listed compiles (a sample: the first of each hundred).
    for (std::size_t i = 0; i < listed.layouts.size(); i += 100) {
        // Spelled out and read again, so the listing, layoutSpelling and readKeymap have to agree
        // on the form of a name.
        const std::string name = layoutSpelling(listed.layouts[i].name);
        EXPECT_TRUE(readKeymap(name, systemData).ok()) << name;
    }
    EXPECT_FALSE(systemLayouts({"/nonexistent/xkb"}).ok());
}

}  // namespace
}  // namespace keylark
