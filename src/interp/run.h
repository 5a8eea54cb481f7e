// The statement loop. One run reads statements from the current code position and carries
// each out until a statement ends the run (opEndRun, opReturn, stReturnTo) or the position
// reaches the end of the code. Runs nest for calls, handlers and the nested-run rule; all of
// a run's own state lives in the call, everything else in the runtime.
#pragma once

namespace ferry {

struct Runtime;

void run(Runtime& rt);

// The bound on steps of a sandboxed run is reached.
[[noreturn]] void raiseStepBudget();

}  // namespace ferry
