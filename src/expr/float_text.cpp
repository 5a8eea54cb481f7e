/*
 * Turns doubles into decimal text. decimalDigits does the core work: it takes 18 significant
 * digits from to_chars, rounds that digit string half away from zero at the tighter of the
 * significant-digit and decimal-place limits, and strips trailing zeros. appendGeneralFloatText
 * lays those digits out in plain or scientific form, and generalFloatText returns the same text as
 * a new string.
 */
#include "expr/float_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace ferry {

DecimalDigits decimalDigits(double v, int precision, int decimals) {
    DecimalDigits d;
    if (v == 0 || !std::isfinite(v)) return d;
    char buf[64];
    // 18 significant digits, correctly rounded: d.ddddddddddddddddde±x.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 17);
    std::string all;
    const char* p = buf;
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p != '.') all += *p;
    int exponent = 0;
    if (p < res.ptr) {
        const char* x = p + 1;
        if (x < res.ptr && *x == '+') ++x;  // from_chars takes a minus sign but no plus
        std::from_chars(x, res.ptr, exponent);
    }
    // to_chars writes d.ddd×10^x, but DecimalDigits counts the digits before the point, which is
    // x+1: 1234.5 gives x = 3 and is stored with exponent 4.
    ++exponent;

    // keep may be 0, and then the first digit alone decides: 0.6 with no decimals has exponent 0,
    // so its '6' rounds up to "1" with exponent 1, which is 1.
    const long long keepLong = std::min<long long>(precision, static_cast<long long>(exponent) + decimals);
    if (keepLong < 0) return d;  // below half of the last kept place: zero
    const size_t keep = static_cast<size_t>(keepLong);
    if (keep < all.size()) {
        const bool up = all[keep] >= '5';
        all.resize(keep);
        if (up) {
            size_t i = all.size();
            while (i > 0 && all[i - 1] == '9') all[--i] = '0';
            if (i == 0) {
                all.assign(1, '1');  // 9.99 became 10.0: one digit more before the point
                ++exponent;
            } else {
                ++all[i - 1];
            }
        }
    }
    while (!all.empty() && all.back() == '0') all.pop_back();
    if (all.empty()) return d;
    d.digits = std::move(all);
    d.exponent = exponent;
    d.negative = v < 0;
    return d;
}

namespace {

// 10^p: exact for 0 to 22 from the table (every such power is a double), pow beyond.
double powerOfTen(int p) {
    static constexpr double kExact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    return p >= 0 && p <= 22 ? kExact[p] : std::pow(10.0, p);
}

}  // namespace

void appendGeneralFloatText(std::string& out, double v, int precision, char sep) {
    if (std::isnan(v)) {
        out += "NAN";
        return;
    }
    if (std::isinf(v)) {
        out += "INF";  // infinities carry no sign
        return;
    }
    // An integer with no more digits than the precision is written as it is.
    if (v == std::trunc(v) && std::fabs(v) < 1e9 && std::fabs(v) < powerOfTen(precision)) {
        // Only whole values below 1e9 in size get here, so the int32_t conversion is exact; -0.0
        // also passes and prints 0.
        char buf[16];
        const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<int32_t>(v));
        out.append(buf, r.ptr);
        return;
    }
    const DecimalDigits d = decimalDigits(v, precision);
    if (d.digits.empty()) {
        out += '0';
        return;
    }
    const std::string& digits = d.digits;
    const int e = d.exponent;
    const int n = static_cast<int>(digits.size());
    if (d.negative) out += '-';
    // e counts digits before the point: 1E-5 has e = -4 and goes scientific, 0.0001 has e = -3 and
    // stays plain, and 1234567890 at precision 9 has e = 10 and becomes 1.23456789E9.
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
    } else if (n <= e) {
        out += digits;
        out.append(static_cast<size_t>(e - n), '0');
    } else {
        out.append(digits, 0, static_cast<size_t>(e));
        out += sep;
        out.append(digits, static_cast<size_t>(e));
    }
}

std::string generalFloatText(double v, int precision, char sep) {
    std::string s;
    appendGeneralFloatText(s, v, precision, sep);
    return s;
}

}  // namespace ferry
