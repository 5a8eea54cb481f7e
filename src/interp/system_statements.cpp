// The system statements: ending the process at once.
#include <cstdlib>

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
    rt.console.finish();  // flushes the output and gives the terminal back
    std::_Exit(0);
}

}  // namespace

void registerSystemStatements(StatementTable& t) { t[stTerminate] = execTerminate; }

}  // namespace ferry
