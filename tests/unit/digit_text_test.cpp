/*
 * Checks the digit-text helpers: hex padded to eight digits, binary without leading zeros, bases
 * wrapped into 2 to 65, and base conversion of text.
 */
#include <gtest/gtest.h>

#include "expr/digit_text.h"
#include "host/runtime_error.h"

namespace ferry {
namespace {

TEST(DigitText, HexAndBinary) {
    EXPECT_EQ(hexDigits(255), "000000FF");
    EXPECT_EQ(hexDigits(static_cast<uint32_t>(-1)), "FFFFFFFF");
    EXPECT_EQ(hexDigits(0), "00000000");
    EXPECT_EQ(binaryDigits(5), "101");
    EXPECT_EQ(binaryDigits(0), "");
    EXPECT_EQ(binaryDigits(0x80000000u), "1" + std::string(31, '0'));
}

// Bases count modulo 64 onto 2..65: 66 - 64 = 2, 1 + 64 = 65, 0 + 64 = 64.
TEST(DigitText, BasesWrapInto2To65) {
    EXPECT_EQ(normalizedBase(10), 10);
    EXPECT_EQ(normalizedBase(2), 2);
    EXPECT_EQ(normalizedBase(1), 65);
    EXPECT_EQ(normalizedBase(65), 65);
    EXPECT_EQ(normalizedBase(66), 2);
    EXPECT_EQ(normalizedBase(0), 64);
}

TEST(DigitText, ConvertBase) {
    struct Case {
        const char* t;
        int from, to;
        const char* want;
    } cases[] = {
        {"ff", 16, 10, "255"},       {"FF", 16, 2, "11111111"}, {"-1", 10, 16, "FFFFFFFF"},
        {"0", 10, 16, ""},           {"12z9", 10, 10, "12"},    {"abc", 10, 10, ""},
        {"  x-z7", 10, 16, "FFFFFFF9"},                          // minus among skipped bytes
        {"--5", 10, 10, "5"},        {"z", 36, 10, "35"},       {"Z", 36, 10, "35"},
        {"4294967296", 10, 16, "100000000"},                     // positive values keep 64 bits
        {"10", 2, 10, "2"},          {"255", 10, 65, "3s"},
    };
    // Parsing stops at the first byte that is not a digit of the base ("12z9" gives 12), and a
    // zero value gives empty text; in base 65, 255 = 3 * 65 + 60, written "3s".
    for (const Case& c : cases) EXPECT_EQ(convertBase(c.t, c.from, c.to), c.want) << c.t;
}

TEST(DigitText, ConvertBaseOutsideSixtyFourBitsIsAnError) {
    // Twenty nines exceed 2^64 (about 1.8e19), so the conversion throws instead of wrapping.
    EXPECT_THROW(convertBase("99999999999999999999", 10, 10), RuntimeError);
}

}  // namespace
}  // namespace ferry
