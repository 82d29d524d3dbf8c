// Fuzzes the number texts: any float bit pattern, in all three field
// templates and in the plain number form, must read exactly as the digit
// string oracle writes it.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/number_text.hpp"
#include "fakes/exact_decimal.hpp"
#include "fuzz_input.hpp"

namespace {

using namespace keylark;

// Reports both texts before stopping, so a crash log shows the value.
void checkSame(const char* what, float value, const std::string& got, const std::string& wanted) {
    if (got == wanted) return;
    std::fprintf(stderr, "%s of %a (%.9g): got \"%s\", exact \"%s\"\n", what, static_cast<double>(value),
                 static_cast<double>(value), got.c_str(), wanted.c_str());
    fuzz::check(false, "number text equals the exact decimal oracle");
}

}  // namespace

// The first four bytes are the bit pattern, low byte first; NaN and the
// infinities are left out, since the oracle works on finite values only.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    std::uint32_t bits = std::uint32_t{data[0]} | std::uint32_t{data[1]} << 8 | std::uint32_t{data[2]} << 16 |
        std::uint32_t{data[3]} << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) return 0;

    exact::Significand significand = exact::exactSignificand(value);
    DecimalDigits digits = decimalDigits(value);
    checkSame("decimalDigits", value, std::to_string(digits.significand) + "e-" + std::to_string(digits.scale),
              significand.digits + "e-" + std::to_string(significand.scale));
    checkSame("\"###.##\"", value, formatField(decimalTemplate, value),
              exact::exactFormatField(decimalTemplate, value, significand));
    checkSame("\"#####,\"", value, formatField(countTemplate, value),
              exact::exactFormatField(countTemplate, value, significand));
    checkSame("\"MINUTES: ###.##\"", value, formatField(minutesTemplate, value),
              exact::exactFormatField(minutesTemplate, value, significand));
    checkSame("plainNumber", value, plainNumber(value), exact::exactPlainNumber(value, significand));
    return 0;
}
