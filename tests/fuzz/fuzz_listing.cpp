// Feeds arbitrary text to the listing assembler. Every listing must assemble or be refused
// with an AssemblyError (no crash, no hang, no sanitizer report); an image it gives must
// disassemble into a listing that assembles to the same bytes.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "listing/listing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> image;
    try {
        image = ferry::listing::assemble(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const ferry::listing::AssemblyError&) {
        return 0;
    }
    const std::string text = ferry::listing::disassemble(image);
    try {
        if (ferry::listing::assemble(text) == image) return 0;
        std::fprintf(stderr, "the disassembly assembles to other bytes:\n%s", text.c_str());
    } catch (const ferry::listing::AssemblyError& e) {
        std::fprintf(stderr, "the disassembly does not assemble: %s\n%s", e.what(), text.c_str());
    }
    __builtin_trap();
}
