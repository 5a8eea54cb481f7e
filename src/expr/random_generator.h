// The program's random generator: one 32-bit linear congruential seed shared by the random
// built-in and the reseeding statement. Each draw advances the seed first.
#pragma once

#include <cstdint>

namespace ferry {

inline uint32_t nextSeed(uint32_t& seed) {
    seed = seed * 134775813u + 1u;  // wraps mod 2^32
    return seed;
}

// A whole-range draw: the high 32 bits of new seed × range as unsigned numbers, 0 to r-1
// for r > 0. A range of 0 or less is taken as its unsigned 32-bit value and the high bits
// are read back as a signed number, as the 32-bit register holding them would be.
inline int32_t drawRange(uint32_t& seed, int32_t range) {
    const uint64_t product = static_cast<uint64_t>(nextSeed(seed)) * static_cast<uint32_t>(range);
    return static_cast<int32_t>(static_cast<uint32_t>(product >> 32));
}

// A fraction draw: the new seed × 2^-32, 0 <= result < 1.
inline double drawFraction(uint32_t& seed) { return static_cast<double>(nextSeed(seed)) * (1.0 / 4294967296.0); }

}  // namespace ferry
