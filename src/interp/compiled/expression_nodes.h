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
// tkNegate and tkNot; null for other tokens.
NumFn unaryFunction(uint8_t token);
// A node that reads one operand (an expression of a single operand).
NumFn leafFunction(Leaf leaf);

struct NodeFunctions {
    NumFn global;       // a numeric global of type `type`, index `index`
    NumFn parameter;    // a numeric parameter of kind `type`, slot a.slot
    NumFn local;        // a numeric local of type `type`, index `index`
    NumFn call;         // a numeric function call
    NumFn textCompare;  // a comparison (`token`) of two texts
    NumFn element[8];   // an element of a numeric array of type 1 to 7
    TextFn textLiteral;
    TextFn textGlobal;
    TextFn textParameter;
    TextFn textJoin;
};
extern const NodeFunctions kNodes;

}  // namespace ferry::compiled
