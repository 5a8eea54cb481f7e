// Ferry's listing format: a readable text form of a program image (docs/listing-format.md).
// `assemble` turns a listing into image bytes; `disassemble` turns any image into a listing
// that assembles back to the same bytes.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace ferry::listing {

struct AssemblyError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Assembles a listing into a program image (without the length trailer). Throws
// AssemblyError with the line number and what is wrong.
std::vector<uint8_t> assemble(const std::string& text);

// Prints the listing of a program image.
std::string disassemble(const std::vector<uint8_t>& image);

// Text literal of the listing: printable ASCII as it is, the rest as \xHH escapes.
std::string quoteText(const uint8_t* bytes, size_t n);

}  // namespace ferry::listing
