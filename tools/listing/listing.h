// Ferry's listing format: a readable text form of a program image (docs/listing-format.md).
// `assemble` turns a listing into image bytes; `disassemble` turns any image into a listing
// that assembles back to the same bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ferry::listing {

// What is wrong with a listing, and where: the line and column (both from 1) of the token
// that is wrong, or of the place right after the last good token when an operand is missing.
struct AssemblyError : std::runtime_error {
    AssemblyError(int line, int column, const std::string& message)
        : std::runtime_error(std::to_string(line) + ":" + std::to_string(column) + ": " + message),
          line(line), column(column), message(message) {}
    int line;
    int column;
    std::string message;
};

// How deep expressions and nested runs may nest in a listing or an image. Past it the
// assembler reports an error and the disassembler writes the statement as raw bytes, so
// neither can run out of stack on a hostile input.
constexpr int kMaxListingNesting = 1000;

// Assembles a listing into a program image (without the length trailer). Throws
// AssemblyError.
std::vector<uint8_t> assemble(const std::string& text);

struct DisassemblyOptions {
    bool positions = true;  // each statement's code position in a comment column
};

// Prints the listing of a program image.
std::string disassemble(const std::vector<uint8_t>& image, const DisassemblyOptions& options = {});

// One printed line of a listing, with the code position of the statement that starts on it.
struct ListingLine {
    std::string text;
    std::optional<size_t> position;
};

// The listing of an image line by line (with the position comments).
std::vector<ListingLine> disassembleLines(const std::vector<uint8_t>& image);

// The statements around code position `position`: `context` statements before and after
// the one that holds it, that one marked with "=>". Returns nothing when the position lies
// outside the main code.
std::optional<std::string> statementsAround(const std::vector<uint8_t>& image, size_t position, int context);

// Text literal of the listing: printable ASCII as it is, the rest as \xHH escapes.
std::string quoteText(const uint8_t* bytes, size_t n);

}  // namespace ferry::listing
