// Number and clock texts. Every number form starts from the exact decimal
// significand of a single-precision value, worked out in whole-number
// arithmetic: a float is m * 2^e with a 24-bit m, so |v| * 10^k is a ratio of
// whole numbers of at most 131 bits and can be rounded without ever going
// through a wider floating-point type, which could round twice.
#include "console/number_text.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace keylark {
namespace {

using Wide = unsigned __int128;

// 5^0 to 5^55, the largest power of five below 2^128.
constexpr std::array<Wide, 56> powersOfFive = [] {
    std::array<Wide, 56> powers{};
    Wide power = 1;
    for (auto& entry : powers) {
        entry = power;
        power *= 5;
    }
    return powers;
}();

// 10^0 to 10^19, every power of ten a 64-bit word holds.
constexpr std::array<std::uint64_t, 20> powersOfTen = [] {
    std::array<std::uint64_t, 20> powers{};
    std::uint64_t power = 1;
    for (auto& entry : powers) {
        entry = power;
        power *= 10;
    }
    return powers;
}();

// The smallest k with 10^k >= 2^n, for n from -1650 to 1650. For n != 0,
// n * log10(2) is never a whole number, so k is its floor plus one; the floor
// of n * log10(2) for n >= 0 is (n * 78913) >> 18 over that whole range.
int ceilLog10OfPowerOfTwo(int n) {
    if (n == 0) {
        return 0;
    }
    if (n > 0) {
        return ((n * 78913) >> 18) + 1;
    }
    return -((-n * 78913) >> 18);
}

// Rounds the whole number x / 2^shift to the nearest, a tie to the even one,
// for x given as three 64-bit words (least first), a shift from 1 to 191 and
// a quotient below 2^64.
std::uint64_t shiftRoundedToEven(const std::array<std::uint64_t, 3>& x, int shift) {
    auto bitsFrom = [&x](int position) -> std::uint64_t {
        int word = position / 64;
        int offset = position % 64;
        if (word >= 3) {
            return 0;
        }
        std::uint64_t bits = x[word] >> offset;
        if (offset != 0 && word + 1 < 3) {
            bits |= x[word + 1] << (64 - offset);
        }
        return bits;
    };
    std::uint64_t quotient = bitsFrom(shift);
    int halfBit = shift - 1;
    bool half = (x[halfBit / 64] >> (halfBit % 64)) & 1;
    if (!half) {
        return quotient;
    }
    bool belowHalf = (x[halfBit / 64] & ((std::uint64_t{1} << (halfBit % 64)) - 1)) != 0;
    for (int word = 0; word < halfBit / 64; ++word) {
        belowHalf = belowHalf || x[word] != 0;
    }
    return (belowHalf || (quotient & 1)) ? quotient + 1 : quotient;
}

// |v| * 10^k rounded to the nearest whole number, a tie to the even one, for
// |v| = m * 2^e; the result is below 2^29 for the k that decimalDigits picks.
std::uint32_t scaledSignificand(std::uint32_t m, int e, int k) {
    if (k < 0) {
        // m * 2^e / (5^j * 2^j): the numerator m * 2^(e - j) is whole, since
        // a negative k only comes with e > j, and stays below 2^97.
        int j = -k;
        Wide numerator = Wide{m} << (e - j);
        Wide denominator = powersOfFive[j];
        Wide quotient = numerator / denominator;
        Wide twiceRemainder = (numerator % denominator) * 2;
        if (twiceRemainder > denominator || (twiceRemainder == denominator && (quotient & 1))) {
            ++quotient;
        }
        return static_cast<std::uint32_t>(quotient);
    }
    // m * 5^k * 2^(e + k): the product m * 5^k takes up to 131 bits.
    Wide power = powersOfFive[k];
    Wide low = Wide{m} * static_cast<std::uint64_t>(power);
    Wide high = Wide{m} * static_cast<std::uint64_t>(power >> 64) + (low >> 64);
    int shift = -(e + k);
    if (shift <= 0) {
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(low) << -shift);
    }
    std::array<std::uint64_t, 3> product{static_cast<std::uint64_t>(low), static_cast<std::uint64_t>(high),
                                         static_cast<std::uint64_t>(high >> 64)};
    return static_cast<std::uint32_t>(shiftRoundedToEven(product, shift));
}

// The number of decimal digits of a whole number; 0 has one.
int digitCount(std::uint64_t number) {
    int count = 1;
    while (count < 20 && number >= powersOfTen[count]) {
        ++count;
    }
    return count;
}

// number with its last dropCount digits dropped, rounded half up: one is
// added when the first dropped digit is 5 or more. number has at most 19
// digits; dropping more digits than it has gives 0.
std::uint64_t dropDigitsHalfUp(std::uint64_t number, int dropCount) {
    if (dropCount <= 0) {
        return number;
    }
    if (dropCount >= 20) {
        return 0;
    }
    std::uint64_t kept = number / powersOfTen[dropCount];
    std::uint64_t firstDropped = number / powersOfTen[dropCount - 1] % 10;
    return firstDropped >= 5 ? kept + 1 : kept;
}

