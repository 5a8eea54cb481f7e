// The readers of member operands, one per operand kind of the member notation, and the
// pushers of member results. Members call them in the order of their row's shape.
//
//   n      argInt       an expression truncated toward zero to a signed 32-bit integer
//   n:8    argInt8      as n, the low 8 bits (enumerations, sets, Booleans)
//   n:16   argInt16     as n, the low 16 bits
//   nR     argRound     an expression rounded to the nearest integer, ties to even
//   f      argDouble    an expression used as a double
//   s      argText      an expression used as a string
//   v      argValue     an expression whose kind chooses the effect
//   o      argObject    object reference (object_reference.h); argContainer resolves it
//   ol     argObjectList
//   to     argTypeFirst type-first object reference
//   rect   argRectangle rectangle reference: the record index
//   h      argHandler   4 raw bytes: a handler address
//   r      argResource  1 raw byte: a resource number; argResourceFetched also copies the
//                       resource into the scratch stream (the code position is kept)
//   b      argIgnored   1 raw byte, read and ignored
//   nl     argIntList   a list of expressions: a separator byte, then while it is not 11
//                       one expression and the next separator
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "expr/eval_frame.h"
#include "expr/evaluator.h"
#include "host/runtime.h"
#include "objects/object_reference.h"
#include "objects/object_registry.h"

namespace ferry {

inline int32_t argInt(Runtime& rt) { return evalTrunc(rt); }
inline uint8_t argInt8(Runtime& rt) { return static_cast<uint8_t>(evalTrunc(rt)); }
inline uint16_t argInt16(Runtime& rt) { return static_cast<uint16_t>(evalTrunc(rt)); }
inline int32_t argRound(Runtime& rt) { return evalRound(rt); }
inline double argDouble(Runtime& rt) { return evalNumber(rt); }
inline std::string argText(Runtime& rt) {
    std::string s;
    evalTextInto(rt, s);
    return s;
}
inline void argText(Runtime& rt, std::string& out) { evalTextInto(rt, out); }
// The frame holding the value: flag is the kind, num[0] or str[0] the value; valid until the
// next evaluation at the same depth, so take what you need at once.
inline EvalFrame& argValue(Runtime& rt) { return evalExpression(rt); }
inline ObjectRef argObject(Runtime& rt) { return readObjectReference(rt); }
inline Object* argContainer(Runtime& rt) { return resolveContainer(rt, readObjectReference(rt)); }
inline ObjectRef argTypeFirst(Runtime& rt) { return readTypeFirstReference(rt); }
// [sameref]: an object of the member's own type named without its type byte.
inline ObjectRef argSameType(Runtime& rt, uint8_t type) { return readSameTypeReference(rt, type); }
inline int32_t argRectangle(Runtime& rt) { return readRectangleReference(rt); }
template <typename F>
void argObjectList(Runtime& rt, F each) {
    readObjectList(rt, each);
}
inline int32_t argHandler(Runtime& rt) { return rt.code.i32(); }
inline uint8_t argResource(Runtime& rt) { return rt.code.u8(); }
// Reads r and copies that resource into the scratch stream (rt.scratch, from position 0);
// the code position stays right after the r byte.
inline void argResourceFetched(Runtime& rt) { fetchResource(rt, rt.code.u8()); }
inline void argIgnored(Runtime& rt) { rt.code.u8(); }
template <typename F>
void argIntList(Runtime& rt, F each) {
    CodeStream& c = rt.code;
    while (!c.atEnd() && c.u8() != 11) each(evalTrunc(rt));
}

// Results of expression members: numbers as doubles, byte-valued properties sign-extended
// (a stored 255 reads back as -1), texts on the string stack.
inline void pushNumberResult(EvalFrame& f, double v) { f.pushNumber(v); }
inline void pushIntResult(EvalFrame& f, int32_t v) { f.pushNumber(v); }
// A Boolean property reads 1 when true and 0 when false: the components store True as 1.
inline void pushFlagResult(EvalFrame& f, bool v) { f.pushNumber(v ? 1 : 0); }
inline void pushByteResult(EvalFrame& f, uint8_t v) { f.pushNumber(static_cast<int8_t>(v)); }
inline void pushTextResult(EvalFrame& f, std::string_view s) { f.pushText(s); }

}  // namespace ferry
