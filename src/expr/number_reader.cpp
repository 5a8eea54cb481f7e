/*
 * Turns texts into numbers. strictNumber checks the layout by hand, rewrites an accepted text into
 * a form std::from_chars reads, and converts it. The lenient readers first collect a number-like
 * prefix with collectNumberText and then hand it to strictNumber. They differ only in whether a
 * collected text that is not a number gives an empty result or raises.
 */
#include "expr/number_reader.h"

#include <charconv>
#include <string>

#include "host/format_message.h"
#include "host/messages.h"
#include "host/runtime_error.h"

namespace ferry {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Collects the number text of the lenient reader (step 1 to 7 of its rules).
std::string collectNumberText(std::string_view text, char sep) {
    std::string out;
    bool pointSeen = false, signNotAllowed = false, exponentSeen = false;
    for (char c : text) {
        if (c == sep) {
            if (pointSeen) break;
            out += c;
            // After the separator a sign ends the number, and so does a second separator.
            pointSeen = signNotAllowed = true;
        } else if (c == '-' || c == '+') {
            if (signNotAllowed) break;
            out += c;
            signNotAllowed = true;
        } else if (c == ' ') {
            // Blanks are dropped wherever they stand, so "1 2" collects "12".
            continue;
        } else if (c == 'e' || c == 'E') {
            // An exponent needs text before it: "e5" collects nothing and so reads as 0.
            if (exponentSeen || out.empty()) break;
            out += c;
            // After the exponent letter one sign may follow again, and a separator ends the
            // number: "1e-2,5" with sep ',' collects "1e-2".
            signNotAllowed = false;
            pointSeen = exponentSeen = true;
        } else if (isDigit(c)) {
            out += c;
            signNotAllowed = true;
        } else {
            break;
        }
    }
    return out;
}

}  // namespace

std::optional<double> strictNumber(std::string_view text, char sep) {
    std::string norm;
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    size_t mantissaDigits = 0;
    while (i < text.size() && isDigit(text[i])) norm += text[i++], ++mantissaDigits;
    if (i < text.size() && text[i] == sep) {
        norm += '.';
        ++i;
        while (i < text.size() && isDigit(text[i])) norm += text[i++], ++mantissaDigits;
    }
    // A text with no mantissa digits, such as a lone sign or separator, is rejected.
    if (mantissaDigits == 0) return std::nullopt;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        norm += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            // A "+" exponent sign is dropped because std::from_chars does not accept a leading
            // plus.
            if (negativeExponent) norm += '-';
            ++i;
        }
        size_t expDigits = 0;
        while (i < text.size() && isDigit(text[i])) norm += text[i++], ++expDigits;
        if (expDigits == 0) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;

    double v = 0;
    auto res = std::from_chars(norm.data(), norm.data() + norm.size(), v);
    // An out-of-range result with a negative exponent is an underflow: "1e-400" reads as 0, while
    // "1e400" is rejected.
    if (res.ec == std::errc::result_out_of_range) {
        if (!negativeExponent) return std::nullopt;  // too large for a double
        v = 0;                                        // too small: it is zero
    } else if (res.ec != std::errc() || res.ptr != norm.data() + norm.size()) {
        return std::nullopt;
    }
    return negative ? -v : v;
}

std::optional<double> lenientNumberOrNothing(std::string_view text, char sep) {
    const std::string numberText = collectNumberText(text, sep);
    // A text with no number at its front, such as "abc", gives 0 rather than an empty result.
    if (numberText.empty()) return 0.0;
    return strictNumber(numberText, sep);
}

double lenientNumber(std::string_view text, char sep) {
    const std::string numberText = collectNumberText(text, sep);
    if (numberText.empty()) return 0.0;
    if (auto v = strictNumber(numberText, sep)) return *v;
    // The message quotes the collected text, for example "12e" for the input "12e x".
    raise(formatMessageText(msg::kNotAFloat, numberText));
}

}  // namespace ferry
