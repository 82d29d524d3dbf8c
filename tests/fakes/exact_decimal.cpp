// Exact decimal expansions and number texts by digit-string arithmetic. The
// digit strings live in fixed buffers and are worked on character by
// character, so that hundreds of thousands of values still check quickly in
// an unoptimised sanitizer build.
#include "fakes/exact_decimal.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace keylark::exact {
namespace {

// Characters in a fixed buffer: a digit string (most significant first) or
// a text being built. 256 is room for the exact expansion of any float,
// which has at most 39 digits before the point and 149 after it.
struct Chars {
    char at[256];
    int length = 0;

    void add(char character) { at[length++] = character; }
    void add(const char* text) {
        while (*text != '\0') {
            add(*text++);
        }
    }
    void add(const Chars& other, int from, int count) {
        if (count > 0) {
            std::memcpy(at + length, other.at + from, static_cast<std::size_t>(count));
            length += count;
        }
    }
    void addRepeated(char character, int count) {
        if (count > 0) {
            std::memset(at + length, character, static_cast<std::size_t>(count));
            length += count;
        }
    }
    std::string text() const { return std::string(at, static_cast<std::size_t>(length)); }
};

Chars charsOf(const std::string& text) {
    Chars chars;
    chars.length = static_cast<int>(text.copy(chars.at, sizeof chars.at));
    return chars;
}

// Adds one to the digit string, carrying as far as needed; 999 becomes 1000.
void increment(Chars& digits) {
    for (int index = digits.length - 1; index >= 0; --index) {
        if (digits.at[index] != '9') {
            ++digits.at[index];
            return;
        }
        digits.at[index] = '0';
    }
    for (int index = digits.length; index > 0; --index) {
        digits.at[index] = digits.at[index - 1];
    }
    digits.at[0] = '1';
    ++digits.length;
}

// The exact decimal of |value|: digits times 10^exponent, with no leading or
// trailing zeros (zero is "0").
struct Decimal {
    Chars digits;
    int exponent = 0;
};

// Multiplies a digit string held least significant first by a factor below
// 10^18, in place.
void multiplyReversed(Chars& reversed, std::uint64_t factor) {
    std::uint64_t carry = 0;
    for (int index = 0; index < reversed.length; ++index) {
        std::uint64_t product = static_cast<std::uint64_t>(reversed.at[index] - '0') * factor + carry;
        reversed.at[index] = static_cast<char>('0' + product % 10);
        carry = product / 10;
    }
    for (; carry > 0; carry /= 10) {
        reversed.add(static_cast<char>('0' + carry % 10));
    }
}

Decimal exactDecimal(float value) {
    Decimal result;
    if (value == 0) {
        result.digits.add('0');
        return result;
    }
    int binaryExponent = 0;
    float fraction = std::frexp(std::fabs(value), &binaryExponent);
    // Every float is a 24-bit whole number times a power of two.
    auto whole = static_cast<std::uint32_t>(std::ldexp(fraction, 24));
    int power = binaryExponent - 24;

    Chars reversed;
    for (; whole > 0; whole /= 10) {
        reversed.add(static_cast<char>('0' + whole % 10));
    }
    if (power >= 0) {
        for (int left = power; left > 0; left -= 56) {
            multiplyReversed(reversed, std::uint64_t{1} << (left < 56 ? left : 56));
        }
    } else {
        // whole / 2^n = whole * 5^n / 10^n
        for (int left = -power; left > 0; left -= 24) {
            std::uint64_t factor = 1;
            for (int step = 0; step < left && step < 24; ++step) {
                factor *= 5;
            }
            multiplyReversed(reversed, factor);
        }
        result.exponent = power;
    }
    int lowest = 0;
    while (reversed.at[lowest] == '0') {
        ++lowest;
        ++result.exponent;
    }
    for (int index = reversed.length - 1; index >= lowest; --index) {
        result.digits.add(reversed.at[index]);
    }
    return result;
}

// Whether a * 10^shift >= b, for non-zero decimals.
bool atLeast(const Decimal& a, int shift, const Decimal& b) {
    int orderA = a.digits.length + a.exponent + shift;
    int orderB = b.digits.length + b.exponent;
    if (orderA != orderB) {
        return orderA > orderB;
    }
    int longer = a.digits.length > b.digits.length ? a.digits.length : b.digits.length;
    for (int index = 0; index < longer; ++index) {
        char digitA = index < a.digits.length ? a.digits.at[index] : '0';
        char digitB = index < b.digits.length ? b.digits.at[index] : '0';
        if (digitA != digitB) {
            return digitA > digitB;
        }
    }
    return true;
}

// For E from -148 to 128, the smallest k with 2^(E-1) * 10^k >= 2^24, found
// by trying every k in turn on the exact decimal of 2^(E-1).
int scaleFor(int upperExponent) {
    static const std::array<int, 277> table = [] {
        std::array<int, 277> scales{};
        Decimal limit;
        limit.digits.add("16777216");
        for (int exponent = -148; exponent <= 128; ++exponent) {
            Decimal power = exactDecimal(std::ldexp(1.0f, exponent - 1));
            int scale = -60;
            while (!atLeast(power, scale, limit)) {
                ++scale;
            }
            scales[exponent + 148] = scale;
        }
        return scales;
    }();
    return table.at(upperExponent + 148);
}

// The digit string with its last dropCount digits dropped, one added when
// the first dropped digit is 5 or more; dropping every digit leaves "0" or "1".
Chars droppedHalfUp(const Chars& digits, int dropCount) {
    Chars kept;
    if (dropCount > digits.length) {
        kept.add('0');
        return kept;
    }
    kept.add(digits, 0, digits.length - dropCount);
    if (kept.length == 0) {
        kept.add('0');
    }
    if (digits.at[digits.length - dropCount] >= '5') {
        increment(kept);
    }
    return kept;
}

// The significand shortened half up to count digits; power receives the
// power of ten of the last digit, so |value| is about result * 10^power.
Chars shortenedTo(const Significand& significand, int count, int& power) {
    Chars digits = charsOf(significand.digits);
    if (digits.length <= count) {
        power = -(count - digits.length) - significand.scale;
        digits.addRepeated('0', count - digits.length);
        return digits;
    }
    Chars kept = droppedHalfUp(digits, digits.length - count);
    power = digits.length - count - significand.scale;
    if (kept.length > count) {
        --kept.length;
        ++power;
    }
    return kept;
}

// "E", the sign and the power as at least two digits.
void addPower(Chars& text, int power) {
    int magnitude = power < 0 ? -power : power;
    text.add('E');
    text.add(power < 0 ? '-' : '+');
    if (magnitude >= 100) {
        text.add(static_cast<char>('0' + magnitude / 100));
    }
    text.add(static_cast<char>('0' + magnitude / 10 % 10));
    text.add(static_cast<char>('0' + magnitude % 10));
}

}  // namespace

