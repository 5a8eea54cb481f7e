// Pages of machine code made at run time: written while writable, then sealed to readable
// and executable (never both writable and executable), and unmapped when the owner goes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ferry {

class ExecutableCode {
public:
    ExecutableCode() = default;
    ~ExecutableCode();
    ExecutableCode(const ExecutableCode&) = delete;
    ExecutableCode& operator=(const ExecutableCode&) = delete;
    ExecutableCode(ExecutableCode&& other) noexcept;
    ExecutableCode& operator=(ExecutableCode&&) = delete;

    // Maps pages holding the `size` bytes at `code` and seals them; false (and nothing
    // mapped) when the system refuses either step.
    bool load(const uint8_t* code, size_t size);
    uintptr_t address() const { return reinterpret_cast<uintptr_t>(pages_); }

private:
    void* pages_ = nullptr;
    size_t size_ = 0;
};

}  // namespace ferry
