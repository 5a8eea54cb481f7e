// What the system statements and built-ins keep between statements: the two value
// registers, the printer text job and the directory search record.
#pragma once

#include <cstdint>
#include <string>

#include "platform/directory_search.h"
#include "platform/print_job.h"

namespace ferry {

// Registers A and B, each a text and a number, with one kind flag for both (1: text).
struct ValueRegisters {
    std::string textA, textB;
    double numberA = 0, numberB = 0;
    uint8_t kind = 0;
};

struct SystemState {
    ValueRegisters registers;
    PrintJob printer;  // open from the first printer statement to the close or the shutdown
    DirectorySearch search;
};

}  // namespace ferry
