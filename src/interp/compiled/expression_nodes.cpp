// The evaluation functions of compiled expression nodes, and the table that picks the
// specialised function for an operator and the kinds of its two operands.
#include "interp/compiled/expression_nodes.h"

#include <array>
#include <cmath>
#include <utility>

#include "expr/arrays.h"
#include "expr/number_operators.h"
#include "expr/power.h"
#include "expr/store_access.h"
#include "host/runtime.h"
#include "interp/calls.h"
#include "interp/codes.h"
#include "interp/compiled/operand_reads.h"

namespace ferry::compiled {
namespace {

// Reads an operand of any kind by choosing its specialised reader at run time. Whole shares the
// Const reader because its `constant` field already holds the value as a double; the default
// branch is the Node reader.
double readAny(Runtime& rt, const Operand& o) {
    switch (o.leaf) {
    case Leaf::Const: case Leaf::Whole: return read<Leaf::Const>(rt, o);
    case Leaf::GlobalLong: return read<Leaf::GlobalLong>(rt, o);
    case Leaf::GlobalDouble: return read<Leaf::GlobalDouble>(rt, o);
    case Leaf::ParamLong: return read<Leaf::ParamLong>(rt, o);
    case Leaf::LongModWhole: return read<Leaf::LongModWhole>(rt, o);
    case Leaf::Value: return read<Leaf::Value>(rt, o);
    default: return read<Leaf::Node>(rt, o);
    }
}

// One instantiation exists for each pair of operand kinds and each token, and `if constexpr`
// settles the operation when it is compiled, so the chosen function never tests the token at run
// time. Modulo returns first because `remainder` reads both operands itself.
template <Leaf A, Leaf B, uint8_t T>
double binary(Runtime& rt, const NumNode& n) {
    if constexpr (T == tkModulo) return remainder<A, B>(rt, n);
    const double a = read<A>(rt, n.a);
    const double b = read<B>(rt, n.b);
    if constexpr (T == tkAdd || T == tkSubtract || T == tkMultiply) {
        return arithmetic(T, a, b);
    } else if constexpr (T == tkDivide) {
        // A Whole divisor is a 32-bit whole number other than 0 and -1, so the quotient needs no
        // zero test; only the result is checked.
        if constexpr (B == Leaf::Whole) return checkedOp(a / b, a, b);  // never a zero divisor
        // Any other divisor, zero included, goes to divideNumbers.
        return divideNumbers(a, b);
    } else {
        // Every remaining token is a comparison; the node goes along so that a NaN operand can be
        // reported with its `nanOpensEvaluation` setting.
        return comparison(rt, n, T, a, b);
    }
}

template <Leaf A, Leaf B, uint8_t T>
int64_t exactBinary(Runtime& rt, const NumNode& n) {
    if constexpr (T == tkModulo) {
        return remainder<A, B>(rt, n);
    } else {
        // The ranges are known: no sum or product passes 2^53, so none overflows.
        const int64_t a = readExact<A>(rt, n.a);
        const int64_t b = readExact<B>(rt, n.b);
        // Any token other than add and subtract is taken as multiply, because integerFunction
        // picks this function only for those three tokens and modulo.
        return T == tkAdd ? a + b : T == tkSubtract ? a - b : a * b;
    }
}

template <uint8_t T, size_t... I>
constexpr std::array<IntFn, kLeafKinds * kLeafKinds> exactTable(std::index_sequence<I...>) {
    return {{&exactBinary<static_cast<Leaf>(I / kLeafKinds), static_cast<Leaf>(I % kLeafKinds), T>...}};
}

template <uint8_t T>
IntFn pickExact(Leaf a, Leaf b) {
    // The table is built at compile time, once per token. Its index a * 8 + b matches the decoding
    // in exactTable: (GlobalLong, Whole) is 1 * 8 + 5 = 13.
    static constexpr auto table = exactTable<T>(std::make_index_sequence<kLeafKinds * kLeafKinds>());
    return table[static_cast<size_t>(a) * kLeafKinds + static_cast<size_t>(b)];
}

template <uint8_t T, size_t... I>
constexpr std::array<NumFn, kLeafKinds * kLeafKinds> binaryTable(std::index_sequence<I...>) {
    return {{&binary<static_cast<Leaf>(I / kLeafKinds), static_cast<Leaf>(I % kLeafKinds), T>...}};
}

template <uint8_t T>
NumFn pickBinary(Leaf a, Leaf b) {
    // Looked up the same way as pickExact, but it holds the double-valued `binary` functions.
    static constexpr auto table = binaryTable<T>(std::make_index_sequence<kLeafKinds * kLeafKinds>());
    return table[static_cast<size_t>(a) * kLeafKinds + static_cast<size_t>(b)];
}

// Operators without a specialised form.
double integerNode(Runtime& rt, const NumNode& n) {
    // Both operands are read with run-time dispatch, left before right. The token comes from the
    // node because this single function serves seven tokens.
    const double a = readAny(rt, n.a);
    const double b = readAny(rt, n.b);
    return integerOperation(n.token, a, b);
}
double powerNode(Runtime& rt, const NumNode& n) {
    const double a = readAny(rt, n.a);
    const double b = readAny(rt, n.b);
    return power(a, b);
}
double negateNode(Runtime& rt, const NumNode& n) { return -readAny(rt, n.a); }
// Rounds to a 32-bit integer, then takes the bitwise complement, so 5 gives -6.
double notNode(Runtime& rt, const NumNode& n) { return ~round32(readAny(rt, n.a)); }

template <Leaf L>
double leafNode(Runtime& rt, const NumNode& n) {
    return read<L>(rt, n.a);
}

// Loads the specialised leaves do not cover: narrow and single globals, other parameter
// kinds, locals.
double globalNode(Runtime& rt, const NumNode& n) {
    // `type` picks the store's scalar pool and is also passed on, so the load uses that type's
    // width.
    return loadPoolScalar(rt.store.scalars[n.type], n.index, n.type);
}
double parameterNode(Runtime& rt, const NumNode& n) {
    // The running routine's frame is at level - 1. The parameter kind then narrows the value: kind
    // 1 keeps the low unsigned byte (300 gives 44), kind 2 is signed 16-bit (40000 gives -25536),
    // kind 4 is unsigned 16-bit, kinds 3 and 5 are rounded to 32 bits, and any other kind reads as
    // stored.
    const double v = numSlot(rt, slotIndex(rt.calls.level - 1, n.a.slot));
    switch (n.type) {
    case 1: return static_cast<uint8_t>(round32(v));
    case 2: return static_cast<int16_t>(round32(v));
    case 4: return static_cast<uint16_t>(round32(v));
    case 3: case 5: return round32(v);
    default: return v;
    }
}
double localNode(Runtime& rt, const NumNode& n) {
    // Reads from the pools of the current local record instead of the store's globals.
    return loadPoolScalar(localRecord(rt).pools[n.type], n.index, n.type);
}

// A call of a numeric function: the arguments into the new frame, the routine, its result;
// the result holder keeps the value it had before the call.
double callNode(Runtime& rt, const NumNode& n) {
    const CallSite& site = *n.call;
    fillCallArguments(rt, site);
    // The position moves to the continuation only after the arguments are evaluated. Their
    // evaluation may run other calls, and each of those sets the position itself.
    rt.code.pos = site.continuation;
    CallState& cs = rt.calls;
    const double kept = cs.resultNumber;
    runRoutine(rt, site.address, true);
    const double v = cs.resultNumber;
    cs.resultNumber = kept;
    return v;
}

template <uint8_t T>
double elementNode(Runtime& rt, const NumNode& n) {
    const ElementSite& site = *n.element;
    // T is the array's element type, 1 to 7. It selects both the byte width used by the position
    // and the way the number is loaded.
    const int32_t pos = elementPositionOf(rt, site);
    return loadNumber(arrayPoolAt(*site.pool, pos, T), T);
}

// Strings compare byte by byte as unsigned values; on a common prefix the shorter is less.
double textCompareNode(Runtime& rt, const NumNode& n) {
    // Each operand has its own scratch string. Otherwise a right operand that builds its text in
    // scratch would overwrite the text the left operand's view points at.
    std::string sa, sb;
    const std::string_view a = n.ta->view(rt, *n.ta, sa);
    const std::string_view b = n.tb->view(rt, *n.tb, sb);
    const int c = a.compare(b);  // char_traits<char> compares as unsigned
    bool r = false;
    switch (n.token) {
    case tkEqual: r = c == 0; break;
    case tkNotEqual: r = c != 0; break;
    case tkGreater: r = c > 0; break;
    case tkLess: r = c < 0; break;
    case tkGreaterEqual: r = c >= 0; break;
    default: r = c <= 0; break;
    }
    // True is -1 and false is 0, the same results the numeric comparisons give.
    return r ? -1.0 : 0.0;
}

// --- text nodes ---

std::string_view literalView(Runtime&, const TextNode& n, std::string&) {
    // A view of the node's own literal; the scratch string is left untouched.
    return {n.constant.data(), n.constant.size()};
}
std::string_view globalView(Runtime& rt, const TextNode& n, std::string&) {
    // A view into the store's string list. The view stays valid while other operands are read,
    // because no text node contains a call.
    return listEntry(rt.store.strings, n.index);
}
std::string_view parameterView(Runtime& rt, const TextNode& n, std::string&) {
    return strSlot(rt, slotIndex(rt.calls.level - 1, n.index));
}

void textLiteral(Runtime&, const TextNode& n, std::string& out) { out.assign(n.constant.data(), n.constant.size()); }
void textGlobal(Runtime& rt, const TextNode& n, std::string& out) { out = listEntry(rt.store.strings, n.index); }
void textParameter(Runtime& rt, const TextNode& n, std::string& out) {
    out = strSlot(rt, slotIndex(rt.calls.level - 1, n.index));
}

// The right operand is read as a view: nothing runs between reading it and appending it.
void textJoin(Runtime& rt, const TextNode& n, std::string& out) {
    // The left operand is evaluated straight into `out`, so its text becomes the start of the
    // result without a copy. The size check uses 64 bits, so the sum cannot wrap.
    n.a->eval(rt, *n.a, out);
    std::string scratch;
    const std::string_view right = n.b->view(rt, *n.b, scratch);
    checkBlockBytes(static_cast<uint64_t>(out.size()) + right.size());
    out.append(right);
}
// Builds the whole join in `scratch` and returns a view of it. appendJoinPieces recognises a join
// node by this view function.
std::string_view joinView(Runtime& rt, const TextNode& n, std::string& scratch) {
    textJoin(rt, n, scratch);
    return scratch;
}

}  // namespace

// Whether anything below reads string global `index`; a call might.
static bool expressionReads(const Expression* e, int16_t index);

static bool numberReads(const NumNode& n, int16_t index) {
    // Any call counts as a read, because the called routine might read the global.
    if (n.call != nullptr) return true;
    if (n.a.leaf == Leaf::Node && n.a.node != nullptr && numberReads(*n.a.node, index)) return true;
    if (n.b.leaf == Leaf::Node && n.b.node != nullptr && numberReads(*n.b.node, index)) return true;
    if (n.ta != nullptr && readsTextGlobal(*n.ta, index)) return true;
    if (n.tb != nullptr && readsTextGlobal(*n.tb, index)) return true;
    if (n.element != nullptr)
        for (const Expression* e : n.element->subscripts)
            if (expressionReads(e, index)) return true;
    for (const Expression* e : n.args.e)
        if (expressionReads(e, index)) return true;
    return false;
}

static bool expressionReads(const Expression* e, int16_t index) {
    // An unused argument place holds null and reads nothing.
    if (e == nullptr) return false;
    return e->text ? readsTextGlobal(*e->textRoot, index) : numberReads(*e->number, index);
}

bool readsTextGlobal(const TextNode& n, int16_t index) {
    // A global read is recognised by its view function, not by `index` alone, because parameter
    // nodes store their slot in the same field.
    if (n.view == globalView) return n.index == index;
    if (n.a != nullptr && readsTextGlobal(*n.a, index)) return true;
    if (n.b != nullptr && readsTextGlobal(*n.b, index)) return true;
    for (const Expression* e : n.args.e)
        if (expressionReads(e, index)) return true;
    return false;
}

void appendJoinPieces(Runtime& rt, const TextNode& join, std::string& target) {
    // The recursion follows the chain down its left side, so the pieces are appended left to
    // right. The leftmost operand is never read, because it is the target itself. For `s = s + a +
    // b`, that is join(join(s, a), b): `a` is appended, then `b`.
    if (join.a->view == joinView) appendJoinPieces(rt, *join.a, target);
    std::string scratch;
    const std::string_view piece = join.b->view(rt, *join.b, scratch);
    checkBlockBytes(static_cast<uint64_t>(target.size()) + piece.size());
    target.append(piece);
}

void raiseNaNComparison(Runtime& rt, const NumNode& n) {
    // With the flag set, the error is raised while a NestingGuard holds one more level, as inside
    // the nested evaluation the interpreter opens. Otherwise it is raised at the current level.
    if (n.nanOpensEvaluation) {
        NestingGuard guard(rt);
        raise(msg::kInvalidFloatOp);
    }
    raise(msg::kInvalidFloatOp);
}

NumFn binaryFunction(uint8_t token, Leaf a, Leaf b) {
    // The token must be a template argument, so each case selects its own table. Power and the
    // integer-only operators do not depend on the operand kinds. Any other token gives null.
    switch (token) {
    case tkAdd: return pickBinary<tkAdd>(a, b);
    case tkSubtract: return pickBinary<tkSubtract>(a, b);
    case tkMultiply: return pickBinary<tkMultiply>(a, b);
    case tkDivide: return pickBinary<tkDivide>(a, b);
    case tkModulo: return pickBinary<tkModulo>(a, b);
    case tkEqual: return pickBinary<tkEqual>(a, b);
    case tkNotEqual: return pickBinary<tkNotEqual>(a, b);
    case tkGreater: return pickBinary<tkGreater>(a, b);
    case tkLess: return pickBinary<tkLess>(a, b);
    case tkGreaterEqual: return pickBinary<tkGreaterEqual>(a, b);
    case tkLessEqual: return pickBinary<tkLessEqual>(a, b);
    case tkPower: return powerNode;
    case tkAnd: case tkOr: case tkXor: case tkShiftLeft: case tkShiftRight: case tkModInverse: case tkIntDivide:
        return integerNode;
    default: return nullptr;
    }
}

IntFn integerFunction(uint8_t token, Leaf a, Leaf b) {
    switch (token) {
    case tkAdd: return pickExact<tkAdd>(a, b);
    case tkSubtract: return pickExact<tkSubtract>(a, b);
    case tkMultiply: return pickExact<tkMultiply>(a, b);
    case tkModulo: return pickExact<tkModulo>(a, b);
    default: return nullptr;
    }
}

// Relies on the six comparison tokens having consecutive codes from tkEqual to tkLessEqual.
bool isComparison(uint8_t token) { return token >= tkEqual && token <= tkLessEqual; }

NumFn unaryFunction(uint8_t token) {
    return token == tkNegate ? negateNode : token == tkNot ? notNode : nullptr;
}

// A given kind always gets the same function pointer back, so comparing a node's `eval` with it
// tells whether the node is a plain leaf.
NumFn leafFunction(Leaf leaf) {
    switch (leaf) {
    case Leaf::Const: case Leaf::Whole: return leafNode<Leaf::Const>;
    case Leaf::GlobalLong: return leafNode<Leaf::GlobalLong>;
    case Leaf::GlobalDouble: return leafNode<Leaf::GlobalDouble>;
    case Leaf::ParamLong: return leafNode<Leaf::ParamLong>;
    case Leaf::LongModWhole: return leafNode<Leaf::LongModWhole>;
    case Leaf::Value: return leafNode<Leaf::Value>;
    default: return leafNode<Leaf::Node>;
    }
}

// element[0] is null because array element types run from 1 to 7.
const NodeFunctions kNodes = {
    globalNode, parameterNode, localNode, callNode, textCompareNode,
    {nullptr, elementNode<1>, elementNode<2>, elementNode<3>, elementNode<4>, elementNode<5>, elementNode<6>, elementNode<7>},
    {textLiteral, literalView}, {textGlobal, globalView}, {textParameter, parameterView}, {textJoin, joinView},
};

// `site.subscripts` must not be empty. Each subscript but the last adds (x + offset[k]) * span[k +
// 1]; the last adds x + offset. Only the first five dimensions have an offset and span. Example:
// subscripts 2 and 3, offsets 0, span[1] = 10, width 8, base 100 gives acc 20, element 23 and
// position 284.
int32_t elementPositionOf(Runtime& rt, const ElementSite& site) {
    // A copy: a subscript may call a routine that declares the array again.
    const ArrayDescriptor d = *site.descriptor;
    // All arithmetic is 32-bit and wraps, as the compiled code expects.
    const size_t last = site.subscripts.size() - 1;
    uint32_t acc = 0;
    for (size_t k = 0; k < last; ++k) {
        // Truncated to 32 bits and then taken as unsigned, so a negative subscript wraps: -1 with
        // offset 1 gives 0.
        const uint32_t x = static_cast<uint32_t>(trunc32(numberOf(rt, *site.subscripts[k])));
        const uint32_t off = k < 5 ? static_cast<uint32_t>(d.offset[k]) : 0;
        const uint32_t span = k + 1 < 5 ? static_cast<uint32_t>(d.span[k + 1]) : 1;
        acc += (x + off) * span;
    }
    const uint32_t x = static_cast<uint32_t>(trunc32(numberOf(rt, *site.subscripts[last])));
    const uint32_t off = last < 5 ? static_cast<uint32_t>(d.offset[last]) : 0;
    const uint32_t element = x + off + acc;
    return static_cast<int32_t>(element * kTypeWidth[site.type] + static_cast<uint32_t>(d.base));
}

void textInto(Runtime& rt, const Expression& e, std::string& out) {
    // The three cases match numberOf: an unguarded expression is evaluated directly, a call-free
    // one only checks the limit, and any other one holds a level for the whole evaluation.
    if (!e.guarded) {
        e.textRoot->eval(rt, *e.textRoot, out);
        return;
    }
    if (e.callFree) {  // as numberOf: one level, and nothing inside nests further
        if (rt.nesting >= rt.maxNesting) [[unlikely]]
            raiseNestingTooDeep(rt);
        e.textRoot->eval(rt, *e.textRoot, out);
        return;
    }
    NestingGuard guard(rt);
    e.textRoot->eval(rt, *e.textRoot, out);
}

std::string_view textView(Runtime& rt, const Expression& e, std::string& scratch) {
    if (!e.guarded) return e.textRoot->view(rt, *e.textRoot, scratch);
    if (e.callFree) {
        if (rt.nesting >= rt.maxNesting) [[unlikely]]
            raiseNestingTooDeep(rt);
        return e.textRoot->view(rt, *e.textRoot, scratch);
    }
    NestingGuard guard(rt);
    // The guard closes on return, but the view still points at a variable, a literal or `scratch`.
    return e.textRoot->view(rt, *e.textRoot, scratch);
}

void fillArguments(Runtime& rt, const CallSite& site) {
    CallState& cs = rt.calls;
    const int g = cs.level;
    // The arguments go to frame g, the new frame. The caller's own frame is g - 1, which is where
    // the pass-through slots are read.
    for (size_t i = 0; i < site.args.size(); ++i) {
        const Argument& a = site.args[i];
        const int target = slotIndex(g, static_cast<int>(i));
        switch (a.how) {
        case Argument::ByValue:
            if (a.value->text) {
                std::string v;
                textInto(rt, *a.value, v);
                // The text is built in a local string and swapped into the slot, so it is never
                // copied.
                slotForWrite(cs.strSlots, target).swap(v);
            } else {
                const double v = numberOf(rt, *a.value);
                slotForWrite(cs.numSlots, target) = v;
            }
            break;
        case Argument::ByReference: slotForWrite(cs.refSlots, target) = a.ref; break;
        case Argument::PassThrough:
            // The kind comes from the compiled descriptor. The index is whatever refSlotIndex
            // gives for the caller's slot `fromSlot`.
            slotForWrite(cs.refSlots, target) =
                RefSlot{a.ref.kind, refSlotIndex(rt, slotIndex(cs.level - 1, a.fromSlot))};
            break;
        }
    }
}

}  // namespace ferry::compiled
