/*
 * Copies bytes into a private anonymous mapping, then drops its write permission, so data() points
 * at pages the process can only read. Moves hand the mapping over and leave the source at kEmpty.
 * release unmaps and returns to that same empty state, and both the destructor and move assignment
 * use it.
 */
#include "platform/read_only_bytes.h"

#include <sys/mman.h>

#include <cstring>
#include <new>
#include <utility>

namespace ferry {

ReadOnlyBytes::ReadOnlyBytes(const std::vector<uint8_t>& bytes) {
    // An empty vector maps nothing and keeps data_ at kEmpty.
    if (bytes.empty()) return;
    void* p = ::mmap(nullptr, bytes.size(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    std::memcpy(p, bytes.data(), bytes.size());
    ::mprotect(p, bytes.size(), PROT_READ);
    mapping_ = p;
    mappedBytes_ = bytes.size();
    data_ = static_cast<const uint8_t*>(p);
}

ReadOnlyBytes::~ReadOnlyBytes() { release(); }

// The default member initialisers make release a no-op inside this assignment.
ReadOnlyBytes::ReadOnlyBytes(ReadOnlyBytes&& other) noexcept { *this = std::move(other); }

ReadOnlyBytes& ReadOnlyBytes::operator=(ReadOnlyBytes&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, &kEmpty);
        mapping_ = std::exchange(other.mapping_, nullptr);
        mappedBytes_ = std::exchange(other.mappedBytes_, 0);
    }
    return *this;
}

void ReadOnlyBytes::release() {
    if (mapping_ != nullptr) ::munmap(mapping_, mappedBytes_);
    mapping_ = nullptr;
    mappedBytes_ = 0;
    data_ = &kEmpty;
}

}  // namespace ferry
