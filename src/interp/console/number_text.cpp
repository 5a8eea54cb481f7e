/*
 * Turns doubles into the text the console prints. appendConsoleNumber picks its form in three
 * steps: non-finite values go to the general float text, integral values print as integers when
 * they fit in int32 and as padded fixed point otherwise, and anything with a fraction gets nine
 * decimals. appendGeneralNumber uses only the int32 test.
 */
#include "interp/console/number_text.h"

#include <charconv>
#include <cmath>

#include "expr/float_text.h"

namespace ferry {
namespace {

bool integral32(double v) {
    // Checks for an integral value that converts to int32 without overflow. -2147483648.0 passes
    // and 2147483648.0 fails; NaN fails the first test and infinities fail the range test.
    return v == std::trunc(v) && v > -2147483649.0 && v < 2147483648.0;
}

void appendInt(std::string& out, double v) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<int32_t>(v));
    out.append(buf, r.ptr);
}

// Pads on the left with spaces up to width. For example 3e9 with 1 decimal is "3000000000.0", 12
// characters, so 4 spaces go in front.
void appendFixed(std::string& out, double v, int decimals, size_t width) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    const size_t len = static_cast<size_t>(r.ptr - buf);
    if (len < width) out.append(width - len, ' ');
    out.append(buf, len);
}

}  // namespace

void appendConsoleNumber(std::string& out, double v) {
    if (!std::isfinite(v)) {
        appendGeneralFloatText(out, v, 15, '.');
    } else if (v == std::trunc(v)) {
        if (integral32(v))
            appendInt(out, v);
        else
            appendFixed(out, v, 1, 16);
    } else {
        appendFixed(out, v, 9, 9);
    }
}

void appendGeneralNumber(std::string& out, double v, char decimalSeparator) {
    if (integral32(v))
        appendInt(out, v);
    else
        appendGeneralFloatText(out, v, 15, decimalSeparator);
}

}  // namespace ferry
