/*
 * Formats numbers and fills printf-like templates. formatFloat takes the general form from
 * float_text, builds the exponent form and the fixed-point forms here from the DecimalDigits that
 * decimalDigits returns, and for currency wraps the fixed amount in the regional symbol and sign.
 * fillFormat parses each %-directive, takes the next argument, requires its kind to match the
 * letter, formats it and pads it to the width. directiveKinds lists the argument kinds a template
 * asks for, using the same letter table.
 */
#include "expr/number_format.h"

#include "expr/arrays.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "expr/float_text.h"
#include "host/format_message.h"
#include "host/messages.h"
#include "host/runtime_error.h"

namespace ferry {
namespace {

constexpr int kMaxDecimals = 18;

// Digit i (0-based, from the first significant one) of d, or 0 beyond its digits.
char digitAt(const DecimalDigits& d, long i) {
    return i >= 0 && i < static_cast<long>(d.digits.size()) ? d.digits[static_cast<size_t>(i)] : '0';
}

// The unsigned fixed-point text of d: its integer digits (0 when it has none) with
// `thousands` between groups of three, then `decimals` decimals after `sep`.
std::string fixedAmount(const DecimalDigits& d, int decimals, char sep, std::string_view thousands) {
    std::string out;
    if (d.exponent <= 0) {
        out += '0';
    } else {
        for (int i = 0; i < d.exponent; ++i) {
            // A separator goes before each digit that leaves a multiple of three digits after it:
            // "1234567" with exponent 7 gives 1,234,567, and 1.2e6 (digits "12", exponent 7) gets
            // its zeros from digitAt: 1,200,000.
            if (i > 0 && (d.exponent - i) % 3 == 0) out += thousands;
            out += digitAt(d, i);
        }
    }
    if (decimals > 0) {
        out += sep;
        // Decimals start at digit index exponent, which may be negative: 0.012 (digits "12",
        // exponent -1) with 3 decimals reads indices -1, 0 and 1, giving 012.
        for (int i = 0; i < decimals; ++i) out += digitAt(d, d.exponent + i);
    }
    return out;
}

std::string exponentText(const DecimalDigits& d, int precision, int digits, char sep) {
    std::string out;
    if (d.negative) out += '-';
    out += digitAt(d, 0);
    out += sep;
    // There are always precision-1 digits after the separator, zero-padded: 1234.5 at precision 4
    // rounds to "1235" and is written 1.235E+03 when digits is 2.
    for (int i = 1; i < precision; ++i) out += digitAt(d, i);
    // A value that rounded to zero has no digits, so it is written with exponent +0 and no sign.
    const int x = d.digits.empty() ? 0 : d.exponent - 1;
    out += 'E';
    out += x < 0 ? '-' : '+';
    std::string e = std::to_string(std::abs(x));
    // A minimum exponent width outside 0 to 3 falls back to 1.
    const int minWidth = digits >= 0 && digits <= 3 ? digits : 1;
    if (static_cast<int>(e.size()) < minWidth) e.insert(0, static_cast<size_t>(minWidth) - e.size(), '0');
    return out + e;
}

// The amount with the currency symbol and the sign placed as the regional settings say.
std::string currencyText(const std::string& amount, bool negative, const RegionalSettings& r) {
    const bool before = negative ? r.symbolBeforeNegative : r.symbolBeforePositive;
    const bool space = negative ? r.spaceAfterSymbolNegative : r.spaceAfterSymbolPositive;
    // Sign positions apply only to negatives: 0 puts parentheses around everything, 1 puts the
    // sign first, 2 puts it last, 3 just before the symbol and 4 just after it; a positive amount
    // gets -1 and no sign.
    const int signAt = negative ? r.negativeSignPosition : -1;
    std::string out;
    auto symbol = [&] {
        if (signAt == 3) out += '-';
        out += r.currencySymbol;
        if (signAt == 4) out += '-';
    };
    if (signAt == 0) out += '(';
    if (signAt == 1) out += '-';
    if (before) {
        symbol();
        if (space) out += ' ';
        out += amount;
    } else {
        out += amount;
        if (space) out += ' ';
        symbol();
    }
    if (signAt == 2) out += '-';
    if (signAt == 0) out += ')';
    return out;
}

[[noreturn]] void invalidFormat(std::string_view format) {
    raise(formatMessageText(msg::kFormatInvalid, std::string(format)));
}

// Reads a run of decimal digits at i; saturates instead of overflowing.
int readCount(std::string_view s, size_t& i) {
    long v = 0;
    // The value is capped at 2^30, so a long run of digits gives 1073741824 instead of wrapping.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = std::min(v * 10 + (s[i] - '0'), 1L << 30);
    return static_cast<int>(v);
}

std::string integerText(int32_t v, int minDigits, bool hex) {
    char buf[16];
    const bool negative = !hex && v < 0;
    // Negating in unsigned keeps -2147483648 representable, with magnitude 2147483648. Hex shows
    // the 32 bits without a sign, so -1 is FFFFFFFF.
    const uint32_t magnitude = hex ? static_cast<uint32_t>(v) : (negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v));
    auto res = std::to_chars(buf, buf + sizeof buf, magnitude, hex ? 16 : 10);
    std::string digits(buf, res.ptr);
    if (hex) std::transform(digits.begin(), digits.end(), digits.begin(), [](char c) { return c >= 'a' ? c - 32 : c; });
    // A minDigits of -1 (no precision given) pads nothing; "%.4x" of 255 gives 00FF.
    if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

}  // namespace

std::string formatFloat(double v, int format, int precision, int digits, char sep, const RegionalSettings& r) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return "INF";
    // Format values outside ffGeneral to ffCurrency fall back to the general form.
    precision = std::clamp(precision, 2, 18);
    if (format < ffGeneral || format > ffCurrency) format = ffGeneral;
    if (format == ffGeneral) return generalFloatText(v, precision, sep);
    if (format == ffExponent) return exponentText(decimalDigits(v, precision), precision, digits, sep);

