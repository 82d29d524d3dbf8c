#include "progress/report_text.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace keylark {
namespace {

// One character of a text as UTF-8 reads it: its bytes, and its code, or
// none for a broken sequence (a stray or missing continuation byte, an
// overlong form, a surrogate, a code beyond U+10FFFF), which takes its lead
// byte and the continuation bytes that fitted it.
struct Character {
    std::size_t length = 1;
    std::optional<char32_t> code;
};

Character characterAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {1, lead};
    std::size_t length = 0;
    char32_t code = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, code = lead & 0x07;
    else
        return {};
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    for (std::size_t i = 1; i < length; ++i) {
        if (at + i >= text.size()) return {i, std::nullopt};
        const unsigned char next = byte(i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return {i, std::nullopt};
        code = (code << 6) | (next & 0x3F);
    }
    return {length, code};
}

// Whether a character would act on the terminal or on the text around it
// rather than show: the C0 and C1 controls, DEL, and the marks that embed,
// override or isolate text of the other direction.
bool isControl(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x061C || code == 0x200E || code == 0x200F ||
        (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

// Ranges of characters by their width on the terminal, after Unicode's East
// Asian Width (wide and full-width) and its combining marks, the blocks
// alone: enough for names, without the whole character database.
constexpr std::array<std::pair<char32_t, char32_t>, 14> wideRanges = {{
    {0x1100, 0x115F},
    {0x2329, 0x232A},
    {0x2E80, 0x303E},
    {0x3041, 0xA4CF},
    {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF},
    {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},
    {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6},
    {0x1F300, 0x1F64F},
    {0x1F900, 0x1F9FF},
    {0x20000, 0x2FFFD},
    {0x30000, 0x3FFFD},
}};
constexpr std::array<std::pair<char32_t, char32_t>, 9> combiningRanges = {{
    {0x0300, 0x036F},
    {0x0483, 0x0489},
    {0x0591, 0x05BD},
    {0x1AB0, 0x1AFF},
    {0x1DC0, 0x1DFF},
    {0x200B, 0x200D},
    {0x20D0, 0x20FF},
    {0xFE00, 0xFE0F},
    {0xFE20, 0xFE2F},
}};

template <std::size_t count>
bool within(const std::array<std::pair<char32_t, char32_t>, count>& ranges, char32_t code) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [code](const auto& range) { return code >= range.first && code <= range.second; });
}

int characterColumns(const Character& character) {
    if (!character.code) return 1;
    if (within(combiningRanges, *character.code)) return 0;
    return within(wideRanges, *character.code) ? 2 : 1;
}

// The characters of a printable text with the columns of each.
std::vector<std::pair<std::string_view, int>> charactersOf(std::string_view text) {
    std::vector<std::pair<std::string_view, int>> characters;
    for (std::size_t at = 0; at < text.size();) {
        const Character character = characterAt(text, at);
        characters.emplace_back(text.substr(at, character.length), characterColumns(character));
        at += character.length;
    }
    return characters;
}

}  // namespace

int reportColumns(const ReportStyle& style) { return std::clamp(style.width, narrowestReport, widestReport); }

int textColumns(std::string_view text) {
    int columns = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\x1B' && i + 1 < text.size() && text[i + 1] == '[') {
            // An SGR sequence: ESC [ parameters m.
            i += 2;
            while (i < text.size() && text[i] != 'm') ++i;
            ++i;
            continue;
        }
        const Character character = characterAt(text, i);
        columns += characterColumns(character);
        i += character.length;
    }
    return columns;
}

std::string padRight(std::string_view text, int columns) {
    std::string padded(text);
    padded.append(static_cast<std::size_t>(std::max(0, columns - textColumns(text))), ' ');
    return padded;
}

std::string padLeft(std::string_view text, int columns) {
    std::string padded(static_cast<std::size_t>(std::max(0, columns - textColumns(text))), ' ');
    padded += text;
    return padded;
}

std::string printableName(std::string_view name, const ReportStyle& style) {
    std::string shown;
    for (std::size_t at = 0; at < name.size();) {
        const Character character = characterAt(name, at);
        const bool printable = character.code && !isControl(*character.code) && (style.utf8 || *character.code < 0x80);
        if (printable)
            shown += name.substr(at, character.length);
        else
            shown += '?';
        at += character.length;
    }
    return shown;
}

std::string quotedValue(std::string_view value) {
    constexpr std::size_t longest = 24;
    std::string text = printableName(value.substr(0, longest), ReportStyle{});
    if (value.size() > longest) text += "...";
    return "'" + text + "'";
}

std::string fitText(std::string_view text, int columns, const ReportStyle& style, Cut cut) {
    std::string shown = printableName(text, style);
    if (textColumns(shown) <= columns) return shown;
    std::string_view mark = style.utf8 ? "…" : "...";
    if (textColumns(mark) > columns) mark = {};
    const int room = columns - textColumns(mark);
    auto characters = charactersOf(shown);
    if (cut == Cut::Start) std::reverse(characters.begin(), characters.end());
    std::vector<std::string_view> kept;
    int used = 0;
    for (const auto& [bytes, width] : characters) {
        if (used + width > room) break;
        kept.push_back(bytes);
        used += width;
    }
    if (cut == Cut::Start) std::reverse(kept.begin(), kept.end());
    std::string fitted = cut == Cut::Start ? std::string(mark) : std::string();
    for (std::string_view bytes : kept) fitted += bytes;
    if (cut == Cut::End) fitted += mark;
    return fitted;
}

std::string painted(std::string_view text, std::string_view sgr, const ReportStyle& style) {
    if (!style.color || text.empty()) return std::string(text);
    std::string result = "\x1b[";
    result += sgr;
    result += 'm';
    result += text;
    result += "\x1b[0m";
    return result;
}

std::string decimalText(double value, int decimals, int columns) {
    char text[64];
    for (int shown = decimals; shown >= 0; --shown) {
        std::snprintf(text, sizeof text, "%.*f", shown, value);
        if (textColumns(text) <= columns) return text;
    }
    std::snprintf(text, sizeof text, "%.0e", value);
    return text;
}

std::string countText(std::int64_t count, int columns) {
    std::string text = std::to_string(count);
    if (textColumns(text) <= columns) return text;
    return decimalText(static_cast<double>(count), 0, columns);
}

std::string durationText(double seconds, int columns) {
    // Longer than a few lifetimes is shown as the longest time that reads.
    const double shown = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 1e12) : 0.0;
    const long long whole = std::llround(shown);
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    if (textColumns(text) <= columns) return text;
    return decimalText(shown / 3600, 0, columns - 2) + " h";
}

std::string characterName(char character) {
    if (character == ' ') return "space";
    return printableName(std::string_view(&character, 1), ReportStyle{});
}

}  // namespace keylark
