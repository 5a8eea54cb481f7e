// Reads and writes through machine addresses that programs give (memory copies and fills,
// comparisons, texts at an address, the buffers of external calls). Every range is checked
// with the kernel before it is touched: memory the process cannot access in that way is the
// run-time error "Access violation at address X", never a fault.
#pragma once

#include <cstdint>
#include <string>

namespace ferry {

struct Runtime;

// A program keeps an address in a signed 32-bit variable; the machine address is its 32 bits
// read without sign (Ferry's blocks lie below 2 GiB, so the two agree for every real address).
inline uintptr_t machineAddress(int32_t programValue) {
    return static_cast<uintptr_t>(static_cast<uint32_t>(programValue));
}

// Raise the access violation, naming the first byte of the range that cannot be accessed.
void checkReadable(uintptr_t address, uint64_t length);
void checkWritable(Runtime& rt, uintptr_t address, uint64_t length);

// Copies `length` bytes (overlapping ranges allowed), fills `count` bytes, compares `length`
// bytes; a length of 0 or less touches nothing (and compares equal).
void copyMemory(Runtime& rt, uintptr_t destination, uintptr_t source, int64_t length);
void fillMemory(Runtime& rt, uintptr_t destination, uint8_t value, int64_t count);
bool memoryEqual(uintptr_t a, uintptr_t b, int64_t length);

// Writes bytes at an address (checked); the terminating zero is the caller's to add.
void writeMemory(Runtime& rt, uintptr_t destination, const void* bytes, uint64_t length);

// Reads bytes at an address (checked) into a buffer of the runtime's.
void readMemory(uintptr_t source, void* bytes, uint64_t length);

// The zero-terminated bytes at an address (the empty text for 0), checked page by page; the
// text is cut at 16 MiB.
std::string textAt(uintptr_t address);

}  // namespace ferry
