// The statement loop. One run reads statements from the current code position and carries
// each out until a statement ends the run (opEndRun, opReturn, stReturnTo) or the position
// reaches the end of the code. Runs nest for calls, handlers and the nested-run rule; all of
// a run's own state lives in the call, everything else in the runtime.
#pragma once

#include <cstdint>

namespace ferry {

struct Runtime;

void run(Runtime& rt);

// An allocation that failed (the low-memory region is full) is the run-time error "Out of
// memory" of the statement that asked for it.
[[noreturn]] void raiseOutOfMemoryAt(uint32_t position);

// Local records exist for every call level from 1 to the current one; a run at a level that
// has none yet creates them empty.
void ensureLocalRecords(Runtime& rt);

// Called by every statement loop (the interpreter's and the compiled code's) when
// rt.pollCountdown reaches 0: writes collected output that has waited too long, charges the
// step budget of a sandboxed run, and starts the next countdown.
void pollStatementLoop(Runtime& rt);

}  // namespace ferry
