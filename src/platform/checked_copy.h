// Copies between Ferry's own buffers and memory at a machine address a program gave, with
// the kernel checking the program's range: an address the process cannot read (or write)
// makes the copy fail instead of faulting.
#pragma once

#include <cstdint>

namespace ferry {

// Copies `length` bytes from the program's `address` into `out`; false when any of the
// range cannot be read.
bool copyFromAddress(void* out, uintptr_t address, uint64_t length);

// Copies `length` bytes from `in` to the program's `address`; false when any of the range
// cannot be written (nothing is written then, or only what lies before the bad page).
bool copyToAddress(uintptr_t address, const void* in, uint64_t length);

}  // namespace ferry