// Writes the digits of number into text, which has room for 20, and returns
// how many were written.
int writeDigits(char* text, std::uint64_t number) {
    int count = digitCount(number);
    for (int place = count - 1; place >= 0; --place) {
        text[place] = static_cast<char>('0' + number % 10);
        number /= 10;
    }
    return count;
}

// Appends a whole number from 0 to 99 as two digits; other values are
// brought into that range first, since a clock or date field never holds them.
void appendTwoDigits(std::string& text, int number) {
    number = ((number % 100) + 100) % 100;
    text += static_cast<char>('0' + number / 10);
    text += static_cast<char>('0' + number % 10);
}

// The two-digit number in text at the zero-based position and the one after
// it, stopping at the first character that is not a digit or is missing.
float twoDigitNumber(std::string_view text, std::size_t position) {
    float number = 0;
    for (std::size_t index = position; index < position + 2 && index < text.size(); ++index) {
        char character = text[index];
        if (character < '0' || character > '9') {
            break;
        }
        number = number * 10 + static_cast<float>(character - '0');
    }
    return number;
}

// The text of an infinity or NaN in a field, which the drill never shows.
std::string nonFiniteField(const FieldTemplate& field, float value) {
    std::string text(field.prefix);
    text += '%';
    text += std::signbit(value) && !std::isnan(value) ? '-' : ' ';
    text += std::isnan(value) ? "NAN" : "INF";
    return text;
}

// The exponent form of a field whose signed integer part is five or more
// characters too long: the significand shortened half up to p - 1 + d digits,
// p - 1 of them before the point and the power chosen to match.
std::string exponentField(const FieldTemplate& field, bool negative, DecimalDigits digits) {
    int kept = field.positions - 1 + field.decimals;
    int significandDigits = digitCount(digits.significand);
    std::uint64_t shortened;
    int power;  // of the last kept digit
    if (significandDigits > kept) {
        shortened = dropDigitsHalfUp(digits.significand, significandDigits - kept);
        power = significandDigits - kept - digits.scale;
        if (shortened == powersOfTen[kept]) {
            shortened /= 10;
            ++power;
        }
    } else {
        shortened = digits.significand * powersOfTen[kept - significandDigits];
        power = -(kept - significandDigits) - digits.scale;
    }
    int exponent = power + field.decimals;

    char keptDigits[20];
    writeDigits(keptDigits, shortened);
    std::string text;
    text.reserve(field.prefix.size() + kept + 8);
    text += field.prefix;
    text += '%';
    text += negative ? '-' : ' ';
    text.append(keptDigits, field.positions - 1);
    if (field.decimals > 0) {
        text += '.';
        text.append(keptDigits + field.positions - 1, field.decimals);
    }
    text += 'E';
    text += exponent < 0 ? '-' : '+';
    int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude >= 100) {
        text += static_cast<char>('0' + magnitude / 100);
    }
    appendTwoDigits(text, magnitude % 100);
    return text;
}

}  // namespace

std::string clockText(const LocalTime& time) {
    int hours = time.hour;
    int minutes = time.minute;
    int seconds = time.second;
    if (time.microsecond >= 500'000) {
        ++seconds;
        if (seconds == 60) {
            seconds = 0;
            ++minutes;
            if (minutes == 60) {
                minutes = 0;
                ++hours;  // 23:59:59.5 becomes 24:00:00, never 00:00:00
            }
        }
    }
    std::string text;
    appendTwoDigits(text, hours);
    text += ':';
    appendTwoDigits(text, minutes);
    text += ':';
    appendTwoDigits(text, seconds);
    return text;
}

std::string dateText(const LocalTime& time) {
    std::string text;
    appendTwoDigits(text, time.month);
    text += '-';
    appendTwoDigits(text, time.day);
    text += '-';
    appendTwoDigits(text, time.year / 100);
    appendTwoDigits(text, time.year % 100);
    return text;
}

std::string clockText(ClockDevice& clock) { return clockText(clock.localTime()); }

std::string dateText(ClockDevice& clock) { return dateText(clock.localTime()); }

ClockTime readClockTime(std::string_view text) {
    return ClockTime{twoDigitNumber(text, 0), twoDigitNumber(text, 3), twoDigitNumber(text, 6)};
}

DecimalDigits decimalDigits(float value) {
    std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    int biasedExponent = static_cast<int>((bits >> 23) & 0xFF);
    std::uint32_t fraction = bits & 0x7F'FFFF;
    if (biasedExponent == 0xFF || (biasedExponent == 0 && fraction == 0)) {
        return {};
    }
    // |value| = m * 2^e, and 2^(E-1) <= |value| < 2^E.
    std::uint32_t m;
    int e;
    int upperExponent;
    if (biasedExponent == 0) {
        m = fraction;
        e = -149;
        upperExponent = static_cast<int>(std::bit_width(fraction)) - 149;
    } else {
        m = fraction | 0x80'0000;
        e = biasedExponent - 150;
        upperExponent = biasedExponent - 126;
    }
    // The smallest k with 2^(E-1) * 10^k >= 2^24, that is 10^k >= 2^(25-E).
    int scale = ceilLog10OfPowerOfTwo(25 - upperExponent);
    return {scaledSignificand(m, e, scale), scale};
}

