// The number conversions every statement and token shares: Trunc and Round to signed 32
// bits (both raise "Invalid floating point operation" outside the range), and the
// floating-point checks that turn an overflowing or invalid result into the system's errors.
#pragma once

#include <cmath>
#include <cstdint>
#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "host/messages.h"
#include "host/runtime_error.h"

namespace ferry {

// Raises "Invalid floating point operation"; out of line, so the conversions stay small.
[[noreturn, gnu::cold, gnu::noinline]] void raiseInvalidFloatOp();

// Truncation toward zero to a signed 32-bit integer.
[[gnu::always_inline]] inline int32_t trunc32(double v) {
    if (v > -2147483649.0 && v < 2147483648.0) [[likely]]
        return static_cast<int32_t>(v);
    raiseInvalidFloatOp();
}

// Rounding to the nearest signed 32-bit integer, ties to even.
[[gnu::always_inline]] inline int32_t round32(double v) {
#if defined(__x86_64__)
    // cvtsd2si rounds in the current mode (nearest, ties to even) and gives INT64_MIN for a
    // NaN or a number beyond 64 bits, which the 32-bit test below refuses as well.
    const long long r = _mm_cvtsd_si64(_mm_set_sd(v));
#else
    if (!(v > -4.0e18 && v < 4.0e18)) [[unlikely]]
        raiseInvalidFloatOp();
    const long long r = std::llrint(v);  // the default rounding mode: nearest, ties to even
#endif
    if (r >= INT32_MIN && r <= INT32_MAX) [[likely]]
        return static_cast<int32_t>(r);
    raiseInvalidFloatOp();
}

// Rounding to a 64-bit integer (ties to even) and keeping its low 32 bits, for the few
// built-ins that count or take digits that way.
inline int32_t roundLow32(double v) {
    if (v > -9.2e18 && v < 9.2e18) return static_cast<int32_t>(static_cast<uint32_t>(std::llrint(v)));
    raise(msg::kInvalidFloatOp);
}

// Raised for a result that is not finite: the error the processor would have reported for
// the operation that produced it. Operands that were already infinite or NaN pass through.
[[noreturn]] void raiseFloatResult(double result);

// Checks the result of an arithmetic operation: a result that is not finite, from operands
// that were, raises the processor's error.
inline double checkedOp(double r, double a, double b) {
    if (std::isfinite(r)) [[likely]]
        return r;
    if (!std::isfinite(a) || !std::isfinite(b)) return r;
    raiseFloatResult(r);
}

}  // namespace ferry
