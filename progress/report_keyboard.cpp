#include "progress/report_keyboard.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace keylark {
namespace {

// One row of the US keyboard: the characters of its keys without and with
// Shift, and how far the row starts to the right, in key widths.
struct KeyboardRow {
    std::string_view plain;
    std::string_view shifted;
    double stagger;
};

constexpr std::array<KeyboardRow, 4> keyboardRows = {{
    {"`1234567890-=", "~!@#$%^&*()_+", 0.0},
    {"qwertyuiop[]\\", "QWERTYUIOP{}|", 1.5},
    {"asdfghjkl;'", "ASDFGHJKL:\"", 1.75},
    {"zxcvbnm,./", "ZXCVBNM<>?", 2.25},
}};
// The space bar starts under the C key and is as wide as six keys.
constexpr double spaceStagger = 4.25;
constexpr int spaceKeys = 6;
// Columns of one key: its label, two of shading and a blank.
constexpr int keyWidth = 4;

// How each level is drawn: a shade character in ASCII and in UTF-8, and the
// SGR colors of a key's background. Greens for keys that are fine, yellow,
// then reds for those that need work.
constexpr std::array<const char*, missLevels> asciiShades = {" ", ":", "=", "#", "@"};
constexpr std::array<const char*, missLevels> unicodeShades = {" ", "░", "▒", "▓", "█"};
constexpr std::array<const char*, missLevels> levelColors = {"30;42", "30;102", "30;43", "30;101", "97;41"};
constexpr std::array<const char*, missLevels> levelNames = {"no misses", "under 2%", "under 5%", "under 10%",
                                                            "10% or more"};

KeyCount countOf(const KeyCounts& keys, char character) {
    const int index = static_cast<unsigned char>(character) - firstKeyCode;
    return index >= 0 && index < static_cast<int>(keyCodeCount) ? keys[static_cast<std::size_t>(index)] : KeyCount{};
}

// A key drawn columns wide with its label, by the level of its misses.
std::string keyCell(std::string_view label, int level, int columns, const ReportStyle& style) {
    if (style.color) {
        std::string face = " " + std::string(label);
        face = padRight(face, columns - 1);
        return (level < 0 ? face : painted(face, levelColors[static_cast<std::size_t>(level)], style)) + " ";
    }
    std::string cell(label);
    const char* shade = level < 0 ? " " : (style.utf8 ? unicodeShades : asciiShades)[static_cast<std::size_t>(level)];
    while (textColumns(cell) < columns - 1) cell += shade;
    return cell + " ";
}

// The level of a physical key: its characters with and without Shift together.
int keyLevel(const KeyCounts& keys, std::string_view characters) {
    KeyCount total;
    for (char c : characters) {
        const KeyCount count = countOf(keys, c);
        total.asked += count.asked;
        total.missed += count.missed;
    }
    return missLevel(total.asked, total.missed);
}

std::vector<std::string> pictureLines(const KeyCounts& keys, const ReportStyle& style) {
    std::vector<std::string> lines;
    for (const KeyboardRow& row : keyboardRows) {
        std::string line(static_cast<std::size_t>(std::lround(row.stagger * keyWidth)) + 1, ' ');
        for (std::size_t i = 0; i < row.plain.size(); ++i) {
            const char pair[2] = {row.plain[i], row.shifted[i]};
            line += keyCell(row.plain.substr(i, 1), keyLevel(keys, std::string_view(pair, 2)), keyWidth, style);
        }
        while (line.back() == ' ') line.pop_back();
        lines.push_back(line);
    }
    std::string space(static_cast<std::size_t>(std::lround(spaceStagger * keyWidth)) + 1, ' ');
    space += keyCell("space", keyLevel(keys, " "), spaceKeys * keyWidth, style);
    while (space.back() == ' ') space.pop_back();
    lines.push_back(space);
    return lines;
}

std::vector<std::string> legendEntries(const ReportStyle& style) {
    std::vector<std::string> entries;
    for (int level = 0; level < missLevels; ++level) {
        const auto index = static_cast<std::size_t>(level);
        const std::string sample = style.color
            ? painted("   ", levelColors[index], style)
            : std::string("[") + (style.utf8 ? unicodeShades : asciiShades)[index] + "]";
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

int missLevel(std::int64_t asked, std::int64_t missed) {
    if (asked <= 0) return -1;
    if (missed <= 0) return 0;
    // Per mille limits, compared in whole numbers.
    for (int level = 1; level < missLevels - 1; ++level) {
        static constexpr std::int64_t limits[] = {0, 20, 50, 100};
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

std::vector<std::string> keyboardLines(const ProgressReport& report, const ReportStyle& style, int columns) {
    const std::string runs = report.keyRuns == 1 ? "the last run"
                                                 : "the last " + std::to_string(report.keyRuns) + " runs";
    std::vector<std::string> lines{painted("Keys by miss rate, " + runs, "1", style)};
    for (std::string& line : pictureLines(report.keys, style)) lines.push_back(std::move(line));
    for (std::string& line : gridLines(legendEntries(style), columns)) lines.push_back(std::move(line));

    lines.push_back("");
    if (report.confusions.empty()) {
        lines.push_back(painted("No wrong keys in " + runs, "1", style));
        return lines;
    }
    lines.push_back(painted("Most frequent confusions", "1", style));
    std::vector<std::string> entries;
    for (const Confusion& confusion : report.confusions) entries.push_back(confusionText(confusion));
    for (std::string& line : gridLines(entries, columns)) lines.push_back(std::move(line));
    return lines;
}

}  // namespace keylark
