// The processor's I/O ports, where the process may use them: Linux grants them (ioperm for
// ports below 0x400, iopl above) only to a process with the raw-I/O privilege.
#pragma once

#include <cstdint>

namespace ferry {

// Each returns false, doing nothing, when the system refuses the port.
bool portWrite8(uint16_t port, uint8_t value);
bool portWrite16(uint16_t port, uint16_t value);
bool portRead8(uint16_t port, uint8_t& value);
bool portRead16(uint16_t port, uint16_t& value);

}  // namespace ferry
