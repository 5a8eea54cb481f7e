// Every C++ allocation of the process comes from the low-memory region: the replaceable
// operators new and delete forward to it. The strings, vectors and records of the variable
// store are standard containers, so this is what puts their bytes below 2 GiB; libraries
// that allocate with operator new share the region as well. (C allocations through malloc
// stay with the C library.)
#include <cstddef>
#include <new>

#include "platform/low_memory.h"

namespace {

inline void* allocateOrNull(std::size_t bytes) noexcept { return ferry::allocateProgramBlockOrNull(bytes); }

inline void* allocateAlignedOrNull(std::size_t bytes, std::align_val_t alignment) noexcept {
    return ferry::allocateAlignedProgramBlockOrNull(bytes, static_cast<std::size_t>(alignment));
}

// The standard's loop: a failed allocation calls the new-handler, if one is installed, and
// tries again; without one it throws.
inline void* allocateOrThrow(std::size_t bytes) {
    for (;;) {
        if (void* p = allocateOrNull(bytes)) [[likely]]
            return p;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

void* allocateAlignedOrThrow(std::size_t bytes, std::align_val_t alignment) {
    for (;;) {
        if (void* p = allocateAlignedOrNull(bytes, alignment)) return p;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

}  // namespace

void* operator new(std::size_t bytes) { return allocateOrThrow(bytes); }
void* operator new[](std::size_t bytes) { return allocateOrThrow(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return allocateOrNull(bytes); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return allocateOrNull(bytes); }
void* operator new(std::size_t bytes, std::align_val_t a) { return allocateAlignedOrThrow(bytes, a); }
void* operator new[](std::size_t bytes, std::align_val_t a) { return allocateAlignedOrThrow(bytes, a); }
void* operator new(std::size_t bytes, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocateAlignedOrNull(bytes, a);
}
void* operator new[](std::size_t bytes, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocateAlignedOrNull(bytes, a);
}

void operator delete(void* p) noexcept { ferry::freeProgramBlock(p); }
void operator delete[](void* p) noexcept { ferry::freeProgramBlock(p); }
void operator delete(void* p, std::size_t) noexcept { ferry::freeProgramBlock(p); }
void operator delete[](void* p, std::size_t) noexcept { ferry::freeProgramBlock(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { ferry::freeProgramBlock(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { ferry::freeProgramBlock(p); }
void operator delete(void* p, std::align_val_t) noexcept { ferry::freeProgramBlock(p); }
void operator delete[](void* p, std::align_val_t) noexcept { ferry::freeProgramBlock(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { ferry::freeProgramBlock(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { ferry::freeProgramBlock(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { ferry::freeProgramBlock(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { ferry::freeProgramBlock(p); }
