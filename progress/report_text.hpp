// Text pieces the progress report is built from: its style (width, color,
// UTF-8), the width of a line as the terminal shows it, padding and cutting
// to columns, color by ANSI SGR sequences, and the texts of its numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace keylark {

// How the report is drawn. Color and UTF-8 are chosen by the caller from
// the terminal and the locale; without them the report is plain ASCII.
struct ReportStyle {
    int width = 80;  // columns of the terminal
    bool color = false;  // ANSI SGR colors and bold
    bool utf8 = false;  // block, shade and box-drawing characters
};

// The report is laid out for the width given, within these bounds: below the
// narrowest, lines are as long as the narrowest layout makes them; above the
// widest, the report keeps to the widest.
inline constexpr int narrowestReport = 60;
inline constexpr int widestReport = 120;
int reportColumns(const ReportStyle& style);

// Columns a line takes on the terminal, SGR sequences none: a character of
// East Asian width (CJK, Hangul, full-width forms, most emoji) two, a
// combining mark none, every other character one, and so does each broken
// UTF-8 sequence (which printableName never lets through).
int textColumns(std::string_view text);
// Text padded with blanks to columns, on the right (left aligned) or on the
// left (right aligned). Text already as wide is returned as it is.
std::string padRight(std::string_view text, int columns);
std::string padLeft(std::string_view text, int columns);
// A name from the history made safe to print, so that nothing recorded can
// steer the terminal: in UTF-8 the name as it is, with every control
// character (C0, DEL, C1, and the marks that reorder text right to left) and
// every broken UTF-8 sequence shown as one '?'; in ASCII, every character
// that is not printable ASCII shown as one '?'.
std::string printableName(std::string_view name, const ReportStyle& style);
// A value the user wrote, as an error message repeats it: in single quotes,
// printable ASCII (printableName), and cut after 24 bytes with "..." so
// that the line stays short: 'beep', '9?[5'.
std::string quotedValue(std::string_view value);
// A name made printable and cut to at most columns: the end is cut and
// marked with "…" ("..." in ASCII), or, for a path (Cut::Start), the start.
enum class Cut { End, Start };
std::string fitText(std::string_view text, int columns, const ReportStyle& style, Cut cut = Cut::End);

// Text wrapped in an SGR sequence ("1" bold, "36" cyan, "30;42" black on
// green) and a reset, when the style has color; as it is otherwise.
std::string painted(std::string_view text, std::string_view sgr, const ReportStyle& style);

// A number with a fixed count of decimals ("54.00"); when that is wider than
// columns, with fewer decimals, and finally in exponent form ("1e+05").
std::string decimalText(double value, int decimals, int columns = 1000);
// A whole count in full ("1234567"), or, only when that is wider than
// columns, in exponent form.
std::string countText(std::int64_t count, int columns);
// A drilling time in whole seconds as hours, minutes and seconds: "0:12:34";
// when that is wider than columns, in whole hours ("3e+04 h").
std::string durationText(double seconds, int columns = 1000);
// The character a key or a typed character is named by: itself, or "space".
std::string characterName(char character);

}  // namespace keylark
