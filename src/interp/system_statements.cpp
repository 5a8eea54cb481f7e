// The system statements: ending the process at once.
#include <cstdlib>

#include "host/runtime.h"
#include "host/runtime_error.h"
#include "interp/codes.h"
#include "interp/statement_table.h"

namespace ferry {
namespace {

// Ends the process with status 0 at once, without the shutdown; output already written
// stays written.
void execTerminate(Runtime& rt) {
    if (rt.sandboxed) raise("Terminated");
    rt.out.flush();
    std::_Exit(0);
}

}  // namespace

void registerSystemStatements(StatementTable& t) { t[stTerminate] = execTerminate; }

}  // namespace ferry
