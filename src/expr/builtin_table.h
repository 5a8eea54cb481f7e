// The built-in function table: one handler per function number. Each module that owns
// built-ins fills its entries from a register function listed in builtin_table.cpp.
//
// Calling convention: the handler is entered right after the function number. It sets the
// frame's result-kind flag to the kind of its result before evaluating its arguments, reads
// each argument as a nested evaluation in the order the code gives them, and pushes exactly
// one value.
#pragma once

#include <cstdint>

#include "expr/eval_frame.h"

namespace ferry {

struct Runtime;

using BuiltinFn = void (*)(Runtime&, EvalFrame&);
using BuiltinTable = BuiltinFn[256];

// Register functions of the modules that own built-ins.
void registerStringBuiltins(BuiltinTable& t);
void registerNumericBuiltins(BuiltinTable& t);
void registerFormatBuiltins(BuiltinTable& t);
void registerCommandLineBuiltins(BuiltinTable& t);
void registerConsoleBuiltins(BuiltinTable& t);
void registerDialogBuiltins(BuiltinTable& t);

// Reads the function number and runs the function.
void callBuiltin(Runtime& rt, EvalFrame& f);

}  // namespace ferry
