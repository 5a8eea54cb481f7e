// The code stream: the program image in memory with one current position, shared by every
// run. Statements, expressions and object operations read their operands from it in order;
// jumps and calls move the position.
//
// The image is immutable: it lives in pages mapped read-only, so a write through a
// program-given address into it is an access violation, never a change of code that was
// already decoded (see interp/compiled).
//
// Every read is bounds-checked. A read past the end delivers zero for the missing bytes and
// leaves the position at the end, so the run or expression in progress then ends by the
// end-of-stream rules; nothing outside the image is ever read.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/read_only_bytes.h"

namespace ferry {

class CodeStream {
public:
    void load(const std::vector<uint8_t>& image) {
        image_ = ReadOnlyBytes(image);
        bytes_ = image_.data();
        size_ = static_cast<uint32_t>(image.size());
        pos = 0;
    }

    uint32_t size() const { return size_; }
    bool atEnd() const { return pos >= size_; }
    const uint8_t* data() const { return bytes_; }

    uint8_t u8() {
        if (pos < size_) return bytes_[pos++];
        return 0;
    }
    uint8_t peek() const { return pos < size_ ? bytes_[pos] : 0; }
    uint16_t u16() { return static_cast<uint16_t>(fixed<2>()); }
    int16_t i16() { return static_cast<int16_t>(fixed<2>()); }
    int32_t i32() { return static_cast<int32_t>(fixed<4>()); }
    float f32() {
        uint32_t bits = static_cast<uint32_t>(fixed<4>());
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    double f64() {
        uint64_t bits = fixed<8>();
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }

    // Copies up to n bytes into out (fewer at the end of the stream); returns how many.
    uint32_t read(void* out, uint32_t n) {
        uint32_t avail = size_ - (pos < size_ ? pos : size_);
        if (n > avail) n = avail;
        if (n) std::memcpy(out, bytes_ + pos, n);
        pos += n;
        return n;
    }
    // Skips n bytes, stopping at the end.
    void skip(uint32_t n) {
        uint64_t p = static_cast<uint64_t>(pos) + n;
        pos = p > size_ ? size_ : static_cast<uint32_t>(p);
    }

    // Moves to an absolute position. A position outside the image ends whatever runs there:
    // the position becomes the end of the stream.
    void seek(int64_t p) { pos = (p < 0 || p > size_) ? size_ : static_cast<uint32_t>(p); }
    // Moves by a jump offset, relative to the current position (just after the offset field).
    void jump(int32_t offset) { seek(static_cast<int64_t>(pos) + offset); }

    uint32_t pos = 0;

private:
    template <int N>
    [[gnu::always_inline]] uint64_t fixed() {
        uint64_t v = 0;
        if (pos <= size_ && size_ - pos >= N) [[likely]] {
            std::memcpy(&v, bytes_ + pos, N);  // the image is little-endian, as is the host
            pos += N;
            return v;
        }
        return partialTail();
    }

    // A value cut off by the end of the stream: the bytes there, zeros above.
    [[gnu::noinline]] uint64_t partialTail() {
        uint64_t v = 0;
        const uint32_t start = pos;
        while (pos < size_) {
            v |= static_cast<uint64_t>(bytes_[pos]) << (8 * (pos - start));
            ++pos;
        }
        return v;
    }

    ReadOnlyBytes image_;
    const uint8_t* bytes_ = image_.data();
    uint32_t size_ = 0;
};

}  // namespace ferry
