// The statements of machine memory: copying and filling blocks at program-given addresses.
// Both check their ranges first (machine_memory.h): an address the process cannot access
// is a run-time error, not a fault.
#include "expr/evaluator.h"
#include "expr/machine_memory.h"
#include "host/runtime.h"
#include "interp/codes.h"
#include "interp/statement_table.h"

namespace ferry {
namespace {

// stMemCopy [destination] [source] [length]; overlapping ranges are allowed.
void execMemCopy(Runtime& rt) {
    const uintptr_t destination = machineAddress(evalTrunc(rt));
    const uintptr_t source = machineAddress(evalTrunc(rt));
    const int32_t length = evalTrunc(rt);
    copyMemory(rt, destination, source, length);
}

// stMemFill [destination] [value] [count]: the low 8 bits of the value.
void execMemFill(Runtime& rt) {
    const uintptr_t destination = machineAddress(evalTrunc(rt));
    const auto value = static_cast<uint8_t>(evalTrunc(rt));
    const int32_t count = evalTrunc(rt);
    fillMemory(rt, destination, value, count);
}

}  // namespace

void registerMemoryStatements(StatementTable& t) {
    t[stMemCopy] = execMemCopy;
    t[stMemFill] = execMemFill;
}

}  // namespace ferry
