// Digit texts of integers: the hexadecimal and binary texts of the built-ins and the base
// conversion between any two bases from 2 to 65.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ferry {

// Exactly 8 upper-case hexadecimal digits of the 32-bit value (FFFFFFFF for -1).
std::string hexDigits(uint32_t value);

// Binary digits without leading zeros; the empty text for 0.
std::string binaryDigits(uint32_t value);

// Brings a base into 2 to 65: ((base - 2) mod 64) + 2, so 10 stays 10 and 1 becomes 65.
int normalizedBase(int32_t base);

// The text t read in base `from` and written in base `to` (both already normalized): the
// bytes before the first digit are skipped, each minus sign among them toggling the sign;
// the digits up to the first non-digit are the value. No digit, or a zero value, gives the
// empty text; a negative value is written as the 32-bit two's complement of its low 32 bits.
std::string convertBase(std::string_view t, int from, int to);

}  // namespace ferry
