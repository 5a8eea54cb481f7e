#include "expr/digit_text.h"

#include <algorithm>

#include "host/messages.h"
#include "host/runtime_error.h"

namespace ferry {
namespace {

char digitChar(uint64_t d) { return static_cast<char>(d < 10 ? '0' + d : 'A' + (d - 10)); }

// The value of byte c as a digit: 0-9, then letters from 10 (a-z and A-Z alike) and the
// bytes above them continuing the count; -1 for the bytes that are no digit at all.
int digitValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c < 'A') return -1;
    int v = c - 55;
    if (v >= 42) v -= 32;
    return v;
}

}  // namespace

std::string hexDigits(uint32_t value) {
    std::string s(8, '0');
    for (int i = 7; i >= 0; --i, value >>= 4) s[static_cast<size_t>(i)] = digitChar(value & 15);
    return s;
}

std::string binaryDigits(uint32_t value) {
    std::string s;
    for (; value; value >>= 1) s += static_cast<char>('0' + (value & 1));
    std::reverse(s.begin(), s.end());
    return s;
}

int normalizedBase(int32_t base) { return static_cast<int>((static_cast<uint32_t>(base) - 2) & 63) + 2; }

std::string convertBase(std::string_view t, int from, int to) {
    auto isDigit = [from](unsigned char c) {
        const int v = digitValue(c);
        return v >= 0 && v < from;
    };
    size_t i = 0;
    bool negative = false;
    for (; i < t.size() && !isDigit(static_cast<unsigned char>(t[i])); ++i)
        if (t[i] == '-') negative = !negative;
    if (i == t.size()) return {};

    long double acc = 0;
    for (; i < t.size() && isDigit(static_cast<unsigned char>(t[i])); ++i)
        acc = acc * from + digitValue(static_cast<unsigned char>(t[i]));
    // The value must fit a signed 64-bit integer, as the conversion to one demands.
    if (acc >= 9223372036854775808.0L) raise(msg::kInvalidFloatOp);
    uint64_t value = static_cast<uint64_t>(acc);
    if (value == 0) return {};
    if (negative) value = static_cast<uint32_t>(0u - static_cast<uint32_t>(value));

    std::string out;
    for (; value; value /= static_cast<uint64_t>(to)) out += digitChar(value % static_cast<uint64_t>(to));
    std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace ferry
