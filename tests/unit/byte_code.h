// A small writer of byte code for unit tests that run statements: opcodes, indexes,
// literal expressions, bounds and subscript lists, in the byte order of the image.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace ferry::test {

class ByteCode {
public:
    ByteCode& u8(int b) {
        bytes.push_back(static_cast<uint8_t>(b));
        return *this;
    }
    ByteCode& i16(int v) {
        u8(v & 0xFF);
        return u8((v >> 8) & 0xFF);
    }
    ByteCode& raw(std::initializer_list<int> list) {
        for (int b : list) u8(b);
        return *this;
    }
    // A double literal token.
    ByteCode& lit(double v) {
        u8(2).u8(7);
        uint8_t b[8];
        std::memcpy(b, &v, 8);
        bytes.insert(bytes.end(), b, b + 8);
        return *this;
    }
    // A number expression: a double literal and the end byte.
    ByteCode& num(double v) { return lit(v).u8(11); }
    // A text expression: a string literal and the end byte.
    ByteCode& text(const std::string& s) {
        u8(2).u8(0).i16(static_cast<int>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return u8(11);
    }
    // A bounds list of upper bounds only: [a] [marker 0] [separator], the last separator 11.
    ByteCode& bounds(std::initializer_list<double> upper) {
        size_t i = 0;
        for (double a : upper) {
            num(a).u8(0).u8(++i == upper.size() ? 11 : 0);
        }
        return *this;
    }
    // A subscript list: the count and one number expression each.
    ByteCode& subs(std::initializer_list<double> values) {
        u8(static_cast<int>(values.size()));
        for (double v : values) num(v);
        return *this;
    }
    // opAssignVar of a double variable: variable `index` := the expression the caller writes next.
    ByteCode& toDouble(int index) { return u8(1).u8(7).i16(index); }
    ByteCode& toString(int index) { return u8(1).u8(0).i16(index); }
    ByteCode& end() { return u8(34); }

    std::vector<uint8_t> bytes;
};

}  // namespace ferry::test
