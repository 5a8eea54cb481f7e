// The allocator of the compiled code: plain malloc, outside the low-memory region that
// serves the program's own blocks. Decoding a statement then never moves where the
// program's later blocks land, so records, strings and pools get the same machine
// addresses whether statements are decoded or not.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <deque>
#include <new>
#include <string>
#include <vector>

namespace ferry::compiled {

template <typename T>
struct CacheAllocator {
    using value_type = T;
    CacheAllocator() = default;
    template <typename U>
    CacheAllocator(const CacheAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (void* p = std::malloc(n * sizeof(T))) return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, size_t) noexcept { std::free(p); }
    template <typename U>
    bool operator==(const CacheAllocator<U>&) const noexcept { return true; }
};

template <typename T>
using CacheVector = std::vector<T, CacheAllocator<T>>;
template <typename T>
using CacheDeque = std::deque<T, CacheAllocator<T>>;
using CacheString = std::basic_string<char, std::char_traits<char>, CacheAllocator<char>>;

}  // namespace ferry::compiled