Significand exactSignificand(float value) {
    if (!std::isfinite(value)) {
        throw std::invalid_argument("no exact decimal for infinities or NaN");
    }
    if (value == 0) {
        return {};
    }
    int upperExponent = 0;
    std::frexp(value, &upperExponent);  // 2^(E-1) <= |value| < 2^E
    int scale = scaleFor(upperExponent);
    Decimal scaled = exactDecimal(value);
    scaled.exponent += scale;

    // Round digits * 10^exponent to a whole number, a tie to the even one.
    const Chars& digits = scaled.digits;
    Chars whole;
    if (scaled.exponent >= 0) {
        whole = digits;
        whole.addRepeated('0', scaled.exponent);
        return {whole.text(), scale};
    }
    int cut = digits.length + scaled.exponent;  // digits before the point
    if (cut > 0) {
        whole.add(digits, 0, cut);
    } else {
        whole.add('0');
    }
    char firstFraction = cut >= 0 ? digits.at[cut] : '0';
    // With no trailing zeros, digits follow the first fraction digit exactly
    // when it is not the last digit.
    bool moreAfterIt = cut >= 0 ? cut + 1 < digits.length : true;
    bool up = firstFraction > '5' ||
        (firstFraction == '5' && (moreAfterIt || (whole.at[whole.length - 1] - '0') % 2 == 1));
    if (up) {
        increment(whole);
    }
    return {whole.text(), scale};
}

