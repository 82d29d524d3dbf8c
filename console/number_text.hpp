// How the drill computes with numbers and turns them, the clock and the date
// into texts. All single precision, one rounded operation at a time.
#pragma once

#include <string>
#include <string_view>

#include "console/platform.hpp"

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
// Reads the clock text now, once.
std::string clockText(Platform& platform);
std::string dateText(Platform& platform);

ClockTime readClockTime(std::string_view text);

// A field template: positions before the point (a "," counts one), decimals,
// grouping in threes, and the literal prefix.
struct FieldTemplate {
    int positions;
    int decimals;
    bool grouping;
    std::string_view prefix;
};

inline constexpr FieldTemplate decimalTemplate{3, 2, false, ""};          // "###.##"
inline constexpr FieldTemplate countTemplate{6, 0, true, ""};             // "#####,"
inline constexpr FieldTemplate minutesTemplate{3, 2, false, "MINUTES: "};  // "MINUTES: ###.##"

std::string formatField(const FieldTemplate& field, float value);
// The plain number form: sign or blank, digits, one trailing blank.
std::string plainNumber(float value);
// The nearest whole number, halves away from zero.
int screenColumn(float value);

}  // namespace keylark
