// Text pieces the progress report is built from: its style (width, colour,
// UTF-8), the width of a line as the terminal shows it, padding and cutting
// to columns, colour by ANSI SGR sequences, and the texts of its numbers.
#pragma once

#include <string>
#include <string_view>

namespace keylark {

// How the report is drawn. Colour and UTF-8 are chosen by the caller from
// the terminal and the locale; without them the report is plain ASCII.
struct ReportStyle {
    int width = 80;      // columns of the terminal
    bool colour = false; // ANSI SGR colours and bold
    bool utf8 = false;   // block, shade and box-drawing characters
};

// The report is laid out for the width given, within these bounds: below the
// narrowest, lines are as long as the narrowest layout makes them; above the
// widest, the report keeps to the widest.
inline constexpr int narrowestReport = 60;
inline constexpr int widestReport = 120;
int reportColumns(const ReportStyle& style);

// Columns a line takes on the terminal: every UTF-8 character one column
// (the report writes no wide characters), SGR sequences none.
int textColumns(std::string_view text);
// Text padded with blanks to columns, on the right (left aligned) or on the
// left (right aligned). Text already as wide is returned as it is.
std::string padRight(std::string_view text, int columns);
std::string padLeft(std::string_view text, int columns);
// Text of printable ASCII cut to at most columns: the end is cut and marked
// with "~", or, for a path (cutStart), the start is cut and marked "~".
std::string fitText(std::string_view text, int columns, bool cutStart = false);
// A name from the history as printable ASCII: every other byte (controls,
// escape sequences, non-ASCII) becomes '?', so that nothing recorded can
// steer the terminal or widen a column.
std::string printableName(std::string_view name);

// Text wrapped in an SGR sequence ("1" bold, "36" cyan, "30;42" black on
// green) and a reset, when the style has colour; as it is otherwise.
std::string painted(std::string_view text, std::string_view sgr, const ReportStyle& style);

// A number with a fixed count of decimals ("54.00"); when that is wider than
// columns, with fewer decimals, and finally in exponent form ("1e+05").
std::string decimalText(double value, int decimals, int columns = 1000);
// A drilling time in whole seconds as hours, minutes and seconds: "0:12:34";
// when that is wider than columns, in whole hours ("3e+04 h").
std::string durationText(double seconds, int columns = 1000);
// The character a key or a typed character is named by: itself, or "space".
std::string characterName(char character);

}  // namespace keylark
