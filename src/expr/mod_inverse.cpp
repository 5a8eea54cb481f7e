#include "expr/mod_inverse.h"

namespace ferry {
namespace {

// k is an answer when the low 32 bits P of a*k, read as a signed number, leave the remainder
// 1 when divided by m: P = 1 + m*j for some j >= 0 with P < 2^31 (m >= 2).
constexpr int64_t kTwo32 = int64_t{1} << 32;
constexpr int64_t kTwo31 = int64_t{1} << 31;

// x with a*x = g (mod n), g = gcd(a, n); a, n >= 0, n > 0.
struct Bezout {
    int64_t g;
    int64_t x;
};
Bezout extendedEuclid(int64_t a, int64_t n) {
    int64_t r0 = a, r1 = n, s0 = 1, s1 = 0;
    while (r1 != 0) {
        const int64_t q = r0 / r1;
        const int64_t r = r0 - q * r1;
        r0 = r1;
        r1 = r;
        const int64_t s = s0 - q * s1;
        s0 = s1;
        s1 = s;
    }
    return {r0, s0};
}

int64_t floorDiv(int64_t x, int64_t d) {  // d > 0
    const int64_t q = x / d;
    return (x % d != 0 && x < 0) ? q - 1 : q;
}
int64_t ceilDiv(int64_t x, int64_t d) { return -floorDiv(-x, d); }
int64_t positiveMod(int64_t x, int64_t d) {
    const int64_t r = x % d;
    return r < 0 ? r + d : r;
}

// The largest k in [lo, hi] with k = k0 (mod step), or -1.
int64_t largestInRange(int64_t lo, int64_t hi, int64_t k0, int64_t step) {
    if (hi < lo) return -1;
    const int64_t k = hi - positiveMod(hi - k0, step);
    return k >= lo ? k : -1;
}

// How many wrap counts and how many residues the two ways walk through.
int64_t wrapCount(int64_t a, int64_t m) {
    const int64_t last = a * (m - 1);
    return floorDiv(last > 0 ? last : 0, kTwo32) - floorDiv(last < 0 ? last : 0, kTwo32) + 1;
}
int64_t residueCount(int64_t m) { return (kTwo31 - 2) / m + 1; }

}  // namespace

int32_t modInverseSearch(int32_t a, int32_t m) {
    if (m <= 0) return m - 1;
    for (int64_t k = m - 1; k >= 0; --k) {
        const int32_t product = static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(k));
        if (product % m == 1) return static_cast<int32_t>(k);
    }
    return -1;
}

// a*k = 2^32*q + P. For each wrap count q, P in [1, 2^31) bounds k to an interval, and
// P = 1 (mod m) is the congruence a*k = 1 + 2^32*q (mod m), solved once for all q.
int32_t modInverseByWraps(int32_t a32, int32_t m32) {
    const int64_t a = a32, m = m32;
    if (a == 0) return -1;
    const int64_t am = positiveMod(a, m);
    const Bezout b = extendedEuclid(am, m);  // am == 0 gives g = m: every k, or none
    const int64_t step = m / b.g;
    const int64_t wrap = kTwo32 % m;
    const int64_t last = a * (m - 1);
    const int64_t qLow = floorDiv(last < 0 ? last : 0, kTwo32), qHigh = floorDiv(last > 0 ? last : 0, kTwo32);
    int64_t best = -1;
    for (int64_t q = qLow; q <= qHigh; ++q) {
        // Bounds of k from 2^32*q + 1 <= a*k <= 2^32*q + 2^31 - 1, and 0 <= k < m.
        const int64_t low = kTwo32 * q + 1, high = kTwo32 * q + kTwo31 - 1;
        int64_t lo = a > 0 ? ceilDiv(low, a) : ceilDiv(-high, -a);
        int64_t hi = a > 0 ? floorDiv(high, a) : floorDiv(-low, -a);
        if (lo < 0) lo = 0;
        if (hi > m - 1) hi = m - 1;
        if (hi < lo || hi <= best) continue;
        const int64_t c = (1 + wrap * positiveMod(q, m)) % m;
        if (c % b.g != 0) continue;
        const int64_t k0 = positiveMod((c / b.g) % step * positiveMod(b.x, step), step);
        const int64_t k = largestInRange(lo, hi, k0, step);
        if (k > best) best = k;
    }
    return static_cast<int32_t>(best);
}

// For each value P = 1 + m*j below 2^31, a*k = P (mod 2^32) fixes k modulo 2^32 / 2^t
// (2^t the power of two in a), by the inverse of a's odd part.
int32_t modInverseByResidues(int32_t a32, int32_t m32) {
    const int64_t m = m32;
    const auto au = static_cast<uint32_t>(a32);
    if (au == 0) return -1;
    const int t = __builtin_ctz(au);
    const int64_t step = kTwo32 >> t;
    const int64_t odd = static_cast<int64_t>(au >> t);
    const int64_t inverse = positiveMod(extendedEuclid(odd % step, step).x, step);
    int64_t best = -1;
    for (int64_t p = 1; p < kTwo31; p += m) {
        if ((p & ((int64_t{1} << t) - 1)) != 0) continue;
        const auto k0 = static_cast<int64_t>((static_cast<uint64_t>(p >> t) * static_cast<uint64_t>(inverse)) %
                                             static_cast<uint64_t>(step));
        const int64_t k = largestInRange(0, m - 1, k0, step);
        if (k > best) best = k;
    }
    return static_cast<int32_t>(best);
}

int32_t modInverse(int32_t a, int32_t m) {
    if (m <= 0) return m - 1;
    if (m == 1) return -1;  // every remainder by 1 is 0
    return wrapCount(a, m) <= residueCount(m) ? modInverseByWraps(a, m) : modInverseByResidues(a, m);
}

}  // namespace ferry
