// Port output: a byte or a 16-bit word to a processor I/O port. Where the system does not
// let the process use the port, the statement fails with the processor's own complaint.
#include "expr/evaluator.h"
#include "host/messages.h"
#include "host/runtime.h"
#include "host/runtime_error.h"
#include "interp/codes.h"
#include "interp/statement_table.h"
#include "platform/ports.h"

namespace ferry {
namespace {

void execPortOut(Runtime& rt) {
    const auto port = static_cast<uint16_t>(evalTrunc(rt));
    const auto value = static_cast<uint8_t>(evalTrunc(rt));
    if (rt.sandboxed || !portWrite8(port, value)) raise(msg::kPrivilegedInstruction);
}

void execPortOutWord(Runtime& rt) {
    const auto port = static_cast<uint16_t>(evalTrunc(rt));
    const auto value = static_cast<uint16_t>(evalTrunc(rt));
    if (rt.sandboxed || !portWrite16(port, value)) raise(msg::kPrivilegedInstruction);
}

}  // namespace

void registerPortStatements(StatementTable& t) {
    t[stPortOut] = execPortOut;
    t[stPortOutWord] = execPortOutWord;
}

}  // namespace ferry