std::string formatField(const FieldTemplate& field, float value) {
    if (!std::isfinite(value)) {
        return nonFiniteField(field, value);
    }
    bool negative = value < 0;
    int decimals = field.decimals;
    DecimalDigits digits = decimalDigits(value);

    // N = |value| * 10^decimals, shortened half up, as digits: at most nine
    // of the significand and, for large values, up to 33 zeros behind them.
    char shortened[64];
    int length;
    if (value == 0) {
        length = writeDigits(shortened, 0);
    } else if (digits.scale <= decimals) {
        length = writeDigits(shortened, digits.significand);
        for (int zeros = decimals - digits.scale; zeros > 0; --zeros) {
            shortened[length++] = '0';
        }
    } else {
        length = writeDigits(shortened, dropDigitsHalfUp(digits.significand, digits.scale - decimals));
    }
    // Leading zeros up to one digit before the point: 5 cents read 0.05.
    int leadingZeros = length <= decimals ? decimals + 1 - length : 0;
    int integerDigits = length + leadingZeros - decimals;
    int commas = field.grouping ? (integerDigits - 1) / 3 : 0;
    int signedLength = (negative ? 1 : 0) + integerDigits + commas;

    int excess = signedLength - field.positions;
    if (excess >= 5) {
        return exponentField(field, negative, digits);
    }
    // One string of the final length, written in place.
    int bodyLength = excess > 0 ? 1 + signedLength : field.positions;
    std::string text(field.prefix.size() + bodyLength + (decimals > 0 ? decimals + 1 : 0), ' ');
    char* out = text.data() + field.prefix.copy(text.data(), field.prefix.size());
    if (excess > 0) {
        *out++ = '%';
    } else {
        out += -excess;
    }
    if (negative) {
        *out++ = '-';
    }
    // The digits of N with the leading zeros in front, then split at the point.
    auto digitAt = [&](int index) { return index < leadingZeros ? '0' : shortened[index - leadingZeros]; };
    for (int index = 0; index < integerDigits; ++index) {
        if (index > 0 && field.grouping && (integerDigits - index) % 3 == 0) {
            *out++ = ',';
        }
        *out++ = digitAt(index);
    }
    if (decimals > 0) {
        *out++ = '.';
        for (int index = integerDigits; index < integerDigits + decimals; ++index) {
            *out++ = digitAt(index);
        }
    }
    return text;
}

std::string plainNumber(float value) {
    if (std::isnan(value)) {
        return " NAN ";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-INF " : " INF ";
    }
    char text[24];
    int length = 0;
    text[length++] = value < 0 ? '-' : ' ';
    if (value == 0) {
        text[length++] = '0';
        text[length++] = ' ';
        return std::string(text, length);
    }

    // Seven significant digits, half up, without trailing zeros:
    // |value| is about kept * 10^power.
    DecimalDigits digits = decimalDigits(value);
    int dropCount = digitCount(digits.significand) - 7;
    std::uint64_t kept = dropDigitsHalfUp(digits.significand, dropCount);
    int power = dropCount - digits.scale;
    if (kept == powersOfTen[7]) {
        kept /= 10;
        ++power;
    }
    while (kept % 10 == 0) {
        kept /= 10;
        ++power;
    }
    char keptDigits[20];
    int keptCount = writeDigits(keptDigits, kept);
    int beforePoint = keptCount + power;

    if (power < -7 || beforePoint > 7) {
        text[length++] = keptDigits[0];
        if (keptCount > 1) {
            text[length++] = '.';
            for (int index = 1; index < keptCount; ++index) {
                text[length++] = keptDigits[index];
            }
        }
        int exponent = beforePoint - 1;
        int magnitude = exponent < 0 ? -exponent : exponent;
        text[length++] = 'E';
        text[length++] = exponent < 0 ? '-' : '+';
        text[length++] = static_cast<char>('0' + magnitude / 10);
        text[length++] = static_cast<char>('0' + magnitude % 10);
    } else if (beforePoint >= 1) {
        for (int index = 0; index < beforePoint; ++index) {
            text[length++] = index < keptCount ? keptDigits[index] : '0';
        }
        if (keptCount > beforePoint) {
            text[length++] = '.';
            for (int index = beforePoint; index < keptCount; ++index) {
                text[length++] = keptDigits[index];
            }
        }
    } else {
        text[length++] = '.';
        for (int zeros = -beforePoint; zeros > 0; --zeros) {
            text[length++] = '0';
        }
        for (int index = 0; index < keptCount; ++index) {
            text[length++] = keptDigits[index];
        }
    }
    text[length++] = ' ';
    return std::string(text, length);
}

int screenColumn(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (!(value > -32768.5f)) {
        return -32768;
    }
    if (!(value < 32767.5f)) {
        return 32767;
    }
    return static_cast<int>(std::round(value));
}

}  // namespace keylark
