// The three assignment statements: a global variable, an array element and a local
// variable take the value of an expression, converted for the variable's type. Inline, as
// the statement loop's most frequent work.
#pragma once

#include <string>

#include "expr/evaluator.h"
#include "expr/store_access.h"
#include "host/runtime.h"

namespace ferry {

// Stores the result in frame f into a text target (a numeric result stores the empty text).
// The frame's buffer is swapped in, so the bytes are not copied.
inline void takeText(EvalFrame& f, std::string& target) {
    if (f.flag == kindText)
        target.swap(f.str[0]);
    else
        target.clear();
}

inline const std::string& resultText(EvalFrame& f) {
    static const std::string empty;
    return f.flag == kindText ? f.str[0] : empty;
}

// opAssignVar: [type] [index] [expression].
inline void assignGlobal(Runtime& rt) {
    const uint8_t t = rt.code.u8();
    const int index = rt.code.i16();
    if (t > vtVariant) return;  // no case: the expression stays in the stream
    Store& s = rt.store;
    if (t >= vtByte && t <= vtDouble) {
        storePoolScalar(s.scalars[t], index, t, evalNumber(rt));
        return;
    }
    EvalFrame& f = evalExpression(rt);
    switch (t) {
    case vtString: takeText(f, listEntry(s.strings, index)); break;
    case vtFixString: assignFixed(listEntry(s.fixed, index), resultText(f)); break;
    case vtVariant: assignVariant(listEntry(s.variants, index), f.flag, resultNumber(f), resultText(f)); break;
    }
}

// Element of array n of type t (0 to 9) := expression; the subscripts and the expression
// follow in the code stream.
inline void assignArrayElement(Runtime& rt, uint8_t t, int n) {
    Store& s = rt.store;
    const int32_t pos = elementPosition(rt, arrayDescriptor(rt, t, n), t);
    if (t >= vtByte && t <= vtDouble) {
        const double v = evalNumber(rt);
        storeNumber(arrayPoolAt(s.arrayPools[t], pos, t), t, v);
        return;
    }
    EvalFrame& f = evalExpression(rt);
    switch (t) {
    case vtString: takeText(f, stringArrayEntry(s, pos)); break;
    case vtFixString: assignFixed(listEntry(s.fixedArray, pos), resultText(f)); break;
    case vtVariant: assignVariant(listEntry(s.variants, pos), f.flag, resultNumber(f), resultText(f)); break;
    }
}

// opAssignElement: [type] [array] [subscripts] [expression].
inline void assignElement(Runtime& rt) {
    const uint8_t t = rt.code.u8();
    const int n = rt.code.i16();
    if (t <= vtVariant) assignArrayElement(rt, t, n);
}

// opAssignLocal: [type] [index] [expression], into the current level's local record.
inline void assignLocal(Runtime& rt) {
    const uint8_t t = rt.code.u8();
    const int index = rt.code.i16();
    if (t > vtFixString) return;
    if (t >= vtByte && t <= vtDouble) {
        const double v = evalNumber(rt);
        storePoolScalar(localRecord(rt).pools[t], index, t, v);
        return;
    }
    EvalFrame& f = evalExpression(rt);
    LocalRecord& r = localRecord(rt);
    if (t == vtString)
        takeText(f, listEntry(r.strings, index));
    else
        assignFixed(listEntry(r.fixed, index), resultText(f));
}

}  // namespace ferry
