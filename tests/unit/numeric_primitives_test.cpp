#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "expr/convert.h"
#include "expr/power.h"
#include "expr/random_generator.h"
#include "host/runtime_error.h"

namespace ferry {
namespace {

std::string errorOf(double base, double exponent) {
    try {
        power(base, exponent);
    } catch (const RuntimeError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(Power, Values) {
    struct Case {
        double base, exponent, want;
    } cases[] = {
        {2, 10, 1024}, {2, -2, 0.25}, {-8, 3, -512}, {0, 0, 1}, {-2, 0, 1},  {9, 0.5, 3},
        {-2, -1, -0.5}, {10, 308, 1e308}, {2, -1074, 4.9406564584124654e-324}, {1.5, 2, 2.25},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(power(c.base, c.exponent), c.want) << c.base << "^" << c.exponent;
}

TEST(Power, Errors) {
    EXPECT_EQ(errorOf(-8, 0.5), "");  // the invalid-argument error carries no message
    EXPECT_EQ(errorOf(0, 0.5), "Floating point division by zero");
    EXPECT_EQ(errorOf(0, -2), "Floating point division by zero");
    EXPECT_EQ(errorOf(10, 309), "Floating point overflow");
    EXPECT_EQ(errorOf(-2, 3e9), "");  // an integral exponent beyond 32 bits goes the logarithm way
}

// Round and Trunc to 32 bits: ties go to the even neighbour, and anything whose rounded or
// truncated value leaves the signed 32-bit range (NaN and infinities too) raises.
TEST(Conversions, RoundAndTruncTo32Bits) {
    const double nan = std::nan("");
    struct Case {
        double v;
        const char* round;  // the rounded value, or "!" for the error
        const char* trunc;
    } cases[] = {
        {0.5, "0", "0"},       {1.5, "2", "1"},         {2.5, "2", "2"},           {-0.5, "0", "0"},
        {-1.5, "-2", "-1"},    {-2.7, "-3", "-2"},      {2147483647.4, "2147483647", "2147483647"},
        {2147483647.5, "!", "2147483647"},              {-2147483648.5, "-2147483648", "-2147483648"},
        {-2147483648.9, "!", "-2147483648"},
        {2147483648.0, "!", "!"}, {1e19, "!", "!"},     {-1e300, "!", "!"},        {nan, "!", "!"},
        {INFINITY, "!", "!"},
    };
    auto text = [](auto f, double v) -> std::string {
        try {
            return std::to_string(f(v));
        } catch (const RuntimeError&) {
            return "!";
        }
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(round32, c.v), c.round) << "Round " << c.v;
        EXPECT_EQ(text(trunc32, c.v), c.trunc) << "Trunc " << c.v;
    }
}

TEST(RandomGenerator, DrawsAfterReseeding) {
    uint32_t seed = 0;
    EXPECT_DOUBLE_EQ(drawFraction(seed), 1.0 / 4294967296.0);
    EXPECT_EQ(seed, 1u);
    seed = 0;
    EXPECT_EQ(drawRange(seed, 10), 0);
    // The sequence from seed 1: 134775814, then 134775814 * 134775813 + 1 mod 2^32.
    EXPECT_EQ(drawRange(seed, 10), static_cast<int32_t>((uint64_t{134775814} * 10) >> 32));
    EXPECT_EQ(seed, 134775814u);
    uint32_t next = 134775814u * 134775813u + 1u;
    EXPECT_DOUBLE_EQ(drawFraction(seed), next / 4294967296.0);
    seed = 0xFFFFFFFF;
    for (int i = 0; i < 1000; ++i) {
        const int32_t r = drawRange(seed, 6);
        EXPECT_TRUE(r >= 0 && r < 6);
        const double x = drawFraction(seed);
        EXPECT_TRUE(x >= 0 && x < 1);
    }
    seed = 5;
    EXPECT_EQ(drawRange(seed, 0), 0);
}

}  // namespace
}  // namespace ferry
