// Which locale the regional settings are read from: the environment's names as the C library
// resolves them for numbers and for money, taken when the runtime starts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "host/regional_settings.h"

namespace ferry {
namespace {

// Sets the four locale variables (nullptr: unset) for one case and restores them afterwards.
class LocaleEnvironment {
public:
    // Reads and copies each of the four variables before any is changed, so the destructor can
    // tell a variable that was unset from one that held a value.
    LocaleEnvironment(const char* all, const char* numeric, const char* monetary, const char* lang) {
        for (int i = 0; i < 4; ++i) {
            // getenv's pointer may not survive the setenv calls that follow, so the value is
            // copied into a string at once.
            const char* old = std::getenv(kNames[i]);
            saved_[i] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        const char* values[4] = {all, numeric, monetary, lang};
        for (int i = 0; i < 4; ++i) set(kNames[i], values[i]);
    }
    // A variable that was unset before the case is removed again, not left holding an empty
    // string.
    ~LocaleEnvironment() {
        for (int i = 0; i < 4; ++i) set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }

private:
    // A null value unsets the variable; setenv with overwrite 1 replaces any value already
    // present.
    static void set(const char* name, const char* value) {
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    static constexpr const char* kNames[4] = {"LC_ALL", "LC_NUMERIC", "LC_MONETARY", "LANG"};
    std::optional<std::string> saved_[4];
};

// Each case checks the order of precedence: LC_ALL beats the category variable, which beats LANG,
// and with nothing set the result is "C". For example, LC_NUMERIC=fr_FR with LANG=de_DE gives
// numeric fr_FR and monetary de_DE.
TEST(RegionalSettings, LocaleNamesFollowTheCLibrarysOrder) {
    struct Case {
        const char *all, *numeric, *monetary, *lang;
        std::string wantNumeric, wantMonetary;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, "C", "C"},
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8"},
        {nullptr, "fr_FR.UTF-8", nullptr, "de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8"},
        {nullptr, nullptr, "en_GB.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", "en_GB.UTF-8"},
        {"C.UTF-8", "fr_FR.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8", "C.UTF-8", "C.UTF-8"},
        {"", "", "en_GB.UTF-8", "", "C", "en_GB.UTF-8"},  // empty values count as unset
    };
    for (const Case& c : cases) {
        // Scoped to one iteration, so each case's environment is restored before the next case is
        // set.
        LocaleEnvironment env(c.all, c.numeric, c.monetary, c.lang);
        const RegionalLocaleNames names = regionalLocaleNamesFromEnvironment();
        EXPECT_EQ(names.numeric, c.wantNumeric) << "LC_ALL=" << (c.all ? c.all : "(unset)");
        EXPECT_EQ(names.monetary, c.wantMonetary) << "LC_ALL=" << (c.all ? c.all : "(unset)");
    }
}

TEST(RegionalSettings, AnUnknownLocaleGivesTheDefaults) {
    const RegionalSettings defaults;
    // The unknown name is tried first as the numeric locale and then as the monetary one, with "C"
    // in the other place.
    for (const RegionalLocaleNames& names : {RegionalLocaleNames{"xx_NOWHERE.UTF-8", "C"},
                                             RegionalLocaleNames{"C", "xx_NOWHERE.UTF-8"}}) {
        const RegionalSettings r = readRegionalSettings(names);
        EXPECT_EQ(r.thousandsSeparator, defaults.thousandsSeparator) << names.numeric << " " << names.monetary;
        EXPECT_EQ(r.currencySymbol, defaults.currencySymbol) << names.numeric << " " << names.monetary;
        EXPECT_EQ(r.currencyDecimals, defaults.currencyDecimals) << names.numeric << " " << names.monetary;
    }
}

}  // namespace
}  // namespace ferry
