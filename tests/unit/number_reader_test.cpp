/*
 * Tests the two text-to-number readers, each given the decimal separator to use. The lenient
 * reader takes the number at the front of the text and gives 0 when no number starts there. It
 * throws a RuntimeError when the collected text does not parse, and its OrNothing form returns an
 * empty optional instead. The strict reader accepts only text that is entirely one number.
 */
#include <gtest/gtest.h>

#include "expr/number_reader.h"
#include "host/runtime_error.h"

namespace ferry {
namespace {

// Blanks after the sign and between digits are passed over (" - 3.5x" gives -3.5, "1 000" gives
// 1000), a second point or exponent ends the number, and text without digits gives 0.
TEST(NumberReader, LenientReaderTakesTheNumberAtTheFront) {
    struct Case {
        const char* text;
        double want;
    } cases[] = {
        {"12abc", 12},  {" - 3.5x", -3.5}, {"1,000", 1},  {"1 000", 1000}, {"1.2.3", 1.2},  {"1e3", 1000},
        {"abc", 0},     {"", 0},           {"+7", 7},     {"-.5", -0.5},   {"2.5e-1x", 0.25}, {"1e3e4", 1000},
        {"1.", 1},      {"e5", 0},         {"12-3", 12},  {"1E+2", 100},   {"3.e2", 300},   {"  ", 0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(lenientNumber(c.text, '.'), c.want) << c.text;
}

// Only the separator passed in counts: with ',' the '.' in "1.5" ends the number after the 1.
TEST(NumberReader, TheDecimalSeparatorIsTheRuntimes) {
    EXPECT_DOUBLE_EQ(lenientNumber("1,5", ','), 1.5);
    EXPECT_DOUBLE_EQ(lenientNumber("1.5", ','), 1);
}

// A collected sign, point or exponent marker with nothing valid after it, or a value beyond a
// double ("1e999"), throws with the collected text quoted; "- x" shows that the blank after the
// sign is not part of the quote.
TEST(NumberReader, ACollectedTextThatIsNoNumberIsAnError) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"-", "'-' is not a valid floating point value"},
        {"12e", "'12e' is not a valid floating point value"},
        {"- x", "'-' is not a valid floating point value"},
        {".", "'.' is not a valid floating point value"},
        {"1e+", "'1e+' is not a valid floating point value"},
        {"1e999", "'1e999' is not a valid floating point value"},
    };
    for (const Case& c : cases) {
        try {
            lenientNumber(c.text, '.');
            ADD_FAILURE() << c.text << " gave no error";
        } catch (const RuntimeError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // The OrNothing form turns the same failure into an empty optional.
    EXPECT_FALSE(lenientNumberOrNothing("12e", '.').has_value());
}

TEST(NumberReader, StrictReaderAcceptsOnlyAWholeNumber) {
    // Both a leading blank and a trailing character make the strict reader return an empty
    // optional.
    EXPECT_EQ(strictNumber("-1.5e2", '.'), -150);
    EXPECT_FALSE(strictNumber(" 1", '.').has_value());
    EXPECT_FALSE(strictNumber("1x", '.').has_value());
    EXPECT_EQ(strictNumber("1e-999", '.'), 0);  // too small for a double: zero
}

}  // namespace
}  // namespace ferry
