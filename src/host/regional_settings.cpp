#include "host/regional_settings.h"

#include <langinfo.h>
#include <locale.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace ferry {
namespace {

// Locale texts are UTF-8 in today's locales, while programs work in single-byte Windows
// text. Code points that the Windows Latin page holds become its byte; others become '?'.
std::string toWindowsText(const char* utf8) {
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
        uint32_t cp = *p;
        int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
        if (extra) cp &= 0x3F >> extra;
        ++p;
        for (; extra > 0 && (*p & 0xC0) == 0x80; --extra, ++p) cp = (cp << 6) | (*p & 0x3F);
        if (extra > 0) cp = '?';
        if (cp == 0x20AC)
            out += '\x80';  // euro sign
        else if (cp == 0x202F)
            out += '\xA0';  // narrow no-break space: the no-break space of the Windows page
        else if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
            out += static_cast<char>(cp);
        else
            out += '?';
    }
    return out;
}

// A one-byte locale value: CHAR_MAX (or a missing value) means the locale does not say.
int localeNumber(nl_item item, locale_t loc, int fallback) {
    const char* s = nl_langinfo_l(item, loc);
    if (!s || static_cast<unsigned char>(s[0]) == CHAR_MAX || s[0] < 0) return fallback;
    return s[0];
}

}  // namespace

RegionalLocaleNames regionalLocaleNamesFromEnvironment() {
    // The C library's order for a category's locale: LC_ALL, the category's own variable,
    // LANG; an empty value counts as unset.
    auto named = [](const char* var) -> const char* {
        const char* v = std::getenv(var);
        return v && *v ? v : nullptr;
    };
    const char* all = named("LC_ALL");
    const char* lang = named("LANG");
    RegionalLocaleNames names;
    for (auto [name, var] : {std::pair{&names.numeric, "LC_NUMERIC"}, std::pair{&names.monetary, "LC_MONETARY"}}) {
        const char* v = all ? all : named(var);
        if (!v) v = lang;
        if (v) *name = v;
    }
    return names;
}

RegionalSettings readRegionalSettings(const RegionalLocaleNames& names) {
    RegionalSettings r;
    locale_t loc = newlocale(LC_NUMERIC_MASK, names.numeric.c_str(), static_cast<locale_t>(0));
    if (!loc) return r;  // an unknown locale in the environment: the defaults
    if (locale_t both = newlocale(LC_MONETARY_MASK, names.monetary.c_str(), loc)) {
        loc = both;
    } else {
        freelocale(loc);
        return r;
    }

    if (const char* sep = nl_langinfo_l(THOUSEP, loc); sep && *sep) r.thousandsSeparator = toWindowsText(sep);
    if (const char* sym = nl_langinfo_l(CURRENCY_SYMBOL, loc); sym && *sym) r.currencySymbol = toWindowsText(sym);
    r.currencyDecimals = localeNumber(FRAC_DIGITS, loc, r.currencyDecimals);
    r.symbolBeforePositive = localeNumber(P_CS_PRECEDES, loc, r.symbolBeforePositive) != 0;
    r.spaceAfterSymbolPositive = localeNumber(P_SEP_BY_SPACE, loc, r.spaceAfterSymbolPositive) != 0;
    r.symbolBeforeNegative = localeNumber(N_CS_PRECEDES, loc, r.symbolBeforeNegative) != 0;
    r.spaceAfterSymbolNegative = localeNumber(N_SEP_BY_SPACE, loc, r.spaceAfterSymbolNegative) != 0;
    r.negativeSignPosition = localeNumber(N_SIGN_POSN, loc, r.negativeSignPosition);
    if (r.negativeSignPosition > 4) r.negativeSignPosition = 1;
    freelocale(loc);
    return r;
}

}  // namespace ferry
