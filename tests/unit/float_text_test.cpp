/*
 * Checks how doubles become general text with a given count of significant digits and a given
 * decimal separator, and how decimalDigits rounds a value to a digit string with a decimal
 * exponent and a sign. Rounding is half away from zero, trailing zeros are dropped, and the text
 * switches to E notation when plain digits do not fit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "expr/float_text.h"

namespace ferry {
namespace {

// With 9 digits, 0.0001 stays plain but 0.00001 becomes 1E-5. 1234567890 needs ten digits, so it
// takes an exponent, and 999999999.5 rounds up to 1E9.
TEST(FloatText, GeneralTextWithNineDigits) {
    struct Case {
        double v;
        const char* want;
    } cases[] = {
        {1.0 / 3, "0.333333333"}, {123456789, "123456789"}, {1234567890, "1.23456789E9"},
        {0.0001, "0.0001"},       {0.00001, "1E-5"},        {-2.5, "-2.5"},
        {0, "0"},                 {-0.0, "0"},              {1e9, "1E9"},
        {100, "100"},             {0.012, "0.012"},         {2.0 / 3, "0.666666667"},
        {999999999.5, "1E9"},     {-1.5e-10, "-1.5E-10"},   {1234.5, "1234.5"},
        {1e100, "1E100"},         {123456788.5, "123456789"},  // half away from zero
    };
    for (const Case& c : cases) EXPECT_EQ(generalFloatText(c.v, 9, '.'), c.want) << c.v;
}

TEST(FloatText, FifteenDigitsAndSeparator) {
    EXPECT_EQ(generalFloatText(0.1 + 0.2, 15, '.'), "0.3");
    EXPECT_EQ(generalFloatText(1.0 / 3, 15, ','), "0,333333333333333");
    EXPECT_EQ(generalFloatText(1e15, 15, '.'), "1E15");
    EXPECT_EQ(generalFloatText(123456789012345, 15, '.'), "123456789012345");
    EXPECT_EQ(generalFloatText(-1.25e-7, 15, ','), "-1,25E-7");
}

TEST(FloatText, InfinityAndNaNHaveNoSign) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(generalFloatText(inf, 15, '.'), "INF");
    EXPECT_EQ(generalFloatText(-inf, 15, '.'), "INF");
    EXPECT_EQ(generalFloatText(std::nan(""), 15, '.'), "NAN");
}

// The digits carry no point; the exponent counts how many of them stand before it. So 1234.567 to
// 2 decimals gives 123457 with 4, and 9.99 at precision 2 gives 1 with 2, which is 10. A value
// that rounds to nothing gives empty digits and exponent 0.
TEST(FloatText, DecimalDigitsRoundHalfAwayFromZero) {
    struct Case {
        double v;
        int precision, decimals;
        const char* digits;
        int exponent;
    } cases[] = {
        {0.125, 2, kAnyDecimals, "13", 0},  {0.125, 15, 2, "13", 0}, {2.5, 15, 0, "3", 1},
        {0.5, 15, 0, "1", 1},               {0.4, 15, 0, "", 0},     {0.06, 15, 0, "", 0},
        {9.99, 2, kAnyDecimals, "1", 2},    {1234.567, 15, 2, "123457", 4},
        {123456, 3, kAnyDecimals, "123", 6}, {0.001, 15, 2, "", 0},
    };
    for (const Case& c : cases) {
        const DecimalDigits d = decimalDigits(c.v, c.precision, c.decimals);
        EXPECT_EQ(d.digits, c.digits) << c.v;
        EXPECT_EQ(d.exponent, c.exponent) << c.v;
    }
    EXPECT_FALSE(decimalDigits(-0.001, 15, 2).negative);  // rounds to zero: no sign
    // -0.005 rounds half away from zero to -0.01, so it keeps its sign.
    EXPECT_TRUE(decimalDigits(-0.005, 15, 2).negative);
}

}  // namespace
}  // namespace ferry
