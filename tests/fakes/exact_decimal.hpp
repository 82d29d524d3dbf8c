// A second, deliberately plain way to get the number texts, used to check the
// real ones over many values: the float is written out as its full exact
// decimal expansion with a digit-string big number, and every rounding is
// done on those digit strings. Simple on purpose, and it shares no code
// with console/number_text.cpp.
#pragma once

#include <string>

#include "console/number_text.hpp"

namespace keylark::exact {

// The decimal significand as digits: |value| * 10^scale rounded to the
// nearest whole number, ties to even, with the scale that brings the lower
// power of two of |value| to 2^24 or just above. Zero gives "0" and 0; the
// value must be finite.
struct Significand {
    std::string digits = "0";
    int scale = 0;
};

Significand exactSignificand(float value);

// The field text and the plain number form, worked out from the significand
// of value (which must be exactSignificand(value)) by string rounding.
std::string exactFormatField(const FieldTemplate& field, float value, const Significand& significand);
std::string exactPlainNumber(float value, const Significand& significand);

// The same, working out the significand first.
std::string exactFormatField(const FieldTemplate& field, float value);
std::string exactPlainNumber(float value);

}  // namespace keylark::exact