    const int decimals = std::clamp(digits, 0, kMaxDecimals);
    const DecimalDigits d = decimalDigits(v, precision, decimals);
    // The fixed forms keep at most precision significant digits; when the integer part alone needs
    // more, such as 1e20 at precision 18 (21 digits), the general form is used instead.
    if (d.exponent > precision) return generalFloatText(v, precision, sep);
    // Only ffFixed leaves out the thousands grouping.
    const std::string_view thousands = format == ffFixed ? std::string_view{} : r.thousandsSeparator;
    const std::string amount = fixedAmount(d, decimals, sep, thousands);
    // The sign follows the rounded digits, so -0.001 with two decimals is 0.00 without a minus.
    if (format == ffCurrency) return currencyText(amount, d.negative, r);
    return d.negative ? "-" + amount : amount;
}

FormatArgKind directiveKind(char c) {
    switch (c) {
// Each letter from the directive list matches in both lower and upper case.
#define FERRY_FORMAT_DIRECTIVE(letter, kind, meaning) \
    case letter: case letter - ('a' - 'A'): return FormatArgKind::kind;
#include "expr/format_directives.def"
#undef FERRY_FORMAT_DIRECTIVE
    default: return FormatArgKind::none;
    }
}

std::vector<FormatArgKind> directiveKinds(std::string_view format) {
    std::vector<FormatArgKind> kinds;
    bool inDirective = false;
    for (char c : format) {
        // Each % opens one entry, which the first letter directiveKind knows finishes; width and
        // precision characters in between are skipped, and a % with no such letter after it stays
        // none.
        if (!inDirective) {
            if (c == '%') {
                inDirective = true;
                kinds.push_back(FormatArgKind::none);
            }
        } else if (FormatArgKind k = directiveKind(c); k != FormatArgKind::none) {
            kinds.back() = k;
            inDirective = false;
        }
    }
    return kinds;
}

std::string fillFormat(std::string_view format, const std::vector<FormatArg>& args, char sep,
                       const RegionalSettings& r) {
    std::string out;
    size_t next = 0;  // the argument the next directive takes
    for (size_t i = 0; i < format.size();) {
        if (format[i] != '%') {
            out += format[i++];
            continue;
        }
        // A doubled % is literal and takes no argument.
        if (++i < format.size() && format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        bool left = false;
        if (i < format.size() && format[i] == '-') left = true, ++i;
        const int width = readCount(format, i);
        // Because readCount saturates, the width is at most 2^30 bytes when it reaches
        // checkBlockBytes and the padding below.
        checkBlockBytes(static_cast<uint64_t>(width));
        int precision = -1;
        if (i < format.size() && format[i] == '.') precision = readCount(format, ++i);
        if (i >= format.size()) invalidFormat(format);
        // OR with 0x20 lowers an ASCII letter, so %D and %d are the same directive.
        const char letter = static_cast<char>(format[i] | 0x20);
        ++i;
        const FormatArgKind kind = directiveKind(letter);
        if (kind == FormatArgKind::none) invalidFormat(format);
        // Arguments are taken in directive order; a directive with no argument left, or with an
        // argument of another kind, raises.
        if (next >= args.size()) raise(formatMessageText(msg::kFormatNoArgument, std::string(format)));
        const FormatArg& a = args[next++];
        if (a.kind != kind) invalidFormat(format);

        std::string field;
        // Without a precision, e and g take 15 significant digits, f and n take 2 decimals, and m
        // takes the regional currency decimals; f, n and m pass 18 significant digits, so only the
        // decimals limit them.
        switch (letter) {
        case 'd': field = integerText(a.integer, precision, false); break;
        case 'x': field = integerText(a.integer, precision, true); break;
        case 'e': field = formatFloat(a.number, ffExponent, precision < 0 ? 15 : precision, 3, sep, r); break;
        case 'f': field = formatFloat(a.number, ffFixed, 18, precision < 0 ? 2 : precision, sep, r); break;
        case 'g': field = formatFloat(a.number, ffGeneral, precision < 0 ? 15 : precision, 3, sep, r); break;
        case 'n': field = formatFloat(a.number, ffNumber, 18, precision < 0 ? 2 : precision, sep, r); break;
        case 'm':
            field = formatFloat(a.number, ffCurrency, 18, precision < 0 ? r.currencyDecimals : precision, sep, r);
            break;
        case 's':
            // For s, the precision cuts the text to that many bytes.
            field = precision >= 0 && static_cast<size_t>(precision) < a.text.size() ? a.text.substr(0, static_cast<size_t>(precision))
                                                                                      : a.text;
            break;
        }
        // A field longer than the width is not cut; %5d of -42 gives "  -42", and %-6.1f of
        // 3.14159 gives "3.1   ".
        if (static_cast<int>(field.size()) < width) {
            const size_t pad = static_cast<size_t>(width) - field.size();
            if (left)
                field.append(pad, ' ');
            else
                field.insert(0, pad, ' ');
        }
        out += field;
    }
    return out;
}

}  // namespace ferry
