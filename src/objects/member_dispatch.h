// Member dispatch: object statements and object expression members go to the member
// functions registered for (type, member code), two table jumps. A code the type does not
// handle on that side does nothing and reads nothing more; a type code that names no objects
// does nothing. A member the catalogue lists but no module carries out raises "... is not
// supported by this version of Ferry" rather than misread its operands.
#pragma once

#include <cstdint>

#include "objects/object.h"

namespace ferry {

struct Runtime;
struct EvalFrame;

// The member's operands follow in the code stream.
void executeObjectStatement(Runtime& rt, ObjectRef object, uint8_t member);
void evaluateObjectMember(Runtime& rt, ObjectRef object, uint8_t member, EvalFrame& f);

// The hand-overs of the statement loop and the evaluator, each called with its first byte
// read: opObject and tkMember (type, index, member), opObjectElement and tkArrayMember
// (type, array number, subscripts, member), and the object kinds of opAssignParam and
// tkParameter (the kind and the slot read; the member follows).
void execObjectOpcode(Runtime& rt);
void execObjectElementOpcode(Runtime& rt);
void evalMemberToken(Runtime& rt, EvalFrame& f);
void evalArrayMemberToken(Runtime& rt, EvalFrame& f);
void execObjectParameter(Runtime& rt, uint8_t kind, int slot);
void evalObjectParameter(Runtime& rt, EvalFrame& f, uint8_t kind, int slot);

}  // namespace ferry
