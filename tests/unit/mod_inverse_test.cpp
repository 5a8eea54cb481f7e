// tkModInverse: the congruence solutions give exactly what the defined search gives,
// including where the 32-bit product wraps and where there is no inverse.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "expr/mod_inverse.h"

namespace ferry {
namespace {

// Values of a: small ones of both signs, and large ones whose products wrap past 2^32.
std::vector<int32_t> operands() {
    std::vector<int32_t> a;
    for (int32_t v = -70; v <= 70; ++v) a.push_back(v);
    for (int32_t v : {INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX - 1, 1 << 30, -(1 << 30), 3 << 29,
                      0x12345678, -0x12345678, 65536, 65537, -65537, 1000003, -999983, 6 << 24, 123456789})
        a.push_back(v);
    return a;
}

TEST(ModInverse, ByWrapsMatchesTheSearchForSmallModuli) {
    for (int32_t m = 2; m <= 300; ++m)
        for (int32_t a : operands()) ASSERT_EQ(modInverseByWraps(a, m), modInverseSearch(a, m)) << a << " mod " << m;
}

TEST(ModInverse, ByResiduesMatchesTheSearchForLargerModuli) {
    for (int32_t m : {32768, 32769, 46341, 65535, 65536, 99991, 100000, 262147, 1 << 20})
        for (int32_t a : {1, 2, 3, -1, -3, 10, 65536, 65537, INT32_MIN, INT32_MAX, 1 << 30, 0x12345678,
                          -0x12345678, 6 << 24, 123456789, 0})
            ASSERT_EQ(modInverseByResidues(a, m), modInverseSearch(a, m)) << a << " mod " << m;
}

TEST(ModInverse, TheOperatorGivesTheDefinedResults) {
    EXPECT_EQ(modInverse(3, 7), 5);
    EXPECT_EQ(modInverse(2, 4), -1);  // no inverse
    EXPECT_EQ(modInverse(5, 0), -1);  // m - 1 for m <= 0, no division
    EXPECT_EQ(modInverse(5, -3), -4);
    for (int32_t m : {-5, 0, 1, 2, 3, 97, 1000, 46340, 46341, 70001})
        for (int32_t a : operands()) ASSERT_EQ(modInverse(a, m), modInverseSearch(a, m)) << a << " mod " << m;
}

TEST(ModInverse, AModulusNear2To31TakesAMoment) {
    const auto start = std::chrono::steady_clock::now();
    // Below 2^31 only a product whose low 32 bits are 1 leaves 1: k is a's inverse modulo
    // 2^32 when that is below m. 3 * 0xAAAAAAAB = 2^33 + 1, and 0xAAAAAAAB is not below m.
    EXPECT_EQ(modInverse(-1431655765, INT32_MAX), 3);
    EXPECT_EQ(modInverse(3, INT32_MAX), -1);
    for (int32_t a : {INT32_MIN, INT32_MAX, -1, 2, 46341, -46341}) (void)modInverse(a, INT32_MAX);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

}  // namespace
}  // namespace ferry
