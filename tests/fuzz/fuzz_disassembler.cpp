// Feeds arbitrary bytes to the disassembler as a program image. Every image must give a
// listing (no crash, no hang, no sanitizer report), and that listing must assemble back to
// the very same bytes.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "listing/listing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> image(data, data + size);
    const std::string text = ferry::listing::disassemble(image);
    std::vector<uint8_t> back;
    try {
        back = ferry::listing::assemble(text);
    } catch (const ferry::listing::AssemblyError& e) {
        std::fprintf(stderr, "the listing does not assemble: %s\n%s", e.what(), text.c_str());
        __builtin_trap();
    }
    if (back != image) {
        std::fprintf(stderr, "the listing assembles to other bytes:\n%s", text.c_str());
        __builtin_trap();
    }
    return 0;
}
