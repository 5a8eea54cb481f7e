// The command-line built-ins: the number of arguments after the program path, and one
// entry of the command-line list (entry 0 is the program's path).
#include "expr/builtin_args.h"
#include "expr/builtin_table.h"
#include "host/runtime.h"
#include "interp/codes.h"

namespace ferry {
namespace {

void argCount(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    f.pushNumber(rt.commandLine.empty() ? 0 : static_cast<double>(rt.commandLine.size() - 1));
}

void arg(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    const int32_t i = evalTrunc(rt);
    if (i >= 0 && static_cast<size_t>(i) < rt.commandLine.size())
        f.pushText(rt.commandLine[static_cast<size_t>(i)]);
    else
        f.pushText("");
}

}  // namespace

void registerCommandLineBuiltins(BuiltinTable& t) {
    t[bfArgCount] = argCount;
    t[bfArg] = arg;
}

}  // namespace ferry
