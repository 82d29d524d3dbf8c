/*
 * Checks the number, date and clock texts in two ways: against tables of expected results, and
 * against a second, exact calculation over more than 200,000 floats. The tables sit at namespace
 * scope because each is used twice, once on the console's functions and once on the exact
 * calculation, which is thus checked itself before it serves as the judge. A value goes first to a
 * decimal significand and scale, then to a field or plain text, and the comparison looks at both
 * stages, so a mismatch shows which one differs. The sample is built from a fixed seed, so a
 * failure can be repeated.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "console/number_text.hpp"
#include "fakes/exact_decimal.hpp"

namespace keylark {

// Readable failure messages for the two result records.
void PrintTo(const DecimalDigits& digits, std::ostream* out) {
    *out << digits.significand << " * 10^" << -digits.scale;
}
// GoogleTest finds PrintTo through the namespace of the argument's type, so this overload has to
// stay in keylark; inside the unnamed namespace below it would not be found. The numbers are not
// padded: 08:09:05 prints as 8:9:5.
void PrintTo(const ClockTime& time, std::ostream* out) {
    *out << time.hours << ":" << time.minutes << ":" << time.seconds;
}

namespace {

// Serves both as an input to the formatters and as the direction in which std::nextafter walks.
constexpr float infinity = std::numeric_limits<float>::infinity();

// One row for either the clock or the date text. The time is filled by position: year, month, day,
// hour, minute, second, microsecond.
struct ClockCase {
    const char* name;
    LocalTime time;
    const char* expected;
};

// The rounding has to carry through the fields: 9:59:59.990000 plus half a second is past
// 10:00:00, so seconds and minutes both go to 00 and the hour goes up.
TEST(ClockText, RoundsToTheNearestSecondAtTheHalfSecond) {
    const ClockCase cases[] = {
        {"Below the half second", {2024, 12, 21, 9, 5, 7, 490'000}, "09:05:07"},
        {"At the half second", {2024, 12, 21, 9, 5, 7, 500'000}, "09:05:08"},
        {"Seconds carry into minutes", {2024, 12, 21, 9, 5, 59, 500'000}, "09:06:00"},
        {"Minutes carry into hours", {2024, 12, 21, 9, 59, 59, 990'000}, "10:00:00"},
        {"Last whole second of the day", {2024, 12, 21, 23, 59, 59, 490'000}, "23:59:59"},
        // The hours are not brought back to 0 in the last half second.
        {"Last half second of the day", {2024, 12, 21, 23, 59, 59, 500'000}, "24:00:00"},
        {"One microsecond before the half", {2024, 12, 21, 23, 59, 59, 499'999}, "23:59:59"},
        {"Midnight", {2024, 12, 22, 0, 0, 0, 0}, "00:00:00"},
    };
    for (const ClockCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(clockText(row.time), row.expected);
    }
}

// The date does not round as the clock does: at 23:59:59.999999 it is still the 21st, although the
// clock text for that reading would be 24:00:00.
TEST(DateText, MonthDayAndFourDigitYear) {
    const ClockCase cases[] = {
        {"7 March 1985", {1985, 3, 7, 12, 0, 0, 0}, "03-07-1985"},
        {"1 January 2000", {2000, 1, 1, 0, 0, 0, 0}, "01-01-2000"},
        {"21 December 2024", {2024, 12, 21, 23, 59, 59, 999'999}, "12-21-2024"},
    };
    for (const ClockCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(dateText(row.time), row.expected);
    }
}

// The first two readings differ just in their microseconds and round to different seconds, so a
// text kept from the first call would show up in the second.
TEST(ClockText, ReadsThePlatformClockOncePerCallAndKeepsNothing) {
    const LocalTime readings[] = {
        {2024, 12, 21, 9, 5, 7, 490'000},
        {2024, 12, 21, 9, 5, 7, 500'000},
        {2024, 12, 31, 23, 59, 59, 600'000},
    };
    int reads = 0;
    ClockDevice clock;
    // Each call hands out the next reading and counts itself. There are three readings, so a
    // fourth call in this test would run past the array.
    clock.localTime = [&] { return readings[reads++]; };
    EXPECT_EQ(clockText(clock), "09:05:07");
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(clockText(clock), "09:05:08");
    EXPECT_EQ(reads, 2);
    // The third reading is 0.6 seconds before the new year, and the date must not round up into
    // it.
    EXPECT_EQ(dateText(clock), "12-31-2024");
    EXPECT_EQ(reads, 3);
}

// Reads back what clockText writes, which includes 24 as an hour. In "12:3" the minutes come from
// the one digit there is, and the missing seconds count as 0.
TEST(ReadClockTime, ReadsTheThreeTwoDigitNumbers) {
    struct ReadCase {
        const char* text;
        ClockTime expected;
    };
    const ReadCase cases[] = {
        {"24:00:00", {24, 0, 0}},
        {"08:09:05", {8, 9, 5}},
        {"23:59:59", {23, 59, 59}},
        // A cut-off text reads as far as its digits go instead of past its end.
        {"12:3", {12, 3, 0}},
    };
    for (const ReadCase& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(readClockTime(row.text), row.expected);
    }
}

// The value is the significand times 10 to the power of minus scale: 100 is 100,000,000 with scale
// 6, and a negative scale stands for zeros to the right.
struct SignificandCase {
    const char* name;
    float value;
    DecimalDigits expected;
};

// The nonzero rows have eight or nine digits. The float nearest to 2.675 is about 2.67499995,
// which times 10^7 is 26,749,999.5 and a little more, so it becomes 26,750,000 and later rounds to
// 2.68. The one nearest to 0.005 gives 49,999,999 at scale 10, just under the half, so it later
// rounds to 0.00. Changing the digit count would move such cases.
const SignificandCase significandCases[] = {
    {"Zero", 0.0f, {0, 0}},
    {"100", 100.0f, {100'000'000, 6}},
    {"Nearest to 2.675", 2.675f, {26'750'000, 7}},
    {"Nearest to 1.005", 1.005f, {100'500'000, 8}},
    {"Nearest to 0.005", 0.005f, {49'999'999, 10}},
    {"Sign is dropped", -100.0f, {100'000'000, 6}},
    {"2^24", 16'777'216.0f, {16'777'216, 0}},
    {"Largest float", std::numeric_limits<float>::max(), {34'028'235, -31}},
    {"Smallest normal float", std::numeric_limits<float>::min(), {117'549'435, 46}},
    {"Smallest subnormal float", std::numeric_limits<float>::denorm_min(), {140'129'846, 53}},
    // Near ties that |v| * 10^k taken in double precision rounds the wrong way.
    {"Near tie, tiny value, rounds up", 0x1.d624acp-54f, {101'946'067, 24}},
    {"Near tie, tiny value, rounds down", 0x1.177dacp-43f, {124'118'895, 21}},
    {"Near tie, large value, rounds up", 0x1.0885a6p+79f, {62'458'507, -16}},
    {"Near tie, large value, rounds down", 0x1.51711cp+117f, {219'012'271, -27}},
};

TEST(DecimalDigits, ExactSignificandAndScale) {
    for (const SignificandCase& row : significandCases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(decimalDigits(row.value), row.expected);
    }
}

// Shared by the three templates. The expected text is compared whole, so leading blanks count.
struct FieldCase {
    const char* name;
    float value;
    const char* expected;
};

// The field is six characters wide, and a longer text is written in full behind a %. 9999999.00 is
// four characters over and still written out; 10000000.00 is five over and takes the exponent
// form. There the mantissa can carry too: 99,995,000 is 99.995E+06, which rounds to 100.00 and is
// rewritten as 10.00E+07.
const FieldCase decimalCases[] = {
    {"Zero", 0.0f, "  0.00"},
    {"Whole number", 5.0f, "  5.00"},
    {"One decimal", 12.3f, " 12.30"},
    {"Exact half cent rounds up", 0.125f, "  0.13"},
    {"Nearest to 2.675 rounds up", 2.675f, "  2.68"},
    {"Nearest to 1.005 rounds up", 1.005f, "  1.01"},
    {"Nearest to 0.005 rounds down", 0.005f, "  0.00"},
    {"Two thirds of 100", 66.666664f, " 66.67"},
    {"Below the carry", 99.994f, " 99.99"},
    {"Carry adds a digit", 99.995f, "100.00"},
    {"Three digits", 123.456f, "123.46"},
    {"Largest that fits", 999.994f, "999.99"},
    {"Carry past the field", 999.995f, "%1000.00"},
    {"One too many", 1000.0f, "%1000.00"},
    {"Two too many", 12'345.0f, "%12345.00"},
    {"Four too many", 9'999'999.0f, "%9999999.00"},
    {"Five too many is the exponent form", 10'000'000.0f, "% 10.00E+06"},
    {"Negative one", -1.0f, " -1.00"},
    {"Negative fills the field", -12.3f, "-12.30"},
    {"Minus sign stays when N is zero", -0.004f, " -0.00"},
    {"Negative one too many", -100.0f, "%-100.00"},
    {"Negative zero has no sign", -0.0f, "  0.00"},
    {"Negative exponent form", -123'456'789.0f, "%-12.35E+07"},
    {"Exponent form carries", 99'995'000.0f, "% 10.00E+07"},
    {"Largest float", std::numeric_limits<float>::max(), "% 34.03E+37"},
};

// The comma takes up one of the six characters, so 99,999 is the largest that fits. The width is
// judged after rounding: 99,999.5 becomes 100,000 and overflows. 16,777,216 is four characters
// over and written out, 123,456,789 is five over and turns into five digits without a comma and an
// exponent.
const FieldCase countCases[] = {
    {"Zero", 0.0f, "     0"},
    {"Whole number", 5.0f, "     5"},
    {"Decimals dropped", 12.3f, "    12"},
    {"Half rounds up", 0.5f, "     1"},
    {"Half rounds up, not to even", 2.5f, "     3"},
    {"Rounds up to a new digit", 99.994f, "   100"},
    {"Rounds up into a comma", 999.99f, " 1,000"},
    {"Comma", 1000.0f, " 1,000"},
    {"Fills the field", 12'345.0f, "12,345"},
    {"Largest that fits", 99'999.0f, "99,999"},
    {"Half below the overflow", 99'999.5f, "%100,000"},
    {"One too many", 100'000.0f, "%100,000"},
    {"Six digits", 123'456.0f, "%123,456"},
    {"2^24", 16'777'216.0f, "%16,777,216"},
    {"Five too many is the exponent form", 123'456'789.0f, "% 12346E+04"},
    {"Negative half rounds away from zero", -5.5f, "    -6"},
    {"Negative one too many", -99'999.0f, "%-99,999"},
};

// The prefix does not count towards the width, and the % comes after it, directly before the
// number.
const FieldCase minutesCases[] = {
    {"Minute and a half", 1.5f, "MINUTES:   1.50"},
    {"One second in minutes", 1.0f / 60.0f, "MINUTES:   0.02"},
    {"Too long", 1000.0f, "MINUTES: %1000.00"},
    {"Exponent form keeps the prefix", 12'345'678.0f, "MINUTES: % 12.35E+06"},
};

// Checks every row of a template's table.
void expectFields(const FieldTemplate& field, const FieldCase* begin, const FieldCase* end) {
    // The end pointer is one past the last row. A failed row does not stop the loop, so one run
    // reports the whole table.
    for (const FieldCase* row = begin; row != end; ++row) {
        SCOPED_TRACE(row->name);
        EXPECT_EQ(formatField(field, row->value), row->expected);
    }
}

TEST(FormatField, DecimalTemplate) { expectFields(decimalTemplate, std::begin(decimalCases), std::end(decimalCases)); }

TEST(FormatField, CountTemplate) { expectFields(countTemplate, std::begin(countCases), std::end(countCases)); }

TEST(FormatField, MinutesTemplate) { expectFields(minutesTemplate, std::begin(minutesCases), std::end(minutesCases)); }

// The expected text includes the sign column in front, blank for a positive number, and the blank
// behind.
struct PlainCase {
    const char* name;
    float value;
    const char* expected;
};

// At most seven significant digits are kept, so 16,777,216 becomes 1.677722E+07. The exponent form
// starts where seven places no longer hold the number: 10,000,000 needs eight digits before the
// point and 0.00000015 needs eight after it, while 0.0000001 still fits.
const PlainCase plainCases[] = {
    {"Zero", 0.0f, " 0 "},
    {"One digit", 5.0f, " 5 "},
    {"Two digits", 23.0f, " 23 "},
    {"Trailing zeros of a whole number stay", 3600.0f, " 3600 "},
    {"Negative", -1.0f, "-1 "},
    {"Decimals", 12.5f, " 12.5 "},
    {"No zero before the point", 0.5f, " .5 "},
    {"Negative fraction", -0.5f, "-.5 "},
    {"Seven significant digits", 1.0f / 3.0f, " .3333333 "},
    {"Nearest to 2.675", 2.675f, " 2.675 "},
    {"Largest without exponent", 9'999'999.0f, " 9999999 "},
    {"Ten million", 10'000'000.0f, " 1E+07 "},
    {"2^24", 16'777'216.0f, " 1.677722E+07 "},
    {"Smallest without exponent", 0.0000001f, " .0000001 "},
    {"Eighth decimal", 0.00000015f, " 1.5E-07 "},
    // The nearest single is 0.0099999998, whose seven digits round up to 1.
    {"Rounding carries into a new digit", 0.01f, " .01 "},
    {"Negative exponent form", -123'456'789.0f, "-1.234568E+08 "},
    {"Smallest subnormal float", std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},
};

TEST(PlainNumber, SignDigitsAndTrailingBlank) {
    for (const PlainCase& row : plainCases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(plainNumber(row.value), row.expected);
    }
}

// The trailing blank of one number meets the sign column of the next, which makes two blanks
// between them.
TEST(PlainNumber, ClockFieldsWrittenOneAfterAnother) {
    EXPECT_EQ(plainNumber(23) + plainNumber(5) + plainNumber(9), " 23  5  9 ");
}

// These have no decimal digits to lay out. The templates mark them with a % and do not pad to the
// field width, and NaN gets the blank sign column of a positive number.
TEST(FormatField, InfinityAndNaNGiveAMarkedText) {
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(formatField(decimalTemplate, infinity), "% INF");
    EXPECT_EQ(formatField(countTemplate, -infinity), "%-INF");
    EXPECT_EQ(formatField(minutesTemplate, notANumber), "MINUTES: % NAN");
    EXPECT_EQ(plainNumber(infinity), " INF ");
    EXPECT_EQ(plainNumber(-infinity), "-INF ");
    EXPECT_EQ(plainNumber(notANumber), " NAN ");
}

TEST(ScreenColumn, NearestWholeNumberHalvesAwayFromZero) {
    struct ColumnCase {
        const char* name;
        float value;
        int expected;
    };
    const ColumnCase cases[] = {
        {"Centre of a 0-character line", 40.5f, 41},
        {"Odd half", 23.5f, 24},
        {"Even half goes up, not to even", 24.5f, 25},
        {"Small half", 1.5f, 2},
        {"Whole", 36.0f, 36},
        {"Just below a half", 0.49999997f, 0},
        {"Just below a negative half", -0.49999997f, 0},
        {"Negative half", -0.5f, -1},
        {"Negative one and a half", -1.5f, -2},
        {"Largest column", 32'767.496f, 32'767},
        {"Smallest column", -32'768.496f, -32'768},
        // Beyond the range the column is held at the nearest end.
        {"Above the range", 32'767.5f, 32'767},
        {"Below the range", -32'768.5f, -32'768},
        {"Infinity", infinity, 32'767},
        {"Negative infinity", -infinity, -32'768},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const ColumnCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(screenColumn(row.value), row.expected);
    }
}

// Eleven characters start at 41 - 5.5 = 35.5, which goes up to 36, so they fill columns 36 to 46.
// Ten characters would also start at 36 and end at 45, half a column further left in their centre.
TEST(ScreenColumn, CentresAnOddLineHalfAColumnRight) {
    volatile float length = 11;
    float start = 41 - length * 0.5f;
    EXPECT_EQ(start, 35.5f);
    EXPECT_EQ(screenColumn(start), 36);
}

TEST(SinglePrecision, EachOperationIsRoundedBeforeTheNext) {
    // volatile keeps the compiler from folding the expressions, so this is
    // the arithmetic the drill itself runs.
    volatile float one = 1;
    volatile float three = 3;
    volatile float seven = 7;
    volatile float twelve = 12;
    volatile float sixty = 60;
    volatile float hundred = 100;
    volatile float oneAndAHalf = 1.5f;

    // The order of operations shows in the last bit: 2 * 100 / 3 gives 66.666664, while 2 / 3 *
    // 100 would give 66.66667.
    float twoThirds = (three - one) * hundred / three;
    EXPECT_EQ(twoThirds, 66.666664f);
    EXPECT_EQ(formatField(decimalTemplate, twoThirds), " 66.67");

    float sevenSixtieths = seven / sixty;
    EXPECT_EQ(sevenSixtieths, 0.11666667f);
    EXPECT_EQ(plainNumber(sevenSixtieths), " .1166667 ");

    // Both operands and the quotient are exact in binary, so no rounding is involved here.
    EXPECT_EQ(twelve / oneAndAHalf, 8.0f);
}

// Runs the exact calculation over the same tables as the tests above. Without this, an error in it
// would look like an error in the console's code in the large comparison below.
TEST(ExactDecimalOracle, ReproducesTheTables) {
    for (const SignificandCase& row : significandCases) {
        SCOPED_TRACE(row.name);
        exact::Significand significand = exact::exactSignificand(row.value);
        // The exact digits are held as text, so the expected number is turned into text for the
        // comparison.
        EXPECT_EQ(significand.digits, std::to_string(row.expected.significand));
        EXPECT_EQ(significand.scale, row.expected.scale);
    }
    for (const FieldCase& row : decimalCases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(exact::exactFormatField(decimalTemplate, row.value), row.expected);
    }
    for (const FieldCase& row : countCases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(exact::exactFormatField(countTemplate, row.value), row.expected);
    }
    for (const FieldCase& row : minutesCases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(exact::exactFormatField(minutesTemplate, row.value), row.expected);
    }
    for (const PlainCase& row : plainCases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(exact::exactPlainNumber(row.value), row.expected);
    }
}

// The value and its neighbours, count floats each way.
void addAround(std::vector<float>& values, float centre, int count) {
    // Adds 1 + 2 * count values. Each step starts from the neighbour before, so the spacing adapts
    // when a power of two is crossed. Around the smallest floats the walk can reach zero and go
    // negative, and at the top it can reach infinity.
    values.push_back(centre);
    float below = centre;
    float above = centre;
    for (int step = 0; step < count; ++step) {
        below = std::nextafter(below, -infinity);
        above = std::nextafter(above, infinity);
        values.push_back(below);
        values.push_back(above);
    }
}

// A fixed sample of single-precision values: every power of two and of ten
// with neighbours, the rounding boundaries of the three templates and of the
// plain form, halves, random bit patterns in the range the drill uses, any
// finite bit pattern and subnormals; the chosen values with both signs.
std::vector<float> sampleValues() {
    std::vector<float> values;
    // 2^-149 is the smallest subnormal float and 2^127 the largest power of two a float holds;
    // ldexp gives each of them exactly.
    for (int exponent = -149; exponent <= 127; ++exponent) {
        addAround(values, std::ldexp(1.0f, exponent), 2);
    }
    for (int exponent = -45; exponent <= 38; ++exponent) {
        // The strings of nines lie half a unit below a carry at seven, six and five significant
        // digits: 9.9999995 cut to seven digits becomes 10. At the top exponent some of these
        // texts overflow, and strtof then returns infinity, which is removed further down.
        for (const char* digit : {"1", "5", "9.9999995", "9.999995", "9.99995"}) {
            std::string text = std::string(digit) + "e" + std::to_string(exponent);
            addAround(values, std::strtof(text.c_str(), nullptr), 2);
        }
    }
    // Half cents: every x.xx5 below 10 and a spread of them below 1000.
    for (int cents = 0; cents < 100'000; cents += cents < 1000 ? 1 : 9) {
        // An odd number of half cents: 535 / 200 is 2.675. The numerator is exact in a float, so
        // the division is the one place where rounding happens.
        addAround(values, static_cast<float>(2 * cents + 1) / 200.0f, 1);
    }
    // Half units below and across the count field's limit.
    for (int whole = 0; whole < 200'000; whole += whole < 2000 ? 1 : 97) {
        // These sums are exact, as a float still has room for halves at 200,000. The two
        // neighbours therefore lie strictly on either side of the tie.
        addAround(values, static_cast<float>(whole) + 0.5f, 1);
    }
    for (float edge :
         {999.995f, 99.995f, 99'999.5f, 999'999.5f, 9'999'999.0f, 10'000'000.0f, 99'999'999.0f, 100'000'000.0f}) {
        // Here 64 neighbours each way cover the places where a text gains a digit, overflows its
        // field or changes to the exponent form.
        addAround(values, edge, 64);
    }

    // Has to come after the walks and texts that can produce infinity, and before the negation,
    // which would copy it with the other sign.
    std::erase_if(values, [](float value) { return !std::isfinite(value); });
    // The count is taken before the loop because the loop appends to the same vector; testing
    // against values.size() would never end.
    std::size_t positiveCount = values.size();
    for (std::size_t index = 0; index < positiveCount; ++index) {
        values.push_back(-values[index]);
    }

    // Random bit patterns, each with a random sign.
    std::mt19937 random(20241221);
    // The biased exponent must be 0 to 254, since 255 would make an infinity or NaN. Fraction and
    // sign are drawn in separate statements, which fixes their order and with it the whole
    // sequence.
    auto bitsOf = [&random](std::uint32_t biasedExponent) {
        std::uint32_t fraction = random() & 0x7F'FFFF;
        std::uint32_t sign = random() & 0x8000'0000u;
        return std::bit_cast<float>(sign | (biasedExponent << 23) | fraction);
    };
    // From below 2^-27 up to 2^30 (about 1.07e9): the texts' working range.
    for (int count = 0; count < 80'000; ++count) {
        // The biased exponent runs from 100 to 156, that is from 2^-27 to just under 2^30.
        values.push_back(bitsOf(100 + random() % 57));
    }
    // Any finite value, and subnormals.
    for (int count = 0; count < 20'000; ++count) {
        // The remainder stops at 254, which keeps infinities and NaNs out.
        values.push_back(bitsOf(random() % 255));
    }
    for (int count = 0; count < 5'000; ++count) {
        // Exponent 0 gives the subnormals, or a zero if the fraction happens to be 0.
        values.push_back(bitsOf(0));
    }
    return values;
}

TEST(ExactDecimalOracle, NumberTextsAgreeOverManyValues) {
    const std::vector<float> values = sampleValues();
    int mismatches = 0;
    // Counts each mismatch but prints just the first ten, so a broad error does not flood the log.
    // Nine significant digits identify a float, and %a shows its exact bits.
    auto report = [&mismatches](const char* what, float value, const std::string& got, const std::string& wanted) {
        if (++mismatches <= 10) {
            char shown[64];
            std::snprintf(shown, sizeof shown, "%.9g (%a)", value, value);
            ADD_FAILURE() << what << " of " << shown << ": got \"" << got << "\", exact \"" << wanted << "\"";
        }
    };
    for (std::size_t index = 0; index < values.size(); ++index) {
        const float value = values[index];
        // Worked out once per value and handed to the exact formatters below, which saves
        // repeating the costly part for each text.
        exact::Significand significand = exact::exactSignificand(value);
        DecimalDigits digits = decimalDigits(value);
        if (std::to_string(digits.significand) != significand.digits || digits.scale != significand.scale) {
            // The scale is negated to read as an exponent: 26750000 with scale 7 is shown as
            // 26750000e-7.
            report("decimalDigits", value, std::to_string(digits.significand) + "e" + std::to_string(-digits.scale),
                   significand.digits + "e" + std::to_string(-significand.scale));
        }
        // The minutes field is the decimal one behind its prefix, so a
        // quarter of the values are enough for it.
        for (const FieldTemplate* field : {&decimalTemplate, &countTemplate, &minutesTemplate}) {
            // Compares addresses, which works because the list holds pointers to the templates
            // themselves and not to copies.
            if (field == &minutesTemplate && index % 4 != 0) {
                continue;
            }
            std::string got = formatField(*field, value);
            std::string wanted = exact::exactFormatField(*field, value, significand);
            if (got != wanted) {
                report("formatField", value, got, wanted);
            }
        }
        std::string got = plainNumber(value);
        std::string wanted = exact::exactPlainNumber(value, significand);
        if (got != wanted) {
            report("plainNumber", value, got, wanted);
        }
    }
    // Carries the full count, including the mismatches beyond the ten printed.
    EXPECT_EQ(mismatches, 0) << "out of " << values.size() << " values";
    // Guards the sample itself: 105,000 values are random and about as many are chosen, so losing
    // one of these groups would fail here instead of quietly testing less.
    EXPECT_GT(values.size(), 200'000u);
}

}  // namespace
}  // namespace keylark
