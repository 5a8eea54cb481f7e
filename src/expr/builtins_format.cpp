// The formatting built-ins: one number in one of the five float formats, and a format text
// filled with a list of arguments.
#include <string>
#include <vector>

#include "expr/builtin_args.h"
#include "expr/builtin_table.h"
#include "expr/evaluator.h"
#include "expr/number_format.h"
#include "host/runtime.h"
#include "interp/codes.h"

namespace ferry {
namespace {

void formatFloatFn(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    const double v = evalNumber(rt);
    const int format = static_cast<uint8_t>(evalRound(rt));
    const int precision = evalRound(rt);
    const int digits = evalRound(rt);
    f.pushText(formatFloat(v, format, precision, digits, rt.decimalSeparator, rt.regional.get()));
}

// The format text comes first; its directives decide the kinds of the arguments before any
// of them is read. The list: a separator byte, and while it is not 11 an expression and the
// next separator byte.
void formatFn(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    const std::string format = evalText(rt);
    const std::vector<FormatArgKind> kinds = directiveKinds(format);
    std::vector<FormatArg> args;
    while (rt.code.u8() != tkEnd && !rt.code.atEnd()) {
        FormatArg& a = args.emplace_back();
        const AnyValue v = evalAny(rt);
        a.kind = args.size() <= kinds.size() ? kinds[args.size() - 1] : FormatArgKind::none;
        if (a.kind == FormatArgKind::none)  // no directive gave it a kind: it keeps its own
            a.kind = v.kind == kindText ? FormatArgKind::text : FormatArgKind::floating;
        switch (a.kind) {
        case FormatArgKind::integer: a.integer = trunc32(v.number); break;
        case FormatArgKind::floating: a.number = v.number; break;
        default: a.text = v.text; break;
        }
    }
    f.pushText(fillFormat(format, args, rt.decimalSeparator, rt.regional.get()));
}

}  // namespace

void registerFormatBuiltins(BuiltinTable& t) {
    t[bfFormatFloat] = formatFloatFn;
    t[bfFormat] = formatFn;
}

}  // namespace ferry
