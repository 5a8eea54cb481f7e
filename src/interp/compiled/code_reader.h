// The compilers' reading of the image: a position in the code and the code's end. Every
// read is checked with need() first; the compilers refuse a statement or expression that
// runs past the end (the interpreter keeps it).
#pragma once

#include <cstdint>
#include <cstring>

namespace ferry::compiled {

class CodeReader {
protected:
    CodeReader(const uint8_t* code, uint32_t size, uint32_t pos) : code_(code), size_(size), pos_(pos) {}

    bool need(uint32_t n) const { return pos_ <= size_ && size_ - pos_ >= n; }
    uint8_t u8() { return code_[pos_++]; }
    uint16_t u16() {
        uint16_t v;
        std::memcpy(&v, code_ + pos_, 2);
        pos_ += 2;
        return v;
    }
    int32_t i32() {
        int32_t v;
        std::memcpy(&v, code_ + pos_, 4);
        pos_ += 4;
        return v;
    }

    const uint8_t* code_;
    uint32_t size_;
    uint32_t pos_;
};

}  // namespace ferry::compiled
