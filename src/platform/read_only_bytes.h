// A copy of a block of bytes in pages of their own, mapped read-only once written: the
// program image. Nothing can change it afterwards, not even a raw memory write through an
// address a program computed (the kernel refuses it, and the write is reported as an access
// violation).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ferry {

class ReadOnlyBytes {
public:
    ReadOnlyBytes() = default;
    explicit ReadOnlyBytes(const std::vector<uint8_t>& bytes);
    ~ReadOnlyBytes();
    ReadOnlyBytes(ReadOnlyBytes&& other) noexcept;
    ReadOnlyBytes& operator=(ReadOnlyBytes&& other) noexcept;
    ReadOnlyBytes(const ReadOnlyBytes&) = delete;
    ReadOnlyBytes& operator=(const ReadOnlyBytes&) = delete;

    // The bytes; never null (an empty block points at a static zero byte).
    const uint8_t* data() const { return data_; }

private:
    void release();
    const uint8_t* data_ = &kEmpty;
    void* mapping_ = nullptr;
    size_t mappedBytes_ = 0;
    static constexpr uint8_t kEmpty = 0;
};

}  // namespace ferry
