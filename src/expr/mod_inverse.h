// The modular inverse of tkModInverse. Its definition is a search: the largest k from m-1
// down to 0 with (a*k) mod m = 1, where the product is taken as its low 32 bits (signed) and
// the remainder truncates toward zero; -1 when there is none, m-1 when m is 0 or less. A
// search over m candidates takes seconds for a modulus near 2^31, so modInverse finds the
// same k by solving congruences with the extended Euclidean algorithm instead.
#pragma once

#include <cstdint>

namespace ferry {

// The result of the definition, in at most about 32,768 steps.
int32_t modInverse(int32_t a, int32_t m);

// The definition itself, step by step (for the tests).
int32_t modInverseSearch(int32_t a, int32_t m);

// The two ways modInverse solves it (m >= 2), exposed for the tests:
// by the number of times the product wraps past 2^32 (few when |a| * m is small) ...
int32_t modInverseByWraps(int32_t a, int32_t m);
// ... and by the values the low 32 bits may take, 1 + m*j below 2^31 (few when m is large).
int32_t modInverseByResidues(int32_t a, int32_t m);

}  // namespace ferry
