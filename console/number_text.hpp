// How the drill computes with numbers and turns them, the clock and the date
// into texts. All single precision, one rounded operation at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/devices.hpp"

namespace keylark {

// Hours, minutes and seconds as read from a clock text; whole values.
struct ClockTime {
    float hours = 0;
    float minutes = 0;
    float seconds = 0;
    friend bool operator==(const ClockTime&, const ClockTime&) = default;
};

// The eight-character clock text "hh:mm:ss", rounded to the nearest second;
// from 23:59:59.5 to midnight it reads 24:00:00.
std::string clockText(const LocalTime& time);
// The ten-character date text "mm-dd-yyyy".
std::string dateText(const LocalTime& time);
// The clock text and the date text of the local time now; each call reads
// the clock's local time exactly once and keeps nothing.
std::string clockText(ClockDevice& clock);
std::string dateText(ClockDevice& clock);

// Reads the hours (characters 1-2), minutes (4-5) and seconds (7-8) of a
// clock text; a leading zero is allowed, and a pair stops at its first
// character that is not a digit (so a missing pair reads 0).
ClockTime readClockTime(std::string_view text);

// The decimal significand of a number: |value| * 10^scale, computed exactly
// and rounded to the nearest whole number, a tie to the even one. The scale
// is the smallest one that puts the lower power of two of |value| at or above
// 2^24, so the significand always has eight or nine digits; zero gives 0, 0.
struct DecimalDigits {
    std::uint32_t significand = 0;
    int scale = 0;
    friend bool operator==(const DecimalDigits&, const DecimalDigits&) = default;
};

// The decimal significand of a finite value; infinities and NaN give 0, 0.
DecimalDigits decimalDigits(float value);

// A field template: positions before the point (a "," counts one), decimals,
// grouping in threes, and the literal prefix.
struct FieldTemplate {
    int positions;
    int decimals;
    bool grouping;
    std::string_view prefix;
};

inline constexpr FieldTemplate decimalTemplate{3, 2, false, ""};  // "###.##"
inline constexpr FieldTemplate countTemplate{6, 0, true, ""};  // "#####,"
inline constexpr FieldTemplate minutesTemplate{3, 2, false, "MINUTES: "};  // "MINUTES: ###.##"

// The field text of value in a template: blanks in front when it fits, a "%"
// in front when the signed integer part is one to four characters too long,
// and the exponent form "%-12.35E+06" beyond that. Infinities and NaN, which
// the drill never makes, give the prefix, "%", the sign or a blank and "INF"
// or "NAN".
std::string formatField(const FieldTemplate& field, float value);
// The plain number form: sign or blank, digits, one trailing blank
// (" 23 ", "-.5 ", " 1.5E-07 "). Infinities give " INF " or "-INF ", NaN " NAN ".
std::string plainNumber(float value);
// The nearest whole number, halves away from zero. Values from 32767.5 up
// are held at 32767, values from -32768.5 down at -32768, and NaN gives 0.
int screenColumn(float value);

}  // namespace keylark
