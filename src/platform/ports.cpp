/*
 * Reads and writes the processor's I/O ports. On x86, each call first asks the kernel for access
 * to the port's bytes and then runs the port instruction from sys/io.h. On other processors, every
 * call returns false and touches nothing.
 */
#include "platform/ports.h"

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define FERRY_HAS_PORTS 1
#endif

namespace ferry {

#ifdef FERRY_HAS_PORTS
namespace {

bool grant(uint16_t port, unsigned width) {
    // A range that ends at or below 0x400 gets per-port access. For example, port 0x3F8 with width
    // 2 ends at 0x3FA. Port 0x3FF with width 2 ends at 0x401, so it falls through to iopl.
    if (port + width <= 0x400) return ioperm(port, width, 1) == 0;
    // This is asked once per process, and the cached answer serves every later port above the
    // range, so a refusal is never retried.
    static bool all = iopl(3) == 0;
    return all;
}

}  // namespace

bool portWrite8(uint16_t port, uint8_t value) {
    if (!grant(port, 1)) return false;
    outb(value, port);
    return true;
}

bool portWrite16(uint16_t port, uint16_t value) {
    if (!grant(port, 2)) return false;
    outw(value, port);
    return true;
}

bool portRead8(uint16_t port, uint8_t& value) {
    if (!grant(port, 1)) return false;
    value = inb(port);
    return true;
}

bool portRead16(uint16_t port, uint16_t& value) {
    if (!grant(port, 2)) return false;
    value = inw(port);
    return true;
}
#else
bool portWrite8(uint16_t, uint8_t) { return false; }
bool portWrite16(uint16_t, uint16_t) { return false; }
bool portRead8(uint16_t, uint8_t&) { return false; }
bool portRead16(uint16_t, uint16_t&) { return false; }
#endif

}  // namespace ferry
