// The expression evaluator: reads one postfix expression from the code stream, up to and
// including the byte 11 that ends it (or the end of the stream), and returns its kind and
// value. Statements, built-ins and subscripts call it for every operand; evaluations nest.
#pragma once

#include <cstdint>
#include <string>

#include "expr/convert.h"
#include "expr/eval_frame.h"

namespace ferry {

struct Runtime;

// Runs one expression and returns the frame that holds its result: `flag` is the kind,
// num[0] or str[0] the value. The frame stays valid until the next evaluation at the same
// nesting depth, so take what you need from it at once.
EvalFrame& evalExpression(Runtime& rt);

// The result pair of the system's evaluate(number out, text out): both outputs are written,
// the one of the other kind with 0 or the empty text. Returns the kind (1 text).
uint8_t evaluate(Runtime& rt, double& number, std::string& text);

// The expression's number (a text result gives 0, except where the evaluation delivered a
// number alongside its text, as the line reader does).
inline double resultNumber(const EvalFrame& f) {
    return f.flag == kindNumber ? f.num[0] : (f.hasNumberOutput ? f.numberOutput : 0.0);
}
// Evaluates an expression for its number. Expressions of one numeric operand (a literal, a
// numeric variable or parameter) are read directly, without a nested evaluation.
double evalNumber(Runtime& rt);

// The direct reading of evalNumber: when the expression at the current position is one
// numeric operand followed by its end byte, reads it into `v` and returns true.
bool tryEvalSimpleNumber(Runtime& rt, double& v);
// The shape the direct reading takes: the length of the expression at p (`left` bytes to the
// end of the code, its end byte included) when it is one numeric operand, or two and one of
// tkAdd, tkSubtract, tkMultiply or a comparison; 0 for any other expression. Only the shape
// is read.
uint32_t directReadingLength(const uint8_t* p, uint32_t left);
inline int32_t evalTrunc(Runtime& rt) { return trunc32(evalNumber(rt)); }
inline int32_t evalRound(Runtime& rt) { return round32(evalNumber(rt)); }

// The expression's text into `out` (a numeric result gives the empty text). The frame's
// buffer is swapped with out's, so no bytes are copied.
void evalTextInto(Runtime& rt, std::string& out);

}  // namespace ferry
