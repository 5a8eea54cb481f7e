// Argument readers of the built-in functions. Each evaluates one argument expression and
// takes its value out of the nested frame at once, since the next evaluation at that depth
// reuses the frame.
#pragma once

#include <cstdint>
#include <string>

#include "expr/evaluator.h"

namespace ferry {

// An argument used as text: a numeric result gives the empty text.
inline std::string evalText(Runtime& rt) {
    std::string s;
    evalTextInto(rt, s);
    return s;
}

// An argument whose kind matters to the function: its kind and both outputs (the one of the
// other kind is 0 or the empty text).
struct AnyValue {
    uint8_t kind = kindText;
    double number = 0;
    std::string text;
};

inline AnyValue evalAny(Runtime& rt) {
    AnyValue v;
    v.kind = evaluate(rt, v.number, v.text);
    return v;
}

}  // namespace ferry
