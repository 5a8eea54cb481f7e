#include "expr/builtin_table.h"

#include <string>

#include "host/format_message.h"
#include "host/runtime.h"
#include "interp/codes.h"

namespace ferry {
namespace {

// Numbers without a function (61, 62, 116 and above) read and push nothing.
void nothing(Runtime&, EvalFrame&) {}

struct Table {
    BuiltinTable fns{};  // null: a function of the table that this version does not carry out
    Table() {
        for (int i = 0; i < 256; ++i)
            if (!codeInfo(CodeKind::Builtin, static_cast<uint8_t>(i)).defined()) fns[i] = nothing;
        // The modules that own built-ins fill their entries here.
        registerStringBuiltins(fns);
        registerNumericBuiltins(fns);
        registerFormatBuiltins(fns);
        registerCommandLineBuiltins(fns);
        registerConsoleBuiltins(fns);
        registerDialogBuiltins(fns);
    }
};

}  // namespace

void callBuiltin(Runtime& rt, EvalFrame& f) {
    static const Table table;
    const uint8_t number = rt.code.u8();
    if (BuiltinFn fn = table.fns[number]) [[likely]] {
        fn(rt, f);
        return;
    }
    // A clear error naming the function, never a silent skip that would misread its operands.
    raise(formatMessage(msg::kNotImplemented, std::string(codeInfo(CodeKind::Builtin, number).name).c_str()));
}

}  // namespace ferry
