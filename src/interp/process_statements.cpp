// Starting other programs: stRun leaves the program running on its own, stRunWait waits for
// it to end. The command line is run as the job it is, through /bin/sh -c.
#include "expr/builtin_args.h"
#include "host/runtime.h"
#include "interp/codes.h"
#include "interp/statement_table.h"
#include "platform/child_process.h"

namespace ferry {
namespace {

// The child writes to the same standard output and terminal: what the program printed comes
// first, and the terminal is in its ordinary line mode while the child has it.
void handOverTerminal(Runtime& rt) {
    rt.out.flush();
    rt.console.releaseKeys();
}

void execRun(Runtime& rt) {
    const std::string command = evalText(rt);
    if (rt.sandboxed) return;
    handOverTerminal(rt);
    startDetached(command);
}

void execRunWait(Runtime& rt) {
    const std::string command = evalText(rt);
    if (rt.sandboxed) return;
    handOverTerminal(rt);
    runAndWait(command);
}

}  // namespace

void registerProcessStatements(StatementTable& t) {
    t[stRun] = execRun;
    t[stRunWait] = execRunWait;
}

}  // namespace ferry
