// The evaluation functions a compiled expression's nodes use, for the compiler to choose
// from: specialised binary operators, unary operators, leaves, loads, calls and text nodes.
#pragma once

#include <cstdint>

#include "interp/compiled/expression_tree.h"

namespace ferry::compiled {

// The function of a binary operator token on operands of kinds a and b; null for a token
// that is no numeric binary operator.
NumFn binaryFunction(uint8_t token, Leaf a, Leaf b);
bool isComparison(uint8_t token);
// The integer form of tkAdd, tkSubtract, tkMultiply (both operands integer: whole
// constants, long globals and parameters, integer nodes) or tkModulo (any operands); null
// for other tokens.
IntFn integerFunction(uint8_t token, Leaf a, Leaf b);
// tkNegate and tkNot; null for other tokens.
NumFn unaryFunction(uint8_t token);
// A node that reads one operand (an expression of a single operand).
NumFn leafFunction(Leaf leaf);

// The two ways of reading a kind of text node: into a string of its own, or as a view.
struct TextFunctions {
    TextFn eval;
    TextViewFn view;
};

struct NodeFunctions {
    NumFn global;       // a numeric global of type `type`, index `index`
    NumFn parameter;    // a numeric parameter of kind `type`, slot a.slot
    NumFn local;        // a numeric local of type `type`, index `index`
    NumFn call;         // a numeric function call
    NumFn textCompare;  // a comparison (`token`) of two texts
    NumFn element[8];   // an element of a numeric array of type 1 to 7
    TextFunctions textLiteral;
    TextFunctions textGlobal;
    TextFunctions textParameter;
    TextFunctions textJoin;
};
extern const NodeFunctions kNodes;

// The built-in functions compiled expressions carry out themselves, with the kinds their
// arguments are read as: 'n' a number as evalNumber reads it (directly where it can), 't' a
// text as evalText reads it, 'a' either kind as evalAny reads it (both always in a nested
// evaluation). Every other built-in leaves its expression to the interpreter.
struct CompiledBuiltin {
    uint8_t number;       // the built-in's number (bf...)
    const char* args;     // one kind letter per argument
    NumFn numeric;        // the node of a built-in whose result is a number, or null
    TextFunctions text;   // the node of one whose result is a text
};
// The entry of built-in `number`, or null when it stays interpreted.
const CompiledBuiltin* compiledBuiltin(uint8_t number);

// Whether the text node or anything below it reads string global `index` (or calls a
// routine, which might).
bool readsTextGlobal(const TextNode& n, int16_t index);

// Appends to `target` the right operands of a chain of joins whose leftmost operand is the
// target itself (`s = s + a + b`), checking the size before each piece as a join does. The
// caller restores the target's length when a piece raises.
void appendJoinPieces(Runtime& rt, const TextNode& join, std::string& target);

}  // namespace ferry::compiled
