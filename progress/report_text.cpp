#include "progress/report_text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace keylark {

int reportColumns(const ReportStyle& style) { return std::clamp(style.width, narrowestReport, widestReport); }

int textColumns(std::string_view text) {
    int columns = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
            // An SGR sequence: ESC [ parameters m.
            i += 2;
            while (i < text.size() && text[i] != 'm') ++i;
            continue;
        }
        if ((byte & 0xC0) != 0x80) ++columns;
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

std::string printableName(std::string_view name) {
    std::string shown(name);
    for (char& c : shown)
        if (c < 0x20 || c > 0x7E) c = '?';
    return shown;
}

std::string fitText(std::string_view text, int columns, bool cutStart) {
    std::string shown = printableName(text);
    if (static_cast<int>(shown.size()) <= columns) return shown;
    if (columns <= 0) return {};
    const auto kept = static_cast<std::size_t>(columns - 1);
    return cutStart ? "~" + shown.substr(shown.size() - kept) : shown.substr(0, kept) + "~";
}

std::string painted(std::string_view text, std::string_view sgr, const ReportStyle& style) {
    if (!style.colour || text.empty()) return std::string(text);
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
    return printableName(std::string_view(&character, 1));
}

}  // namespace keylark
