// What the interpreter asks of the process beyond its allocations: room on the stack for
// deep nesting, and checked reads through addresses a program supplies. (Where program-
// visible blocks live is platform/low_memory.h.)
#pragma once

#include <cstdint>

namespace ferry {

// Makes room for deep nesting on the interpreter's stack (the main thread's stack grows on
// demand up to its limit) and returns the lowest stack address the interpreter may use;
// the nesting guard raises a run-time error before the stack gets there.
uintptr_t prepareInterpreterStack();

// Whether a range of the process's memory can be read without a fault.
bool memoryReadable(uintptr_t address, uint64_t length);

}  // namespace ferry
