/*
 * Checks number formatting. formatFloat renders a double in one of several numbered formats under
 * given regional settings. directiveKinds scans a printf-like format for the argument kind each
 * directive takes, and fillFormat fills those directives from typed arguments. A failing format
 * raises a RuntimeError whose message quotes the whole format.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "expr/number_format.h"
#include "host/runtime_error.h"

namespace ferry {
namespace {

const RegionalSettings kUs;  // "," between thousands, "$" before the amount, 2 decimals

// Format 2 is fixed with digits decimals, 3 adds thousands separators, 4 adds the currency symbol,
// 1 is scientific, and 0, like 9, is general. Precision is held to 2 through 18, and decimals to
// at most 18. When the whole part needs more digits than the precision, format 2 falls back to E
// notation: 9999.96 at precision 4 does, while 999.96 still gives 1000.0.
TEST(FormatFloat, TheFiveFormats) {
    struct Case {
        double v;
        int format, precision, digits;
        const char* want;
    } cases[] = {
        {1234.567, 2, 15, 2, "1234.57"},   {1234.567, 3, 15, 2, "1,234.57"},  {1234.567, 1, 4, 2, "1.235E+03"},
        {123456, 2, 3, 2, "1.23E5"},       {1234.567, 0, 15, 0, "1234.567"},  {1234.567, 9, 15, 0, "1234.567"},
        {1234.567, 4, 15, 2, "$1,234.57"}, {-1234.567, 4, 15, 2, "-$1,234.57"}, {-0.5, 2, 15, 0, "-1"},
        {0.999, 2, 15, 2, "1.00"},         {-0.001, 2, 15, 2, "0.00"},        {0.05, 2, 15, 1, "0.1"},
        {1234567.5, 3, 15, 0, "1,234,568"}, {123, 3, 15, 0, "123"},           {-123456, 3, 15, 1, "-123,456.0"},
        {1, 2, 15, 30, "1.000000000000000000"},                                 // decimals capped at 18
        {1.5, 2, 15, -3, "2"},             {0.1, 2, 2, 5, "0.10000"},          // zeros beyond the precision
        {0, 1, 3, 2, "0.00E+00"},          {-0.012345, 1, 3, 0, "-1.23E-2"},  {1e100, 1, 2, 4, "1.0E+100"},
        {5, 1, 2, 3, "5.0E+000"},          {5, 1, 2, 4, "5.0E+0"},
        {1234.567, 0, 1, 0, "1.2E3"},      {1.0 / 3, 0, 30, 0, "0.333333333333333315"},  // precision 2..18
        {999.96, 2, 4, 1, "1000.0"},       {9999.96, 2, 4, 1, "1E4"},
    };
    // In format 1, digits set the exponent's width: 2 gives E+03 and 3 gives E+000, while 0 and 4
    // leave it unpadded.
    for (const Case& c : cases)
        EXPECT_EQ(formatFloat(c.v, c.format, c.precision, c.digits, '.', kUs), c.want)
            << c.v << " format " << c.format << " precision " << c.precision << " digits " << c.digits;
}

// Infinity and NaN ignore the format. The settings below swap the separators and put the symbol
// after the amount with a space.
TEST(FormatFloat, SpecialValuesAndSeparators) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(formatFloat(inf, 2, 15, 2, '.', kUs), "INF");
    EXPECT_EQ(formatFloat(std::nan(""), 3, 15, 2, '.', kUs), "NAN");
    RegionalSettings eu;
    eu.thousandsSeparator = ".";
    eu.currencySymbol = "EUR";
    eu.symbolBeforePositive = eu.symbolBeforeNegative = false;
    eu.spaceAfterSymbolPositive = eu.spaceAfterSymbolNegative = true;
    EXPECT_EQ(formatFloat(1234.5, 3, 15, 2, ',', eu), "1.234,50");
    EXPECT_EQ(formatFloat(1234.5, 4, 15, 2, ',', eu), "1.234,50 EUR");
    EXPECT_EQ(formatFloat(-1234.5, 4, 15, 2, ',', eu), "-1.234,50 EUR");
    // A sign position of 0 wraps a negative amount in parentheses, 2 puts the sign after it, and 3
    // puts it before the symbol.
    eu.negativeSignPosition = 0;
    EXPECT_EQ(formatFloat(-2, 4, 15, 0, ',', eu), "(2 EUR)");
    eu.negativeSignPosition = 2;
    EXPECT_EQ(formatFloat(-2, 4, 15, 0, ',', eu), "2 EUR-");
    eu.negativeSignPosition = 3;
    EXPECT_EQ(formatFloat(-2, 4, 15, 0, ',', eu), "2 -EUR");
}

TEST(Format, DirectiveScanAssignsKindsBeforeReading) {
    using K = FormatArgKind;
    // %x takes an integer like %d, and the final %% counts as a directive of kind none.
    EXPECT_EQ(directiveKinds("%d and %5.2F and %-3s %x%%"), (std::vector<K>{K::integer, K::floating, K::text, K::integer, K::none}));
    // The doubled percent sign opens one directive that runs on to the f of "of".
    EXPECT_EQ(directiveKinds("100%% of %d"), (std::vector<K>{K::floating, K::integer}));
    EXPECT_EQ(directiveKinds("no directives"), std::vector<K>{});
}

// Each helper fills only the field for its kind and leaves the others zero or empty.
FormatArg integerArg(int32_t v) { return {FormatArgKind::integer, v, 0, {}}; }
FormatArg floatArg(double v) { return {FormatArgKind::floating, 0, v, {}}; }
FormatArg textArg(const char* s) { return {FormatArgKind::text, 0, 0, s}; }

// On %d and %X, precision is a minimum digit count padded with zeros after the sign; on %s it cuts
// the text. %e shows 15 significant digits with a three-digit exponent, %f defaults to 2 decimals,
// %n and %m take separators and currency from kUs, and -2.25 rounds away from zero to -2.3.
TEST(Format, Filling) {
    struct Case {
        const char* format;
        std::vector<FormatArg> args;
        const char* want;
    } cases[] = {
        {"%5.2f", {floatArg(3.14159)}, " 3.14"},
        {"%-6d|", {integerArg(42)}, "42    |"},
        {"%x", {integerArg(255)}, "FF"},
        {"%.3d", {integerArg(7)}, "007"},
        {"%.3d", {integerArg(-7)}, "-007"},
        {"%.4X", {integerArg(-1)}, "FFFFFFFF"},
        {"%d", {integerArg(2)}, "2"},
        {"[%s|%.2s|%5s]", {textArg("abc"), textArg("abc"), textArg("ab")}, "[abc|ab|   ab]"},
        {"%e", {floatArg(1234.5)}, "1.23450000000000E+003"},
        {"%.3e", {floatArg(-0.0012345)}, "-1.23E-003"},
        {"%g|%.3g", {floatArg(0.5), floatArg(1234.5)}, "0.5|1.23E3"},
        {"%f", {floatArg(2)}, "2.00"},
        {"%n", {floatArg(1234567.891)}, "1,234,567.89"},
        {"%m|%.0m", {floatArg(-5), floatArg(5)}, "-$5.00|$5"},
        {"50%% off", {}, "50% off"},
        {"%8.1f|", {floatArg(-2.25)}, "    -2.3|"},
    };
    for (const Case& c : cases) EXPECT_EQ(fillFormat(c.format, c.args, '.', kUs), c.want) << c.format;
}

// Returns the error's message, or a fixed text when the call succeeds, so each check is one
// comparison.
std::string errorOf(const char* format, const std::vector<FormatArg>& args) {
    try {
        fillFormat(format, args, '.', kUs);
    } catch (const RuntimeError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(Format, Errors) {
    EXPECT_EQ(errorOf("100%% of %d", {floatArg(3)}), "Format '100%% of %d' invalid or incompatible with argument");
    // Too few arguments has its own message. A kind mismatch, an unknown letter, a trailing % or a
    // width with no letter are reported as invalid.
    EXPECT_EQ(errorOf("%d %d", {integerArg(1)}), "No argument for format '%d %d'");
    EXPECT_EQ(errorOf("%f", {integerArg(1)}), "Format '%f' invalid or incompatible with argument");
    EXPECT_EQ(errorOf("%s", {floatArg(1)}), "Format '%s' invalid or incompatible with argument");
    EXPECT_EQ(errorOf("%q", {floatArg(1)}), "Format '%q' invalid or incompatible with argument");
    EXPECT_EQ(errorOf("ends in %", {}), "Format 'ends in %' invalid or incompatible with argument");
    EXPECT_EQ(errorOf("%5", {integerArg(1)}), "Format '%5' invalid or incompatible with argument");
}

}  // namespace
}  // namespace ferry
