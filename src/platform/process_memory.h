// Process-wide memory arrangements made once at start-up, before any table is built.
#pragma once

#include <cstdint>

namespace ferry {

// Keeps every heap block in the low 2 GiB of the address space. Ferry is linked at a fixed
// low address and its heap grows from just above the program (brk); with the large-block
// mmap path turned off, every block the heap hands out stays there, so the addresses of
// pool elements, string bytes and record bytes survive a signed 32-bit variable.
void keepHeapInLowMemory();

// Makes room for deep nesting on the interpreter's stack (the main thread's stack grows on
// demand up to its limit) and returns the lowest stack address the interpreter may use;
// the nesting guard raises a run-time error before the stack gets there.
uintptr_t prepareInterpreterStack();

// Whether a range of the process's memory can be read without a fault.
bool memoryReadable(uintptr_t address, uint64_t length);

// Whether a range of the process's memory can be written without a fault (read-only pages,
// unmapped pages and guard pages are not). The bytes are left as they were.
bool memoryWritable(uintptr_t address, uint64_t length);

}  // namespace ferry
