#include "expr/float_text.h"

#include <charconv>
#include <cmath>

namespace ferry {

void significantDigits(double v, int precision, std::string& digits, int& e) {
    char buf[64];
    // Scientific form with precision - 1 decimals: exactly `precision` correctly rounded digits.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific,
                             precision - 1);
    digits.clear();
    const char* p = buf;
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    int exp10 = 0;
    if (p < res.ptr) {  // the exponent: 'e', a sign, digits (the buffer is not zero-terminated)
        const char* q = p + 1;
        if (q < res.ptr && *q == '+') ++q;
        std::from_chars(q, res.ptr, exp10);
    }
    e = exp10 + 1;
}

void appendGeneralFloatText(std::string& out, double v, int precision, char sep) {
    if (std::isnan(v)) {
        out += "NAN";
        return;
    }
    if (std::isinf(v)) {
        out += v < 0 ? "-INF" : "INF";
        return;
    }
    if (v == 0) {
        out += '0';
        return;
    }
    std::string digits;
    int e;
    significantDigits(v, precision, digits, e);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    if (v < 0) out += '-';
    const int n = static_cast<int>(digits.size());
    if (e > precision || e < -3) {
        out += digits[0];
        if (n > 1) {
            out += sep;
            out.append(digits, 1);
        }
        out += 'E';
        const int x = e - 1;
        if (x < 0) out += '-';
        out += std::to_string(std::abs(x));
    } else if (e <= 0) {
        out += '0';
        out += sep;
        out.append(static_cast<size_t>(-e), '0');
        out += digits;
    } else {
        if (n <= e) {
            out += digits;
            out.append(static_cast<size_t>(e - n), '0');
        } else {
            out.append(digits, 0, static_cast<size_t>(e));
            out += sep;
            out.append(digits, static_cast<size_t>(e));
        }
    }
}

std::string generalFloatText(double v, int precision, char sep) {
    std::string s;
    appendGeneralFloatText(s, v, precision, sep);
    return s;
}

}  // namespace ferry
