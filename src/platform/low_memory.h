// The low-memory region: where every block a program can see lives. Programs receive the
// machine addresses of variables, array elements, record bytes and string bytes and keep
// them in signed 32-bit variables, so those blocks must lie below 2 GiB. Ferry reserves one
// region of the address space below 2 GiB when the process starts and serves all of its
// C++ allocations from it (operator new and delete are replaced, see program_new.cpp), so
// every pool, list, string, record and array is there by construction.
//
// When the region is full an allocation throws std::bad_alloc, which the statement loop
// turns into the run-time error "Out of memory" at the failing statement: a program of the
// original 32-bit platform could not hold more either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace ferry {

// Addresses a program can hold: below 2 GiB, so they stay positive in a signed 32-bit
// variable.
constexpr uintptr_t kProgramAddressLimit = uintptr_t{1} << 31;

// A block of at least `bytes` bytes, aligned to 16, from the region; std::bad_alloc when the
// region cannot hold it. Memory streams, machine-memory blocks and anything else whose
// address a program may see take their storage here (or through operator new, which is the
// same region).
void* allocateProgramBlock(size_t bytes);
// The same with a larger alignment (a power of two).
void* allocateAlignedProgramBlock(size_t bytes, size_t alignment);
// Both, returning null instead of throwing.
void* allocateProgramBlockOrNull(size_t bytes) noexcept;
void* allocateAlignedProgramBlockOrNull(size_t bytes, size_t alignment) noexcept;
// Gives a block back; null is ignored.
void freeProgramBlock(void* block) noexcept;
// Changes a block's size, keeping its first bytes (as many as both sizes hold): in place when
// the block can grow there, else by moving it. A null block is a fresh allocation.
// std::bad_alloc when the region cannot hold the new size; the old block is then unchanged.
void* resizeProgramBlock(void* block, size_t bytes);
// How many bytes a block can hold (at least what was asked for).
size_t programBlockCapacity(const void* block) noexcept;

// Whether an address lies inside the region.
bool inProgramRegion(const void* p) noexcept;

// The region's use, for the tests and the docs: its reserved size, the bytes it may use at
// most (its size unless a test lowered it), and the bytes between its start and the highest
// block handed out.
size_t programRegionSize() noexcept;
size_t programRegionLimit() noexcept;
size_t programRegionHighWater() noexcept;
// Lowers (or restores) the bytes the region may use, so that a test can fill it in a moment.
// Clamped to the reserved size; never below what is already handed out.
void setProgramRegionLimit(size_t bytes) noexcept;

// An allocator for standard containers that must live in the region whatever operator new
// does (today both are the region).
template <typename T>
struct ProgramAllocator {
    using value_type = T;
    ProgramAllocator() noexcept = default;
    template <typename U>
    ProgramAllocator(const ProgramAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(alignof(T) > 16 ? allocateAlignedProgramBlock(n * sizeof(T), alignof(T))
                                               : allocateProgramBlock(n * sizeof(T)));
    }
    void deallocate(T* p, size_t) noexcept { freeProgramBlock(p); }
    template <typename U>
    bool operator==(const ProgramAllocator<U>&) const noexcept { return true; }
};

// THE conversion of a pointer to the address a program keeps: its low 32 bits, which hold
// the whole address below 2 GiB. An address at or above 2 GiB (memory that is not the
// region's) is a run-time error, never a cut address.
[[noreturn]] void raiseAddressBeyondProgramMemory(uintptr_t address);
inline uint32_t programAddress(const void* p) {
    const auto a = reinterpret_cast<uintptr_t>(p);
    if (a >= kProgramAddressLimit) [[unlikely]]
        raiseAddressBeyondProgramMemory(a);
    return static_cast<uint32_t>(a);
}

}  // namespace ferry
