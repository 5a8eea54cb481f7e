// The C++ functions the machine code of native routines calls (native_codegen.cpp) for
// everything that is rare or may fail: growing the stores, the poll, and raising errors.
// Each returns 0 when it went well; otherwise the error is kept in the cache
// (CodeCache::nativeError) and it returns 1, and the machine code returns 1 to its caller.
// No exception ever unwinds through machine code: the C++ call that entered it raises the
// kept error again (nativeCallFailed).
//
// An error raised while a statement runs names that statement (`pos`), as the statement
// loop would; an out-of-memory condition there becomes "Out of memory" at it. `pos` is -1
// for what happens while a routine is being entered, which names the calling statement.
#pragma once

#include <cstdint>

namespace ferry {

struct Runtime;

namespace compiled {

struct CallSite;
struct NumNode;

extern "C" {
int nativeGrowFrames(Runtime* rt, int level) noexcept;
int nativeEnsureLocals(Runtime* rt) noexcept;
int nativeNestingTooDeep(Runtime* rt, int pos) noexcept;
int nativePoll(Runtime* rt, int pos) noexcept;
int nativeReturnAtLevel0(Runtime* rt, int pos) noexcept;
int nativeInvalidFloatOp(Runtime* rt, int pos) noexcept;
// checkedOp on an operator's result `r` that is not finite: 0 when it stands (an operand
// was not finite either).
int nativeCheckResult(Runtime* rt, int pos, double a, double b, double r) noexcept;
int nativeNaNComparison(Runtime* rt, int pos, const NumNode* n) noexcept;
// A frame slot past the end of the store: lengthens it (or raises for a negative index).
int nativeSlotWrite(Runtime* rt, int index, int pos, double v) noexcept;
// A native call that failed, seen from the calling statement at `pos`: the error names that
// statement when it names none yet, and the call's return position is kept as the call
// machinery would have left it.
void nativeCallUnwound(Runtime* rt, const CallSite* site, int pos) noexcept;
}

}  // namespace compiled
}  // namespace ferry
