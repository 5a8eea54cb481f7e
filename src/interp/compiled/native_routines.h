// Native routines: closed direct routines whose statements and expressions are all of the
// plain numeric kinds (conditional jumps, jumps, function results, returns; constants, long
// and double globals, long parameters, + - * and comparisons, calls of other native
// routines with numbers by value), compiled once more into x86-64 machine code.
//
// The machine code does what the direct routine's statements do, in the same order, with
// the same effects on everything a program or an error report can see: the arguments in
// the frame stores, the call level, the nesting count and its limit, the local records,
// the poll countdown and the poll, the code position, the function result holder and its
// keeping around a call, the return positions an error leaves. Values are the same
// doubles, computed by the same operations. What it leaves out is the dispatch: each
// statement is its own code, parameters are read from the routine's machine frame (loaded
// from the frame store on entry and after every poll, the only place other code can run),
// and calls between native routines are machine calls.
//
// The code is made when the routines are settled closed, for all of them that qualify
// together (routines calling each other call each other's code). A call node of a native
// routine enters the code (directCallNode); everything else about the routine is unchanged,
// so its call statements and the statement loop still run its compiled statements.
//
// FERRY_NO_NATIVE=1 turns it off (the compiled statements run instead); on other machines
// than x86-64 there is none.
#pragma once

#include "interp/compiled/cache_allocator.h"

namespace ferry {

struct Runtime;

namespace compiled {

class CodeCache;
struct CallSite;
struct DirectRoutine;

// The entry of a native routine's code: 0 when the routine returned, 1 when an error left
// it (kept in CodeCache::nativeError).
using NativeEntry = int (*)(Runtime*);

// Makes the code of the routines among `settled` (just settled closed or not) that qualify,
// and sets their `native` entries.
void makeNativeRoutines(Runtime& rt, CodeCache& cache, const CacheVector<DirectRoutine*>& settled);

// Whether native routines are made for this run (x86-64, and not turned off).
bool nativeRoutinesEnabled();

// The C++ side of a native call that failed: the call's return position kept, and the kept
// error raised again.
[[noreturn, gnu::cold]] void raiseNativeError(Runtime& rt, const CallSite& site);

}  // namespace compiled
}  // namespace ferry
