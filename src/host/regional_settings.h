// The user's regional number settings that the formatting built-ins follow: the thousands
// separator and the currency layout. They are read once, when the runtime starts, from the
// C library's locale data for the user's LC_NUMERIC and LC_MONETARY, without changing the
// process's own locale (conversions elsewhere must never see it). The decimal separator is
// not among them: it is the runtime's own setting, "." from start-up.
#pragma once

#include <string>

namespace ferry {

struct RegionalSettings {
    std::string thousandsSeparator = ",";
    std::string currencySymbol = "$";
    int currencyDecimals = 2;
    // Placement of the symbol: before or after the amount, with or without a space between.
    bool symbolBeforePositive = true, spaceAfterSymbolPositive = false;
    bool symbolBeforeNegative = true, spaceAfterSymbolNegative = false;
    // Where the minus sign of a negative amount goes: 0 parentheses around amount and symbol,
    // 1 before both, 2 after both, 3 right before the symbol, 4 right after the symbol.
    int negativeSignPosition = 1;
};

// The settings of the user's locale; the defaults above stand for whatever the locale
// leaves unset (the C locale sets none of them).
RegionalSettings readRegionalSettings();

}  // namespace ferry
