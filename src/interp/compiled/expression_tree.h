// Compiled expressions: a postfix expression of the code, decoded once into a tree whose
// nodes hold their operands already resolved (the address of a global, a
// literal's value, a parameter's slot). Evaluating the tree visits its nodes in the order of
// the tokens, so reads, calls and errors come in the order the evaluator would give them.
//
// Numeric nodes are specialised by the kinds of their two operands, so that the common
// shapes (a global and a literal, a parameter and a literal) read both without a call.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "expr/convert.h"
#include "expr/store.h"
#include "host/nesting_guard.h"
#include "interp/call_state.h"
#include "interp/calls.h"
#include "interp/compiled/cache_allocator.h"

namespace ferry {

struct Runtime;

namespace compiled {

// How a numeric operand is read: a constant, a long or dword global, a double global, a
// long or dword parameter (rounded), a node of its own, or a whole constant: a constant that
// is a whole number of 32 bits other than 0 and -1, so that a remainder or a division by it
// needs neither its rounding nor the zero test at run time. A global is a leaf only when its
// pool already holds it when the expression is compiled: the global pools only grow and never
// move (Store), so it is read at its address without a size test ever after (a global not
// stored yet is a node of its own).
// LongModWhole is a long global's remainder by a whole constant (`i Mod 7`), read in place by
// the operator above it: the global as for GlobalLong, the divisor in `whole`. Value is a
// value the steps of a statement with calls left on the value stack (compiled_calls.cpp),
// `slot` counting from the top.
enum class Leaf : uint8_t { Const, GlobalLong, GlobalDouble, ParamLong, Node, Whole, LongModWhole, Value };
constexpr int kLeafKinds = 8;

struct NumNode;
struct TextNode;
struct CallSite;
struct ElementSite;
struct DirectRoutine;

struct Operand {
    Leaf leaf = Leaf::Const;
    uint8_t slot = 0;           // ParamLong: the slot of the running routine's frame; Value: the place from the top
    double constant = 0;        // Const, Whole
    int32_t whole = 0;          // Whole: the constant as an integer; LongModWhole: the divisor
    uint8_t* at = nullptr;      // Global*, LongModWhole: the global's bytes
    const NumNode* node = nullptr;
};

using NumFn = double (*)(Runtime&, const NumNode&);
// Evaluates an integer node: a subtree whose every value is a whole number within a range
// known when it is compiled (at most 2^53 either way), computed exactly in 64-bit integers.
// Such values are exact as doubles too, so the result is the interpreter's number; only the
// sign of a zero can differ, which a consumer that truncates to an integer never sees.
using IntFn = int64_t (*)(Runtime&, const NumNode&);
// Evaluates a text node into `out`.
using TextFn = void (*)(Runtime&, const TextNode&, std::string& out);
// Reads a text node without copying it: a view of the variable, literal or part of a text
// that holds its value, or of `scratch` when the node builds a new text. No text node
// contains a call (a built-in with a call in its arguments stays interpreted), so nothing
// can change the program's texts while an expression is evaluated: a view taken of one
// operand stays valid while the next ones are read.
using TextViewFn = std::string_view (*)(Runtime&, const TextNode&, std::string& scratch);

struct Expression;

// The arguments of a built-in function, each an expression read as the function reads it.
struct BuiltinArgs {
    const Expression* e[3] = {};
};

struct NumNode {
    NumFn eval = nullptr;
    IntFn exact = nullptr;  // integer nodes (see IntFn): the same value as an integer
    Operand a, b;
    uint8_t type = 0;      // loads: the variable type or parameter kind
    uint8_t token = 0;     // generic operators: the token
    bool nanOpensEvaluation = false;  // comparisons read directly: a NaN raises inside a nested evaluation
    int16_t index = 0;     // loads: the variable index
    const CallSite* call = nullptr;
    const ElementSite* element = nullptr;  // array elements
    const TextNode* ta = nullptr;  // text comparisons: the operands
    const TextNode* tb = nullptr;
    BuiltinArgs args;      // numeric built-ins
};

struct TextNode {
    TextFn eval = nullptr;
    TextViewFn view = nullptr;
    const TextNode* a = nullptr;
    const TextNode* b = nullptr;
    int16_t index = 0;     // variables: the index; parameters: the slot
    CacheString constant;  // literals
    BuiltinArgs args;      // text built-ins
};

// A compiled expression: its result kind and its root. `guarded` tells whether the
// interpreter would evaluate it as a nested evaluation (counted by the nesting guard)
// rather than by its direct reading.
struct Expression {
    bool text = false;
    bool guarded = true;
    bool callFree = true;  // no call and no nested evaluation inside: nothing in it nests further
    bool hasCall = false;  // a routine is called somewhere inside
    const NumNode* number = nullptr;
    const TextNode* textRoot = nullptr;
};

// One argument of a compiled call: by value (an expression), by reference (a fixed
// descriptor) or passed through from a by-reference slot of the caller's frame.
struct Argument {
    enum How : uint8_t { ByValue, ByReference, PassThrough } how = ByValue;
    RefSlot ref;
    uint8_t fromSlot = 0;       // PassThrough, parameter steps: the slot of the caller's frame
    // A parameter step (`n - 1`, `n + 2`): a long parameter plus a whole constant, read
    // directly; the value is the parameter's plus `step` (see argumentNumber).
    bool parameterStep = false;
    double step = 0;
    const Expression* value = nullptr;
};

struct CallSite {
    int32_t address = 0;
    uint32_t continuation = 0;  // the position right after the arguments
    bool numbersOnly = true;    // every argument is a number by value
    bool oneNumber = false;     // a single argument, a number by value
    CacheVector<Argument> args;
    // The called routine when it runs as a direct routine (direct_routines.cpp), set with
    // the call node's function.
    const DirectRoutine* direct = nullptr;
    bool inClosedRoutine = false;  // the call is a statement's of a closed direct routine
};

// An element of a numeric array: the array's descriptor and pool, and the subscripts as
// the element-position function reads them (count - 1 of them, then one more).
struct ElementSite {
    uint8_t type = 0;
    const ArrayDescriptor* descriptor = nullptr;
    Bytes* pool = nullptr;
    CacheVector<const Expression*> subscripts;
};

// --- evaluation ---

[[gnu::always_inline]] inline double numberOf(Runtime& rt, const Expression& e) {
    if (!e.guarded) return e.number->eval(rt, *e.number);
    if (e.callFree) {
        // The nested evaluation the interpreter opens here: its level is counted against
        // the limit; nothing inside it nests further or recurses on the stack.
        if (rt.nesting >= rt.maxNesting) [[unlikely]]
            raiseNestingTooDeep(rt);
        return e.number->eval(rt, *e.number);
    }
    NestingGuard guard(rt);
    return e.number->eval(rt, *e.number);
}

// The value of an expression whose root is an integer node (see IntFn), counted against
// the nesting limit as numberOf counts it.
[[gnu::always_inline]] inline int64_t exactOf(Runtime& rt, const Expression& e) {
    if (!e.guarded) return e.number->exact(rt, *e.number);
    if (e.callFree) {
        if (rt.nesting >= rt.maxNesting) [[unlikely]]
            raiseNestingTooDeep(rt);
        return e.number->exact(rt, *e.number);
    }
    NestingGuard guard(rt);
    return e.number->exact(rt, *e.number);
}

// Evaluates a text expression into `out`.
void textInto(Runtime& rt, const Expression& e, std::string& out);
// Reads a text expression without copying where it can (see TextViewFn).
std::string_view textView(Runtime& rt, const Expression& e, std::string& scratch);

// The element's position in its pool, computed as the element-position function does.
int32_t elementPositionOf(Runtime& rt, const ElementSite& site);

// Fills the new frame with the call's arguments, as the call machinery reads them.
void fillArguments(Runtime& rt, const CallSite& site);

}  // namespace compiled
}  // namespace ferry
