// Calls of functions in external libraries: the full form (tkExternalCall after its result
// kind, stLibraryCall) with a result type, and the short form (stLibraryCallNamed) without.
// Libraries are shared objects loaded with dlopen, or the Windows libraries Ferry stands in
// for (stand_ins/); the call is made through libffi with the platform's C calling convention.
#pragma once

#include "expr/eval_frame.h"

namespace ferry {

struct Runtime;

// tkExternalCall: the token byte has been read; pushes the result as the result kind says.
void callExternalFromExpression(Runtime& rt, EvalFrame& f);

}  // namespace ferry
