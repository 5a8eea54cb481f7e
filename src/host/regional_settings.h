// The user's regional number settings that the formatting built-ins follow: the thousands
// separator and the currency layout. They come from the C library's locale data for the
// user's LC_NUMERIC and LC_MONETARY as they were when the runtime started, read once,
// without changing the process's own locale (conversions elsewhere must never see it). The
// decimal separator is not among them: it is the runtime's own setting, "." from start-up.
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

// The names of the user's locale for numbers and for money, as the environment gives them
// (LC_ALL, then LC_NUMERIC or LC_MONETARY, then LANG; "C" when none is set).
struct RegionalLocaleNames {
    std::string numeric = "C";
    std::string monetary = "C";
};
RegionalLocaleNames regionalLocaleNamesFromEnvironment();

// The settings of the named locales; the defaults above stand for whatever the locale leaves
// unset (the C locale sets none of them).
RegionalSettings readRegionalSettings(const RegionalLocaleNames& names);

// The settings as the environment named them when the runtime started, read from the locale
// data on first use: the names are taken at start (a program that changes its environment
// later does not change them), the files are opened only by programs that format amounts.
class StartupRegionalSettings {
public:
    const RegionalSettings& get() {
        if (!read_) {
            settings_ = readRegionalSettings(names_);
            read_ = true;
        }
        return settings_;
    }

private:
    RegionalLocaleNames names_ = regionalLocaleNamesFromEnvironment();
    RegionalSettings settings_;
    bool read_ = false;
};

}  // namespace ferry
