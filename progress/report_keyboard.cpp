#include "progress/report_keyboard.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace keylark {
namespace {

// The US keyboard's rows: the characters of their keys without and with
// Shift, from the row's first key's column on (the columns of
// keyboard_layout.hpp).
struct KeyboardRow {
    KeyRow row;
    int firstColumn;
    std::string_view plain;
    std::string_view shifted;
};

// clang-format off
constexpr std::array<KeyboardRow, 5> usRows = {{
    {KeyRow::Number, 0, "`1234567890-=", "~!@#$%^&*()_+"},
    {KeyRow::Top,    1, "qwertyuiop[]\\", "QWERTYUIOP{}|"},
    {KeyRow::Home,   1, "asdfghjkl;'", "ASDFGHJKL:\""},
    {KeyRow::Bottom, 1, "zxcvbnm,./", "ZXCVBNM<>?"},
    {KeyRow::Space,  0, " ", " "},
}};
// clang-format on

// Where a row's column 0 stands, in key widths from the left: each row
// starts further right than the one above, as on the board.
double rowStagger(KeyRow row) {
    switch (row) {
    case KeyRow::Number: return 0.0;
    case KeyRow::Top: return 0.5;
    case KeyRow::Home: return 0.75;
    case KeyRow::Bottom: return 1.25;
    case KeyRow::Space: return 4.25;
    }
    return 0.0;
}
// The space bar is as wide as six keys.
constexpr int spaceKeys = 6;
// Columns of one key: its label, two of shading and a blank.
constexpr int keyWidth = 4;

// How each level is drawn: a shade character in ASCII and in UTF-8, and the
// SGR colors of a key. The colors run from dark blue for keys that are
// fine through grey to bright yellow for those that need work, a scale of
// lightness that reads the same to the color-blind, with no red or green
// to tell apart; and every level keeps a mark of its own as well, so that
// none is told by color alone. The marks on a colored key are the ASCII
// ones, which leave the color around them visible.
constexpr std::array<const char*, missLevels> asciiShades = {" ", ":", "=", "#", "@"};
constexpr std::array<const char*, missLevels> unicodeShades = {" ", "░", "▒", "▓", "█"};
constexpr std::array<const char*, missLevels> levelColors = {"97;44", "30;104", "30;47", "30;43", "30;103"};
constexpr std::array<const char*, missLevels> levelNames = {"no misses", "under 2%", "under 5%", "under 10%",
                                                            "10% or more"};

const char* shadeOf(int level, const ReportStyle& style) {
    if (level < 0) return " ";
    return (style.utf8 && !style.color ? unicodeShades : asciiShades)[static_cast<std::size_t>(level)];
}

KeyCount countOf(const KeyCounts& keys, char character) {
    const int index = static_cast<unsigned char>(character) - firstKeyCode;
    return index >= 0 && index < static_cast<int>(keyCodeCount) ? keys[static_cast<std::size_t>(index)] : KeyCount{};
}

// A key drawn columns wide with its label and its level's mark, in its
// level's color when there is color.
std::string keyCell(std::string_view label, int level, int columns, const ReportStyle& style) {
    std::string face(label);
    while (textColumns(face) < columns - 1) face += shadeOf(level, style);
    if (style.color && level >= 0) return painted(face, levelColors[static_cast<std::size_t>(level)], style) + " ";
    return face + " ";
}

// The level of a physical key: its characters with and without Shift together.
int keyLevel(const KeyCounts& keys, const LayoutKey& key) {
    // Added in floating point: the counts of a damaged history may be as
    // large as any 64-bit number.
    double asked = 0, missed = 0;
    const auto add = [&](char character) {
        const KeyCount count = countOf(keys, character);
        asked += static_cast<double>(std::max<std::int64_t>(count.asked, 0));
        missed += static_cast<double>(std::max<std::int64_t>(count.missed, 0));
    };
    if (key.unshifted) add(key.unshifted);
    if (key.shifted && key.shifted != key.unshifted) add(key.shifted);
    return missLevel(asked, missed);
}

std::vector<std::string> pictureLines(const KeyboardLayout& layout, const KeyCounts& keys, const ReportStyle& style) {
    std::vector<std::string> lines;
    for (KeyRow row : {KeyRow::Number, KeyRow::Top, KeyRow::Home, KeyRow::Bottom, KeyRow::Space}) {
        std::vector<const LayoutKey*> rowKeys;
        for (const LayoutKey& key : layout.keys)
            if (key.row == row) rowKeys.push_back(&key);
        if (rowKeys.empty()) continue;
        std::sort(rowKeys.begin(), rowKeys.end(),
                  [](const LayoutKey* a, const LayoutKey* b) { return a->column < b->column; });
        const int firstColumn = rowKeys.front()->column;
        std::string line(static_cast<std::size_t>(std::lround((rowStagger(row) + firstColumn) * keyWidth)) + 1, ' ');
        int column = firstColumn;
        for (const LayoutKey* key : rowKeys) {
            // A key the layout leaves out keeps its place blank.
            for (; column < key->column; ++column) line += std::string(keyWidth, ' ');
            const char character = key->unshifted ? key->unshifted : key->shifted;
            const std::string label = row == KeyRow::Space ? "space" : printableName(std::string(1, character), style);
            line += keyCell(label, keyLevel(keys, *key), row == KeyRow::Space ? spaceKeys * keyWidth : keyWidth, style);
            column = key->column + 1;
        }
        while (line.back() == ' ') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> legendEntries(const ReportStyle& style) {
    std::vector<std::string> entries;
    for (int level = 0; level < missLevels; ++level) {
        const auto index = static_cast<std::size_t>(level);
        const std::string shade = shadeOf(level, style);
        const std::string sample = style.color ? painted(shade + shade + shade, levelColors[index], style)
                                               : "[" + shade + "]";
        // Without color a key never typed looks like one never missed.
        entries.push_back(sample + " " + levelNames[index] + (level == 0 && !style.color ? " or not typed" : ""));
    }
    if (style.color) entries.push_back("plain: not typed");
    return entries;
}

std::string confusionText(const Confusion& confusion) {
    return "typed " + characterName(confusion.typed) + " for " + characterName(confusion.expected) + ": " +
        std::to_string(confusion.count);
}

}  // namespace

int missLevel(double asked, double missed) {
    if (!(asked > 0)) return -1;
    if (!(missed > 0)) return 0;
    // Per mille limits; exact for counts up to 2^53 / 1000, some nine
    // million million keys.
    for (int level = 1; level < missLevels - 1; ++level) {
        static constexpr double limits[] = {0, 20, 50, 100};
        if (missed * 1000 < asked * limits[level]) return level;
    }
    return missLevels - 1;
}

std::vector<std::string> gridLines(const std::vector<std::string>& entries, int columns) {
    int entryWidth = 0;
    for (const std::string& entry : entries) entryWidth = std::max(entryWidth, textColumns(entry));
    entryWidth += 3;
    const std::size_t perLine = static_cast<std::size_t>(std::max(1, (columns - 2 + 3) / entryWidth));
    std::vector<std::string> lines;
    for (std::size_t first = 0; first < entries.size(); first += perLine) {
        std::string line = "  ";
        for (std::size_t i = first; i < std::min(entries.size(), first + perLine); ++i)
            line += i + 1 < std::min(entries.size(), first + perLine) ? padRight(entries[i], entryWidth) : entries[i];
        lines.push_back(line);
    }
    return lines;
}

KeyboardLayout usKeyboardLayout() {
    KeyboardLayout layout{"us", {}};
    for (const KeyboardRow& row : usRows)
        for (std::size_t i = 0; i < row.plain.size(); ++i)
            layout.keys.push_back({row.row, row.firstColumn + static_cast<int>(i), row.plain[i], row.shifted[i]});
    return layout;
}

std::string keyRunsText(const ProgressReport& report) {
    return report.keyRuns == 1 ? "the last run" : "the last " + std::to_string(report.keyRuns) + " runs";
}

std::vector<std::string> keyboardLines(const ProgressReport& report, const ReportStyle& style, int columns,
                                       const KeyboardLayout& layout) {
    const std::string runs = keyRunsText(report);
    std::vector<std::string> lines{painted("Keys by miss rate, " + runs, "1", style)};
    for (std::string& line : pictureLines(layout, report.keys, style)) lines.push_back(std::move(line));
    for (std::string& line : gridLines(legendEntries(style), columns)) lines.push_back(std::move(line));

    lines.push_back("");
    if (report.confusions.empty()) {
        lines.push_back(painted("No wrong keys in " + runs, "1", style));
        return lines;
    }
    lines.push_back(painted("Most frequent confusions", "1", style));
    std::vector<std::string> entries;
    const std::size_t listed = std::min(report.confusions.size(), static_cast<std::size_t>(reportedConfusions));
    for (std::size_t i = 0; i < listed; ++i) entries.push_back(confusionText(report.confusions[i]));
    for (std::string& line : gridLines(entries, columns)) lines.push_back(std::move(line));
    return lines;
}

}  // namespace keylark
