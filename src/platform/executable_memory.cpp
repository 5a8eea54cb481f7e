/*
 * Holds one block of machine code in its own anonymous pages: load copies it in while writable,
 * then switches the pages to read and execute. The destructor unmaps them, and a move leaves the
 * source empty so they are unmapped once.
 */
#include "platform/executable_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace ferry {

ExecutableCode::~ExecutableCode() {
    if (pages_ != nullptr) munmap(pages_, size_);
}

ExecutableCode::ExecutableCode(ExecutableCode&& other) noexcept : pages_(other.pages_), size_(other.size_) {
    other.pages_ = nullptr;
    other.size_ = 0;
}

bool ExecutableCode::load(const uint8_t* code, size_t bytes) {
    if (pages_ != nullptr || bytes == 0) return false;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t size = (bytes + page - 1) / page * page;
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    std::memcpy(p, code, bytes);
    if (mprotect(p, size, PROT_READ | PROT_EXEC) != 0) {
        munmap(p, size);
        return false;
    }
    pages_ = p;
    size_ = size;
    return true;
}

}  // namespace ferry
