// Number text: the accepted form of a number, its value, and the general number format.
#include "text/number_text.h"

#include <gtest/gtest.h>
#include <quadmath.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "geodesy/errors.h"

namespace kestrome {
namespace {

// ---------------------------------------------------------------------------------------------
// Reading numbers

struct ReadCase {
    std::string text;
    char separator;
    // Compared without a tolerance, so a reading that is off by one unit in the last place fails.
    Extended expected;
};
// The quotes make leading and trailing blanks visible in a failure message.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class StrToFloatAccepts : public ::testing::TestWithParam<ReadCase> {};

TEST_P(StrToFloatAccepts, ReadsTheValueTheTextSpells) {
    const ReadCase& c = GetParam();
    const Extended value = StrToFloat(c.text, c.separator);
    EXPECT_EQ(value, c.expected) << '"' << c.text << '"';
    // -0.0 == 0.0 holds, so the comparison above cannot tell the two zeros apart. The sign bit
    // does, which matters for "-0" and for "-1e-6000", which underflows to a negative zero.
    EXPECT_EQ(std::signbit(value), std::signbit(c.expected)) << '"' << c.text << '"';
}

// The expected values are literals, which the compiler rounds correctly to extended precision.
INSTANTIATE_TEST_SUITE_P(
    AcceptedForms, StrToFloatAccepts,
    ::testing::Values(
        ReadCase{" 121.5 ", '.', 121.5L}, ReadCase{"-7.52e2", '.', -752.0L},
        ReadCase{"12.", '.', 12.0L}, ReadCase{".5", '.', 0.5L}, ReadCase{"0", '.', 0.0L},
        ReadCase{"-0", '.', -0.0L}, ReadCase{"+3", '.', 3.0L}, ReadCase{"1E3", '.', 1000.0L},
        ReadCase{"1e+3", '.', 1000.0L}, ReadCase{"1e-3", '.', 1e-3L},
        ReadCase{"2.5E15", '.', 2.5e15L}, ReadCase{"   -0.000001E+6   ", '.', -1.0L},
        ReadCase{"121,5", ',', 121.5L}, ReadCase{"-0,25e1", ',', -2.5L},
        ReadCase{"249158.6432479", '.', 249158.6432479L},
        ReadCase{"2544489.3730125", '.', 2544489.3730125L},
        ReadCase{"120.99179254697", '.', 120.99179254697L},
        ReadCase{"-3025389.58948557", '.', -3025389.58948557L}, ReadCase{"0.1", '.', 0.1L},
        ReadCase{"1e27", '.', 1e27L}, ReadCase{"1e-27", '.', 1e-27L}, ReadCase{"3e28", '.', 3e28L},
        ReadCase{"3e-28", '.', 3e-28L},
        ReadCase{"9999999999999999999", '.', 9999999999999999999.0L},
        ReadCase{"18446744073709551615", '.', 18446744073709551615.0L},
        ReadCase{"0.1000000000000000000000000001", '.', 0.1000000000000000000000000001L},
        ReadCase{"0000000000000000000000000123.4500000000000000000000000", '.', 123.45L},
        ReadCase{"12345678901234567890123456789e-10", '.', 1234567890123456789.0123456789L},
        ReadCase{"1.18973149535723176502e4932", '.', LDBL_MAX}, ReadCase{"1e-4940", '.', 1e-4940L},
        ReadCase{"1e-6000", '.', 0.0L}, ReadCase{"-1e-6000", '.', -0.0L},
        ReadCase{"0e99999999999999999999", '.', 0.0L},
        ReadCase{"1e-99999999999999999999", '.', 0.0L}));

struct RejectCase {
    std::string text;
    char separator;
};
// Quoted for the same reason as in ReadCase: some of the rejected texts are empty or blank.
void PrintTo(const RejectCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class StrToFloatRejects : public ::testing::TestWithParam<RejectCase> {};

// The message must quote the text exactly as it was passed, blanks included: three spaces give "'
// ' is not a valid floating point value". The expected message is built without any shortening, so
// a text added to the list below must stay within 60 characters.
TEST_P(StrToFloatRejects, RaisesTheConversionErrorWithTheWholeText) {
    const RejectCase& c = GetParam();
    try {
        StrToFloat(c.text, c.separator);
        FAIL() << '"' << c.text << "\" was accepted";
    } catch (const ConversionError& e) {
        EXPECT_EQ(std::string(e.what()), "'" + c.text + "' is not a valid floating point value");
    }
}

// Spaces around a number are accepted, but a tab, a line break or a no-break space is not. The
// separator must be the one passed in, and there is no grouping of thousands. A value too large
// for the type is an error (1e4933 lies above LDBL_MAX, about 1.19e4932), while one too small
// reads as zero in the accepted list. The no-break space and its "1" are separate literals because
// a hex escape takes every hex digit that follows it.
INSTANTIATE_TEST_SUITE_P(
    RejectedForms, StrToFloatRejects,
    ::testing::Values(RejectCase{"", '.'}, RejectCase{"   ", '.'}, RejectCase{".", '.'},
                      RejectCase{"-", '.'}, RejectCase{"+", '.'}, RejectCase{"-.", '.'},
                      RejectCase{"1 000", '.'}, RejectCase{"0x10", '.'}, RejectCase{"121,5", '.'},
                      RejectCase{"121.5", ','}, RejectCase{"1,000.5", '.'},
                      RejectCase{"1.2.3", '.'}, RejectCase{"--1", '.'}, RejectCase{"+-1", '.'},
                      RejectCase{"- 1", '.'}, RejectCase{"1e", '.'}, RejectCase{"1e+", '.'},
                      RejectCase{"e5", '.'}, RejectCase{".e5", '.'}, RejectCase{"1e5.0", '.'},
                      RejectCase{"1 e5", '.'}, RejectCase{"1d5", '.'}, RejectCase{"\t1", '.'},
                      RejectCase{"1\t", '.'}, RejectCase{"1\r\n", '.'},
                      RejectCase{"\xC2\xA0"
                                 "1",
                                 '.'},
                      RejectCase{"inf", '.'}, RejectCase{"INF", '.'}, RejectCase{"nan", '.'},
                      RejectCase{"abc", '.'}, RejectCase{"1e4933", '.'},
                      RejectCase{"-1.2e5000", '.'}, RejectCase{"1e99999999999999999999", '.'}));

// The explicit lengths keep the NUL in the string; without them the constructor would stop there
// and pass "1", a valid number. The second literal is split because "\05" would be read as one
// octal escape.
TEST(StrToFloatRejectsNul, ANulInsideTheTextIsRejected) {
    EXPECT_THROW(StrToFloat(std::string("1\0", 2)), ConversionError);
    EXPECT_THROW(StrToFloat(std::string("1\0"
                                        "5",
                                        3)),
                 ConversionError);
}

// Short decimals take a fast path; it must round exactly as a correctly rounding reader does.
TEST(StrToFloatRounding, AgreesWithCorrectlyRoundedReadingOnRandomDecimals) {
    // The fixed seed repeats the same texts on every run, so a failure can be reproduced.
    std::mt19937_64 random(20240611);
    // Up to 21 digits goes past the 19 that the one-pass reading covers, so texts on both sides of
    // that limit are tried.
    std::uniform_int_distribution<int> digitCount(1, 21), exponent(-35, 35), digit(0, 9);
    for (int n = 0; n < 200000; ++n) {
        std::string text;
        const int count = digitCount(random);
        // The point may fall anywhere from before the first digit to after the last. For 3 digits,
        // 0 gives ".123" and 1 gives "1.23", while 3 is never reached by the loop and gives "123"
        // without a point.
        const int point = std::uniform_int_distribution<int>(0, count)(random);
        for (int j = 0; j < count; ++j) {
            if (j == point) text += '.';
            text += static_cast<char>('0' + digit(random));
        }
        // Half without an exponent, signed and padded as point files have them: the one-pass
        // reading of short decimals, up to its 19 digits and beyond.
        if (n % 2 == 0)
            text += 'e' + std::to_string(exponent(random));
        else
            text = std::string(n % 3, ' ') +
                   (n % 5 == 1   ? "-"
                    : n % 5 == 3 ? "+"
                                 : "") +
                   text + std::string(n % 4, ' ');
        // strtold skips the leading blanks and stops at the trailing ones, so the padded text
        // needs no trimming. It expects the decimal point of the current locale, so this test
        // needs the "C" locale; a test that changes the locale has to set it back.
        const Extended expected = std::strtold(text.c_str(), nullptr);
        // An ASSERT, so that a fault in the reader stops at the first bad text instead of
        // reporting up to 200000 of them.
        ASSERT_EQ(StrToFloat(text), expected) << text;
    }
}

// ---------------------------------------------------------------------------------------------
// Writing numbers

struct WriteCase {
    Extended value;
    // Counts significant digits, not decimals: 249158.6432479 at 8 is written 249158.64.
    int precision;
    char separator;
    std::string expected;
};

class FloatToStrFWrites : public ::testing::TestWithParam<WriteCase> {};

// Writes each value both ways, as a returned string and into a caller's buffer, and expects the
// same text from both.
TEST_P(FloatToStrFWrites, TheGeneralNumberFormat) {
    const WriteCase& c = GetParam();
    EXPECT_EQ(FloatToStrF(c.value, c.precision, c.separator), c.expected)
        << "precision " << c.precision;
    // Left uninitialised on purpose: the text is exactly the range from the start of the buffer to
    // the returned end, and no closing NUL is relied on.
    char text[kMaxFloatTextLength];
    // Both arguments are evaluated before the string is constructed, so the buffer is filled by
    // the time its characters are copied.
    EXPECT_EQ(std::string(text, FloatToChars(text, c.value, c.precision, c.separator)), c.expected);
}

// These cases fix where the exponent form starts. A number stays in plain form while its integer
// part has no more digits than the precision: 123456789012345 does at 15, 1234567890123456 does
// not. The count is taken after rounding, so 9.5 at precision 1 becomes 10, two digits, and is
// written 1E1. On the small side 0.0001 is still plain and 0.00001 becomes 1E-5. Trailing zeros
// are dropped, the exponent has no plus sign or padding, and a negative zero loses its sign while
// a negative NaN keeps it.
INSTANTIATE_TEST_SUITE_P(
    Values, FloatToStrFWrites,
    ::testing::Values(
        WriteCase{121.0L, 15, '.', "121"}, WriteCase{-752.0L, 15, '.', "-752"},
        WriteCase{0.0001L, 15, '.', "0.0001"}, WriteCase{0.00001L, 15, '.', "1E-5"},
        WriteCase{0.000123456L, 15, '.', "0.000123456"},
        WriteCase{-0.0000123L, 15, '.', "-1.23E-5"}, WriteCase{2.5e15L, 15, '.', "2.5E15"},
        WriteCase{-3025389.58948557L, 15, '.', "-3025389.58948557"},
        WriteCase{123456789012345.0L, 15, '.', "123456789012345"},
        WriteCase{1234567890123456.0L, 15, '.', "1.23456789012346E15"},
        WriteCase{0.1L, 15, '.', "0.1"}, WriteCase{1.0L / 3, 15, '.', "0.333333333333333"},
        WriteCase{2.0L / 3, 15, '.', "0.666666666666667"}, WriteCase{1e100L, 15, '.', "1E100"},
        WriteCase{-1.5e-100L, 15, '.', "-1.5E-100"},
        // Rounding to the precision carries into a new leading digit.
        WriteCase{99999.99999999999L, 15, '.', "100000"},
        WriteCase{999999999999999.9L, 15, '.', "1E15"},
        WriteCase{0.00099999999999999999L, 15, '.', "0.001"}, WriteCase{9.5L, 1, '.', "1E1"},
        // Round half up at the precision, not half to even.
        WriteCase{0.125L, 2, '.', "0.13"}, WriteCase{2.5L, 1, '.', "3"},
        WriteCase{-2.5L, 1, '.', "-3"},
        // The batch precisions.
        WriteCase{120.99179254697L, 9, '.', "120.991793"},
        WriteCase{23.001782952164L, 8, '.', "23.001783"},
        WriteCase{249158.6432479L, 8, '.', "249158.64"},
        WriteCase{2544489.3730125L, 9, '.', "2544489.37"},
        WriteCase{249158.6432479L, 9, '.', "249158.643"},
        WriteCase{2544489.3730125L, 10, '.', "2544489.373"}, WriteCase{250000.0L, 8, '.', "250000"},
        WriteCase{2544489.30L, 9, '.', "2544489.3"}, WriteCase{123456789.0L, 8, '.', "1.2345679E8"},
        // The other decimal separator.
        WriteCase{121.5L, 15, ',', "121,5"}, WriteCase{0.5L, 15, ',', "0,5"},
        WriteCase{-1.5e-7L, 15, ',', "-1,5E-7"},
        WriteCase{2544489.3730125L, 10, ',', "2544489,373"},
        // Zero, and values that are not finite.
        WriteCase{0.0L, 15, '.', "0"}, WriteCase{-0.0L, 15, '.', "0"},
        WriteCase{std::numeric_limits<Extended>::quiet_NaN(), 15, '.', "NAN"},
        WriteCase{-std::numeric_limits<Extended>::quiet_NaN(), 15, '.', "-NAN"},
        WriteCase{std::numeric_limits<Extended>::infinity(), 15, '.', "INF"},
        WriteCase{-std::numeric_limits<Extended>::infinity(), 15, '.', "-INF"},
        // The ends of the extended range.
        WriteCase{LDBL_MAX, 15, '.', "1.18973149535723E4932"},
        WriteCase{-LDBL_MAX, 18, '.', "-1.18973149535723177E4932"},
        WriteCase{std::numeric_limits<Extended>::denorm_min(), 15, '.', "3.64519953188247E-4951"},
        // Precision beyond 1..18 is taken as the nearest bound.
        WriteCase{1.0L / 3, 25, '.', "0.333333333333333333"}, WriteCase{1.0L / 3, 0, '.', "0.3"}));

// The value is rounded to 18 digits first, then to the precision: 1.4999999999999999999 (the
// extended value nearest it lies 1.1e-19 below 1.5) becomes 1.5 and then 2, where rounding
// once would give 1.
TEST(FloatToStrFRounding, RoundsTo18DigitsBeforeThePrecision) {
    const Extended justBelow = 1.4999999999999999999L;
    // Makes sure the literal did not round up to 1.5. With a long double of only 53 significant
    // bits it would, and the expectations below would say nothing about rounding twice.
    ASSERT_LT(justBelow, 1.5L);
    EXPECT_EQ(FloatToStrF(justBelow, 18), "1.5");
    EXPECT_EQ(FloatToStrF(justBelow, 2), "1.5");
    EXPECT_EQ(FloatToStrF(justBelow, 1), "2");
    // The sign plays no part in the rounding: a half goes away from zero on both sides.
    EXPECT_EQ(FloatToStrF(-justBelow, 1), "-2");
}

// The 18-digit rounding goes to nearest; an exact tie goes to the even digit.
TEST(FloatToStrFRounding, TiesAt18DigitsGoToEven) {
    // All five values are integers below 2^64, which extended precision holds exactly, so the ties
    // are real ones. Here the first 18 digits end in an even 0 and the 5 after them is dropped.
    EXPECT_EQ(FloatToStrF(1000000000000000005.0L, 18), "1E18");
    // The first 18 digits end in an odd 1, so the tie goes up to 2.
    EXPECT_EQ(FloatToStrF(1000000000000000015.0L, 18), "1.00000000000000002E18");
    // A 6 after the 18th digit is no tie and goes up although the digit before it is even.
    EXPECT_EQ(FloatToStrF(1000000000000000006.0L, 18), "1.00000000000000001E18");
    // With 20 digits the tie is a trailing 50 instead of a 5; the same even rule applies.
    EXPECT_EQ(FloatToStrF(10000000000000000050.0L, 18), "1E19");
    EXPECT_EQ(FloatToStrF(10000000000000000150.0L, 18), "1.00000000000000002E19");
}

// Reads back the significant digits (without trailing zeros) and the decimal position k of a
// text in the general format: the number is 0.DIGITS * 10^k.
struct DecimalForm {
    std::string digits;
    // Position of the decimal point relative to the first significant digit: 121.5 has digits 1215
    // and k 3, and 0.00123 has digits 123 and k -2.
    int k;
    // Digits and position must both match; a correct digit string with a misplaced point is a
    // failure.
    bool operator==(const DecimalForm&) const = default;
};

// Brings the plain and the exponent form to one shape, so that the comparison does not depend on
// which form the writer chose. "1.23E-5" and "0.0000123" both give digits 123 and k -4.
DecimalForm ReadGeneralFormat(std::string text) {
    // The sign is dropped, so a value and its negative can be held against the same reference. A
    // wrong sign therefore goes unnoticed here and has to be covered by the listed cases.
    if (!text.empty() && text[0] == '-') text.erase(0, 1);
    DecimalForm form{"", 0};
    const std::size_t e = text.find('E');
    if (e != std::string::npos) {
        // The exponent form has one digit before the point, while k counts from a point in front
        // of all digits, hence the added 1.
        form.k = std::stoi(text.substr(e + 1)) + 1;
        // Cut off before the digits are collected, or those of the exponent would be taken for
        // digits of the number.
        text.erase(e);
        for (char c : text)
            if (c != '.') form.digits += c;
    } else {
        const std::size_t point = text.find('.');
        // k starts as the number of digits before the point, or of all digits when there is none.
        // "250000" gives k 6, and dropping its trailing zeros later leaves that unchanged.
        form.k = static_cast<int>(point == std::string::npos ? text.size() : point);
        for (char c : text)
            if (c != '.') form.digits += c;
        // Each leading zero moves the point one place: "0.00123" starts with k 1 and digits
        // 000123, then loses three zeros and ends with k -2. The size check keeps a single "0"
        // from becoming an empty string.
        while (form.digits.size() > 1 && form.digits[0] == '0') {
            form.digits.erase(0, 1);
            --form.k;
        }
    }
    while (form.digits.size() > 1 && form.digits.back() == '0') form.digits.pop_back();
    return form;
}

// The 18 significant digits of a value, from an independent exact conversion: the extended
// value converts exactly to binary128, whose printf rounds exactly to nearest.
DecimalForm Reference18Digits(Extended value) {
    char text[64];
    // One digit before the point and 17 after it make the 18 significant digits. The sign is
    // removed first, as the other reader does. The longest text, with an exponent such as e-4951,
    // has 25 characters and fits the buffer easily.
    quadmath_snprintf(text, sizeof text, "%.17Qe", static_cast<__float128>(std::fabs(value)));
    DecimalForm form{"", 0};
    std::string s = text;
    const std::size_t e = s.find('e');
    // The same shift by one as for the general format, since %e also puts one digit before the
    // point.
    form.k = std::stoi(s.substr(e + 1)) + 1;
    for (char c : s.substr(0, e))
        if (c != '.') form.digits += c;
    while (form.digits.size() > 1 && form.digits.back() == '0') form.digits.pop_back();
    return form;
}

// Checks the 18-digit rounding, which every lower precision starts from, against the reference on
// values near powers of ten and on random ones.
TEST(FloatToStrFRounding, EighteenDigitsAgreeWithAnExactConversion) {
    std::vector<Extended> values;
    // Around every power of ten, where the digit count changes.
    for (int n = -40; n <= 40; ++n) {
        // The power need not be exact for negative n or large n: the reference converts the same
        // stored value, so any error in it is shared by both sides.
        const Extended p = std::pow(10.0L, n);
        // The neighbours on either side straddle the change of digit count, such as 999.99... and
        // 1000. The bounds 0 and 1e4932 only give the direction of the step.
        for (Extended v : {p, std::nextafter(p, 0.0L), std::nextafter(p, 1e4932L)}) {
            values.push_back(v);
            // A shift of about one part in 10^18 moves a value just below a power of ten by about
            // one unit of its 18th digit.
            values.push_back(v * 0.999999999999999999L);
            values.push_back(v * 1.000000000000000001L);
        }
    }
    // Random significands over the whole extended range, and densely over the values a
    // surveyor writes (degrees, metres, Cartesian coordinates).
    std::mt19937_64 random(7);
    // Binary exponents. Together with the scaling below, wide runs from 2^-16440, deep in the
    // subnormal range, to just under 2^16381, which still leaves room below overflow. Narrow
    // covers about 1e-24 to 2e21.
    std::uniform_int_distribution<int> wide(-16440, 16380), narrow(-80, 70);
    for (int n = 0; n < 300000; ++n) {
        // Setting the top bit gives a full 64-bit significand, so m lies in [2^63, 2^64) and
        // converts exactly.
        const unsigned long long m = random() | (1ULL << 63);
        // Subtracting 63 cancels the size of m, so a drawn exponent e gives a value in [2^e,
        // 2^(e+1)). One value in four uses the wide range.
        values.push_back(
            std::ldexp(static_cast<Extended>(m), (n % 4 == 0 ? wide : narrow)(random)-63));
    }
    for (Extended v : values) {
        // INF and NAN have no digits for the reader to take apart, and the form of zero is covered
        // by the listed cases.
        if (!std::isfinite(v) || v == 0) continue;
        const DecimalForm expected = Reference18Digits(v);
        ASSERT_EQ(ReadGeneralFormat(FloatToStrF(v, 18)), expected)
            << FloatToStrF(v, 18) << " expected digits " << expected.digits << " k " << expected.k;
        ASSERT_EQ(ReadGeneralFormat(FloatToStrF(-v, 18)), expected);
    }
}

// ---------------------------------------------------------------------------------------------
// Settled digits: a value known only within a bound is written from its estimate when no
// rounding edge lies within reach.

struct SettledCase {
    // The bound is absolute, in the unit of the estimate: the true value may lie anywhere within
    // estimate ± bound.
    double estimate, bound;
    int precision;
    // False means that no text may be given, because two values within the bound could be written
    // differently.
    bool settled;
};

class DigitsSettledAt : public ::testing::TestWithParam<SettledCase> {};

// The text when settled, else nothing.
std::string Settled(double estimate, double bound, int precision) {
    char text[kMaxFloatTextLength];
    // A null result means not settled; otherwise it is the end of the text. The comma must match
    // the one the tests pass to FloatToStrF, or no settled text would agree.
    char* end = SettledFloatToChars(text, estimate, bound, precision, ',');
    return end ? std::string(text, end) : std::string();
}

TEST_P(DigitsSettledAt, ClearOfTheRoundingEdges) {
    const SettledCase c = GetParam();
    // Checks two things at once: whether the digits are settled, and that a settled text is the
    // one the ordinary writer gives for the estimate.
    EXPECT_EQ(Settled(c.estimate, c.bound, c.precision),
              c.settled ? FloatToStrF(c.estimate, c.precision, ',') : "")
        << FloatToStrF(c.estimate, 18) << " bound " << c.bound << " precision " << c.precision;
}

INSTANTIATE_TEST_SUITE_P(
    EdgesAndRanges, DigitsSettledAt,
    ::testing::Values(
        // Millimetres of an easting (9 digits): the edge at 250000.0005.
        SettledCase{250000.0004, 1e-6, 9, true}, SettledCase{250000.000498, 1e-6, 9, true},
        SettledCase{250000.0004995, 1e-6, 9, false}, SettledCase{250000.0005, 1e-6, 9, false},
        SettledCase{250000.0005015, 1e-6, 9, true}, SettledCase{-250000.0004995, 1e-6, 9, false},
        SettledCase{-250000.0004, 1e-6, 9, true},
        // Degrees to six decimals (9 digits) and a northing's millimetres (10 digits).
        SettledCase{121.1234565, 2e-11, 9, false}, SettledCase{121.12345649, 2e-11, 9, true},
        SettledCase{2700000.0015, 1e-6, 10, false}, SettledCase{2700000.00149, 1e-6, 10, true},
        // The carry into the next decade, and the decade's lower end.
        SettledCase{99999.99995, 1e-6, 9, false}, SettledCase{99999.9999, 1e-6, 9, true},
        SettledCase{99999.99996, 1e-6, 9, true}, SettledCase{0.0123456789, 1e-13, 6, true},
        SettledCase{1.5e9, 1e-6, 3, true}, SettledCase{-2.5e12, 1e-3, 12, true},
        SettledCase{100000.0000000001, 1e-6, 9, false},
        // Zero, tiny and huge values, and digits finer than the estimate holds: never settled.
        SettledCase{0, 1e-6, 9, false}, SettledCase{1e-6, 1e-12, 3, false},
        SettledCase{2e15, 1e-6, 3, false}, SettledCase{250000.25, 1e-6, 18, false},
        SettledCase{250000.25, 1e-6, 17, false}, SettledCase{NAN, 1e-6, 9, false}));

TEST(DigitsSettledRandom, EveryValueWithinTheBoundIsWrittenAlike) {
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> unit(0, 1);
    long settled = 0;
    for (int n = 0; n < 200000; ++n) {
        const int precision = 1 + static_cast<int>(random() % 18);
        // Magnitudes from 1e-3 to 1e14, spread evenly over the decades and not bunched at the top.
        const double magnitude = std::pow(10.0, -3 + 17 * unit(random));
        const double estimate = (random() & 1 ? -1 : 1) * magnitude;
        // The bound runs from 1e-16 to 1e-6 of the value, so with the random precision both
        // outcomes come up often.
        const double bound = magnitude * std::pow(10.0, -16 + 10 * unit(random));
        const std::string text = Settled(estimate, bound, precision);
        // An unsettled answer promises nothing, so there is nothing to compare; the count after
        // the loop makes sure that not too many end here.
        if (text.empty()) continue;
        ++settled;
        ASSERT_EQ(FloatToStrF(estimate, precision, ','), text);
        // The two ends of the interval and a random point inside it. The sums are done in extended
        // precision because the smallest bounds are near the spacing of a double and could vanish
        // when added to one.
        for (Extended v :
             {static_cast<Extended>(estimate) - bound, static_cast<Extended>(estimate) + bound,
              static_cast<Extended>(estimate) + bound * (2 * unit(random) - 1)})
            ASSERT_EQ(FloatToStrF(v, precision, ','), text)
                << FloatToStrF(estimate, 18) << " bound " << bound << " precision " << precision;
    }
    // Without this floor a function that never settles anything would pass, since each unsettled
    // value is skipped. It asks for more than a quarter of the 200000.
    EXPECT_GT(settled, 50000);
}

// ---------------------------------------------------------------------------------------------
// Independence of the process locale: the window sets the user's locale for the whole process.

class UnderACommaLocale : public ::testing::Test {
  protected:
    // Takes the first installed locale that really uses a decimal comma; having the name accepted
    // is not enough. setlocale acts on the whole process, not only on this test.
    void SetUp() override {
        for (const char* name :
             {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"}) {
            if (std::setlocale(LC_ALL, name) != nullptr) {
                if (std::localeconv()->decimal_point[0] == ',') return;
            }
        }
        // The loop may have left a locale set that has no comma, so "C" is put back before the
        // test is skipped.
        std::setlocale(LC_ALL, "C");
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    // The random reading test compares with strtold, which follows the locale; a comma locale left
    // in place would make it stop at the point.
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

// C library functions such as strtold and printf use the decimal mark of the locale. Many digits,
// large exponents and both separators are tried, so that a step leaning on them would show up as a
// comma or a cut-off number.
TEST_F(UnderACommaLocale, ReadingAndWritingKeepTheirSeparator) {
    EXPECT_EQ(StrToFloat("121.5"), 121.5L);
    EXPECT_EQ(StrToFloat("0.1000000000000000000000000001"), 0.1000000000000000000000000001L);
    EXPECT_EQ(StrToFloat("2.5e-30"), 2.5e-30L);
    EXPECT_THROW(StrToFloat("121,5"), ConversionError);
    EXPECT_EQ(StrToFloat("121,5", ','), 121.5L);
    EXPECT_EQ(FloatToStr(121.5L), "121.5");
    EXPECT_EQ(FloatToStr(2.5e-30L), "2.5E-30");
    EXPECT_EQ(FloatToStr(1.5e300L), "1.5E300");
    EXPECT_EQ(FloatToStr(-3025389.58948557L), "-3025389.58948557");
    EXPECT_EQ(FloatToStr(121.5L, ','), "121,5");
}

// ---------------------------------------------------------------------------------------------

TEST(IntToStr, DecimalTextWithSignAndNoLeadingZeros) {
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(7), "7");
    EXPECT_EQ(IntToStr(1234567), "1234567");
    EXPECT_EQ(IntToStr(-752), "-752");
    EXPECT_EQ(IntToStr(LLONG_MAX), "9223372036854775807");
    // The magnitude of LLONG_MIN is one more than LLONG_MAX, so code that negates the number first
    // and then writes it would overflow here.
    EXPECT_EQ(IntToStr(LLONG_MIN), "-9223372036854775808");
}

}  // namespace
}  // namespace kestrome
