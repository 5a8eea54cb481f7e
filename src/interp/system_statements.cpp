// The system statements: ending the process at once, the decimal separator.
#include <cstdlib>

#include "expr/evaluator.h"
#include "host/program.h"
#include "host/runtime.h"
#include "host/runtime_error.h"
#include "interp/codes.h"
#include "interp/statement_table.h"

namespace ferry {
namespace {

// Ends the process with status 0 at once, without the shutdown; output already written
// stays written and the terminal is left as the program found it.
void execTerminate(Runtime& rt) {
    if (rt.sandboxed) raise("Terminated");
    // Flushes the output and gives the terminal back; a failed write of standard output is
    // reported and ends the process with status 1.
    std::_Exit(finishOutput(rt, 0));
}

// The decimal separator of every number/text conversion that honours it: the first
// character of a text (an empty text changes nothing), or the character with the code of a
// number.
void execDecimalSeparator(Runtime& rt) {
    EvalFrame& f = evalExpression(rt);
    if (f.flag == kindText) {
        if (!f.str[0].empty()) rt.decimalSeparator = f.str[0][0];
    } else {
        rt.decimalSeparator = static_cast<char>(static_cast<uint8_t>(trunc32(f.num[0]) % 256));
    }
}

}  // namespace

void registerSystemStatements(StatementTable& t) {
    t[stTerminate] = execTerminate;
    t[stDecimalSeparator] = execDecimalSeparator;
}

}  // namespace ferry
