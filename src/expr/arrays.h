// Arrays of the variable store: the bounds list of declarations and the allocation of a
// declared array's elements at the end of its pool.
#pragma once

#include <cstdint>
#include <string>

#include "expr/store.h"

namespace ferry {

struct Runtime;

// Reads a bounds list: entries [a] [marker] ([b] when the marker is 9) [separator], until a
// separator 11. Offsets, spans and the element count E as the declaration computes them.
Bounds readBoundsList(Runtime& rt);

// Declares array n of variable type t (0 to 9) with the given bounds: writes its
// descriptor and appends its elements at the end of its pool. For type 8 the length
// expression follows in the code stream and is read here.
void declareArray(Runtime& rt, uint8_t t, int n, const Bounds& b);

// The number of elements to allocate: Trunc(E), or 0 below 1. Beyond what the low memory
// can hold it is an out-of-memory error.
int32_t elementCount(const Bounds& b);

// The largest block (a pool, a list's entries, a text, a record) a program may make: 1 GiB,
// since a 32-bit program could never hold more; a sandboxed run may set less. Beyond it an
// allocation is the run-time error "Out of memory".
uint64_t maxBlockBytes();
void setMaxBlockBytes(uint64_t bytes);
void checkBlockBytes(uint64_t bytes);

// The most entries one list (strings, fixed strings, variants, records) may hold: 2^25; a
// sandboxed run may set less. String arrays that grow on access stop at 2^24 or this.
size_t maxListEntries();
void setMaxListEntries(size_t entries);

// Lengthens a pool by `bytes` zero bytes, within the limit of what Ferry keeps in low memory.
void growPool(Bytes& pool, size_t bytes);
// The text of a fixed string of `length` blanks (empty for 0 or less).
std::string blanks(int32_t length);
// Checks that a list may take `entries` more entries.
void checkListGrowth(size_t current, size_t entries);

}  // namespace ferry