std::string exactFormatField(const FieldTemplate& field, float value, const Significand& significand) {
    const int positions = field.positions;
    const int decimals = field.decimals;
    const bool negative = value < 0;

    // N = |value| * 10^decimals shortened half up, then with leading zeros
    // up to one digit before the point.
    Chars digits = charsOf(significand.digits);
    Chars shortened;
    if (value == 0) {
        shortened.add('0');
    } else if (significand.scale <= decimals) {
        shortened = digits;
        shortened.addRepeated('0', decimals - significand.scale);
    } else {
        shortened = droppedHalfUp(digits, significand.scale - decimals);
    }
    Chars padded;
    padded.addRepeated('0', decimals + 1 - shortened.length);
    padded.add(shortened, 0, shortened.length);
    int wholeLength = padded.length - decimals;

    Chars signedWhole;
    if (negative) {
        signedWhole.add('-');
    }
    for (int index = 0; index < wholeLength; ++index) {
        if (field.grouping && index > 0 && (wholeLength - index) % 3 == 0) {
            signedWhole.add(',');
        }
        signedWhole.add(padded.at[index]);
    }

    Chars text;
    for (char character : field.prefix) {
        text.add(character);
    }
    if (signedWhole.length - positions >= 5) {
        int power = 0;
        Chars kept = shortenedTo(significand, positions - 1 + decimals, power);
        text.add('%');
        text.add(negative ? '-' : ' ');
        text.add(kept, 0, positions - 1);
        if (decimals > 0) {
            text.add('.');
            text.add(kept, positions - 1, decimals);
        }
        addPower(text, power + decimals);
        return text.text();
    }
    if (signedWhole.length <= positions) {
        text.addRepeated(' ', positions - signedWhole.length);
    } else {
        text.add('%');
    }
    text.add(signedWhole, 0, signedWhole.length);
    if (decimals > 0) {
        text.add('.');
        text.add(padded, wholeLength, decimals);
    }
    return text.text();
}

std::string exactPlainNumber(float value, const Significand& significand) {
    if (value == 0) {
        return " 0 ";
    }
    int power = 0;
    Chars kept = shortenedTo(significand, 7, power);
    while (kept.at[kept.length - 1] == '0') {
        --kept.length;
        ++power;
    }
    int beforePoint = kept.length + power;

    Chars text;
    text.add(value < 0 ? '-' : ' ');
    if (power < -7 || beforePoint > 7) {
        text.add(kept.at[0]);
        if (kept.length > 1) {
            text.add('.');
            text.add(kept, 1, kept.length - 1);
        }
        addPower(text, beforePoint - 1);
    } else if (beforePoint >= kept.length) {
        text.add(kept, 0, kept.length);
        text.addRepeated('0', beforePoint - kept.length);
    } else if (beforePoint >= 1) {
        text.add(kept, 0, beforePoint);
        text.add('.');
        text.add(kept, beforePoint, kept.length - beforePoint);
    } else {
        text.add('.');
        text.addRepeated('0', -beforePoint);
        text.add(kept, 0, kept.length);
    }
    text.add(' ');
    return text.text();
}

std::string exactFormatField(const FieldTemplate& field, float value) {
    return exactFormatField(field, value, exactSignificand(value));
}

std::string exactPlainNumber(float value) { return exactPlainNumber(value, exactSignificand(value)); }

}  // namespace keylark::exact
