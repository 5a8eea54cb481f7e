// The machine code of native routines (see native_routines.h): which routines' statements
// qualify, and the code of a group of routines that call each other.
#pragma once

#include <cstddef>
#include <cstdint>

#include "interp/compiled/cache_allocator.h"

namespace ferry {

struct Runtime;

namespace compiled {

struct DirectRoutine;

// Whether every statement of `r` and every expression in them is of a kind the machine code
// carries out; `callees` receives the routines its calls enter, each of which must be
// native too.
bool nativeStatements(const DirectRoutine& r, CacheVector<const DirectRoutine*>& callees);

// The code of `group`, each routine's entry at its offset in `entries`; calls to routines of
// the group are calls inside the code, calls to other native routines go to their entries.
// False when some part cannot be made (nothing is then used).
bool emitNativeCode(Runtime& rt, const CacheVector<const DirectRoutine*>& group, CacheVector<uint8_t>& code,
                    CacheVector<size_t>& entries);

}  // namespace compiled
}  // namespace ferry
