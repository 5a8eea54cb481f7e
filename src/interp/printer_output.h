// The printer text output: the first printer statement starts a text job on the default
// printer, the close statement (or the program's orderly end) finishes it.
#pragma once

namespace ferry {

struct Runtime;

// Finishes an open printer job (the shutdown's step); a failure is a run-time error.
void finishPrinting(Runtime& rt);

}  // namespace ferry
