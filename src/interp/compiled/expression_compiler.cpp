// Builds the tree of one expression by simulating the evaluator at compile time: its two
// stacks (of nodes instead of values) and its result-kind flag, token by token. An
// expression is accepted only when every token is one the trees carry, every operator finds
// its operands as the common case of the evaluator's rules (no lone operand, no stack past 8
// entries) and the tree's order of evaluation is exactly the order of the tokens. Anything
// else leaves the expression, and its statement, to the interpreter.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "expr/evaluator.h"
#include "expr/store_access.h"
#include "host/runtime.h"
#include "interp/codes.h"
#include "interp/compiled/code_cache.h"
#include "interp/compiled/code_reader.h"
#include "interp/compiled/expression_nodes.h"

namespace ferry::compiled {
namespace {

// A value on one of the simulated stacks, with the range of token numbers it was built from.
struct Item {
    Operand number;
    const TextNode* text = nullptr;
    uint32_t first = 0, last = 0;
    // Integer values (see IntFn): every value the operand can have lies in [lo, hi].
    bool exact = false;
    int64_t lo = 0, hi = 0;
};

constexpr int64_t kExactLimit = int64_t{1} << 53;

// The range of an operand that is read as an integer, when it is one.
void exactRange(Item& item) {
    const Operand& o = item.number;
    item.exact = true;
    switch (o.leaf) {
    case Leaf::Whole: item.lo = item.hi = o.whole; return;
    case Leaf::Const:
        if (std::abs(o.constant) <= static_cast<double>(kExactLimit) && o.constant == std::trunc(o.constant) &&
            !std::signbit(o.constant)) {
            item.lo = item.hi = static_cast<int64_t>(o.constant);
            return;
        }
        break;
    case Leaf::GlobalLong:
    case Leaf::ParamLong:
        item.lo = INT32_MIN;
        item.hi = INT32_MAX;
        return;
    case Leaf::LongModWhole:  // smaller than the divisor, with the dividend's sign
        item.hi = std::abs(static_cast<int64_t>(o.whole)) - 1;
        item.lo = -item.hi;
        return;
    default: break;
    }
    item.exact = false;
}

class ExpressionCompiler : CodeReader {
public:
    ExpressionCompiler(Runtime& rt, CodeCache& cache) : CodeReader(rt.code.data(), rt.code.size(), 0), rt_(rt), cache_(cache) {}

    const Expression* compile(uint32_t start, bool directReading, uint32_t& end) {
        pos_ = start;
        CacheVector<Item> nums, strs;
        bool flagText = true;
        uint32_t seq = 0;
        for (;;) {
            if (pos_ >= size_) return nullptr;  // the end of the code ends it: left to the interpreter
            const uint8_t t = u8();
            if (t == tkEnd) break;
            if (pos_ >= size_) return nullptr;
            const uint32_t number = seq++;
            switch (t) {
            case tkLiteral:
            case tkVariable:
            case tkParameter:
            case tkLocal:
            case tkArrayElement:
            case tkBuiltin:
            case tkCall: {
                Item item;
                item.first = item.last = number;
                bool text = false;
                if (!operand(t, item, text)) return nullptr;
                if (!text) exactRange(item);
                auto& stack = text ? strs : nums;
                if (stack.size() >= kStackEntries) return nullptr;  // the evaluator raises: left to it
                stack.push_back(item);
                flagText = text;
                break;
            }
            case tkAdd: case tkSubtract: case tkMultiply: case tkDivide: case tkPower: case tkModulo:
            case tkAnd: case tkOr: case tkXor: case tkShiftLeft: case tkShiftRight: case tkModInverse:
            case tkIntDivide: case tkEqual: case tkNotEqual: case tkGreater: case tkLess:
            case tkGreaterEqual: case tkLessEqual:
                if (flagText) {
                    if (!textOperator(t, number, strs, nums, flagText)) return nullptr;
                } else if (!numberOperator(t, number, nums)) {
                    return nullptr;
                }
                break;
            case tkNegate:
            case tkNot: {
                if (flagText || nums.empty() || nums.back().last + 1 != number) return nullptr;
                NumNode& n = cache_.newNumber();
                n.eval = unaryFunction(t);
                n.a = nums.back().number;
                nums.back().number = nodeOperand(n);
                nums.back().exact = false;
                nums.back().last = number;
                break;
            }
            default: return nullptr;
            }
        }
        end = pos_;
        Expression& e = cache_.newExpression();
        e.callFree = callFree_;
        e.hasCall = hasCall_;
        e.guarded = !(directReading && directReadingLength(code_ + start, size_ - start) != 0);
        if (!flagText && nums.size() == 1 && strs.empty()) {
            e.text = false;
            e.number = asNode(nums[0].number);
            // A comparison read directly: a NaN makes the interpreter evaluate it again.
            if (!e.guarded && nums[0].number.leaf == Leaf::Node && rootIsComparison_ == nums[0].number.node)
                const_cast<NumNode*>(e.number)->nanOpensEvaluation = true;
        } else if (flagText && strs.size() == 1 && nums.empty()) {
            e.text = true;
            e.textRoot = strs[0].text;
        } else {
            return nullptr;
        }
        return &e;
    }

private:
    static void setText(TextNode& n, const TextFunctions& f) {
        n.eval = f.eval;
        n.view = f.view;
    }

    static Operand constant(double v) {
        Operand o;
        o.leaf = Leaf::Const;
        o.constant = v;
        if (v >= INT32_MIN && v <= INT32_MAX && v == static_cast<double>(static_cast<int32_t>(v)) && v != 0 && v != -1) {
            o.leaf = Leaf::Whole;
            o.whole = static_cast<int32_t>(v);
        }
        return o;
    }
    static Operand nodeOperand(const NumNode& n) {
        Operand o;
        o.leaf = Leaf::Node;
        o.node = &n;
        return o;
    }
    // A node for an operand that must stand alone (the root of an expression).
    const NumNode* asNode(const Operand& o) {
        if (o.leaf == Leaf::Node) return o.node;
        NumNode& n = cache_.newNumber();
        n.eval = leafFunction(o.leaf);
        n.a = o;
        return &n;
    }

    // An operand token (its byte read): fills `item` and tells its kind.
    bool operand(uint8_t t, Item& item, bool& text) {
        switch (t) {
        case tkLiteral: return literal(item, text);
        case tkVariable: {
            if (!need(3)) return false;
            const uint8_t type = u8();
            const int16_t index = static_cast<int16_t>(u16());
            if (type == vtString) {
                TextNode& n = cache_.newText();
                setText(n, kNodes.textGlobal);
                n.index = index;
                item.text = &n;
                text = true;
                return true;
            }
            if (type < vtByte || type > vtDouble) return false;
            if (index < 0) {  // never stored: reads as 0
                item.number = constant(0);
                return true;
            }
            uint8_t* at = heldScalar(rt_.store.scalars[type], index, type);
            if ((type == vtLong || type == vtDword || type == vtDouble) && at != nullptr) {
                item.number.leaf = type == vtDouble ? Leaf::GlobalDouble : Leaf::GlobalLong;
                item.number.at = at;
                return true;
            }
            NumNode& n = cache_.newNumber();
            n.eval = kNodes.global;
            n.type = type;
            n.index = index;
            item.number = nodeOperand(n);
            return true;
        }
        case tkParameter: {
            if (!need(2)) return false;
            const uint8_t kind = u8();
            const uint8_t slot = u8();
            if (kind == 0) {
                TextNode& n = cache_.newText();
                setText(n, kNodes.textParameter);
                n.index = slot;
                item.text = &n;
                text = true;
                return true;
            }
            if (kind > 7) return false;
            if (kind == 3 || kind == 5) {
                item.number.leaf = Leaf::ParamLong;
                item.number.slot = slot;
                return true;
            }
            NumNode& n = cache_.newNumber();
            n.eval = kNodes.parameter;
            n.type = kind;
            n.a.slot = slot;
            item.number = nodeOperand(n);
            return true;
        }
        case tkLocal: {
            if (!need(3)) return false;
            const uint8_t type = u8();
            const int16_t index = static_cast<int16_t>(u16());
            if (type < vtByte || type > vtDouble) return false;
            NumNode& n = cache_.newNumber();
            n.eval = kNodes.local;
            n.type = type;
            n.index = index;
            item.number = nodeOperand(n);
            return true;
        }
        case tkArrayElement: {
            if (!need(3)) return false;
            const uint8_t type = u8();
            const int16_t array = static_cast<int16_t>(u16());
            if (type < vtByte || type > vtDouble) return false;
            const ElementSite* site = elementSite(type, array);
            if (site == nullptr) return false;
            NumNode& n = cache_.newNumber();
            n.eval = kNodes.element[type];
            n.element = site;
            item.number = nodeOperand(n);
            return true;
        }
        case tkBuiltin: return builtin(item, text);
        case tkCall: {
            if (!need(1)) return false;
            const uint8_t r = u8();
            if (r < 2 || r > 8) return false;  // texts and run-time result kinds stay interpreted
            const CallSite* site = callSite();
            if (site == nullptr) return false;
            if (pos_ < size_ && code_[pos_] == 33) return false;  // a nested run follows the call: interpreted
            NumNode& n = cache_.newNumber();
            n.eval = kNodes.call;
            n.call = site;
            callFree_ = false;
            hasCall_ = true;
            item.number = nodeOperand(n);
            return true;
        }
        default: return false;
        }
    }

    // A built-in the trees carry: its arguments, each compiled as the built-in reads it.
    // Arguments with a call inside stay interpreted (see TextViewFn).
    bool builtin(Item& item, bool& text) {
        if (!need(1)) return false;
        const CompiledBuiltin* b = compiledBuiltin(u8());
        if (b == nullptr) return false;
        BuiltinArgs args;
        for (int k = 0; b->args[k] != 0; ++k) {
            const char kind = b->args[k];
            uint32_t end = 0;
            ExpressionCompiler nested(rt_, cache_);
            const Expression* e = nested.compile(pos_, kind == 'n', end);
            if (e == nullptr || e->hasCall) return false;
            if (kind == 'n' && e->text) return false;  // a text read as a number: left to the interpreter
            // Each argument is an evaluation nested in this one.
            if (e->guarded || !e->callFree) callFree_ = false;
            pos_ = end;
            args.e[k] = e;
        }
        if (b->numeric != nullptr) {
            NumNode& n = cache_.newNumber();
            n.eval = b->numeric;
            n.args = args;
            item.number = nodeOperand(n);
            return true;
        }
        TextNode& n = cache_.newText();
        setText(n, b->text);
        n.args = args;
        item.text = &n;
        text = true;
        return true;
    }

    bool literal(Item& item, bool& text) {
        if (!need(1)) return false;
        const uint8_t sub = u8();
        uint32_t width = 0;
        switch (sub) {
        case vtString: {
            if (!need(2)) return false;
            const int16_t len = static_cast<int16_t>(u16());
            const uint32_t n = len > 0 ? static_cast<uint32_t>(len) : 0;
            if (!need(n)) return false;
            TextNode& node = cache_.newText();
            setText(node, kNodes.textLiteral);
            node.constant.assign(reinterpret_cast<const char*>(code_ + pos_), n);
            pos_ += n;
            item.text = &node;
            text = true;
            return true;
        }
        case vtByte: width = 1; break;
        case vtShort: case vtWord: width = 2; break;
        case vtLong: case vtDword: case vtSingle: width = 4; break;
        case vtDouble: width = 8; break;
        default: return false;  // an unknown sub-type pushes nothing
        }
        if (!need(width)) return false;
        const uint8_t* p = code_ + pos_;
        double v = 0;
        switch (sub) {
        case vtByte: v = p[0]; break;
        case vtShort: { int16_t x; std::memcpy(&x, p, 2); v = x; break; }
        case vtWord: { uint16_t x; std::memcpy(&x, p, 2); v = x; break; }
        case vtLong: case vtDword: { int32_t x; std::memcpy(&x, p, 4); v = x; break; }
        case vtSingle: { float x; std::memcpy(&x, p, 4); v = x; break; }
        default: std::memcpy(&v, p, 8); break;
        }
        pos_ += width;
        item.number = constant(v);
        return true;
    }

public:
    // The subscripts of an element of numeric array `array` of type t (1 to 7): a count
    // byte, then count - 1 subscripts and one more, each read as evalNumber reads it.
    const ElementSite* elementSite(uint8_t type, int16_t array) {
        if (array < 0 || array >= kArrayDescriptors) return nullptr;  // the interpreter raises
        if (!need(1)) return nullptr;
        const int count = u8();
        ElementSite& site = cache_.newElement();
        site.type = type;
        site.descriptor = &rt_.store.descriptor(type, static_cast<size_t>(array));
        site.pool = &rt_.store.arrayPools[type];
        for (int k = 0; k < (count < 1 ? 1 : count); ++k) {
            uint32_t end = 0;
            ExpressionCompiler nested(rt_, cache_);
            const Expression* e = nested.compile(pos_, true, end);
            if (e == nullptr || e->text) return nullptr;
            // A nested evaluation inside: this one must count its own level for real.
            if (e->guarded || !e->callFree) callFree_ = false;
            if (e->hasCall) hasCall_ = true;
            pos_ = end;
            site.subscripts.push_back(e);
        }
        return &site;
    }

    // Where the compiler stands in the code.
    uint32_t position() const { return pos_; }
    void setPosition(uint32_t p) { pos_ = p; }

    // A call's argument count, address and arguments. Only by-value arguments, plain
    // by-reference ones and pass-throughs.
    const CallSite* callSite() {
        if (!need(5)) return nullptr;
        const uint8_t n = u8();
        if (n > kSlotsPerFrame) return nullptr;  // the call machinery raises: left to it
        CallSite& site = cache_.newCall();
        site.address = i32();
        for (uint8_t i = 0; i < n; ++i) {
            if (!need(1)) return nullptr;
            const uint8_t k = u8();
            Argument a;
            if (k > 12 || k == 9) {
                site.numbersOnly = false;
                if (!need(2)) return nullptr;
                const uint16_t index = u16();
                if (index == 0xFFFF) {
                    if (!need(1)) return nullptr;
                    a.how = Argument::PassThrough;
                    a.ref.kind = k;
                    a.fromSlot = u8();
                } else {
                    if (k >= 29 || k == 9) {
                        if (!need(1)) return nullptr;
                        const uint8_t marker = u8();
                        if (marker == 3 || marker == 29 || marker == 38) return nullptr;  // an element: interpreted
                    }
                    a.how = Argument::ByReference;
                    a.ref = RefSlot{k, index};
                }
            } else {
                uint32_t end = 0;
                ExpressionCompiler nested(rt_, cache_);
                a.value = nested.compile(pos_, true, end);
                if (a.value == nullptr) return nullptr;
                if (a.value->text) site.numbersOnly = false;
                markParameterStep(a);
                pos_ = end;
            }
            site.args.push_back(a);
        }
        site.continuation = pos_;
        site.oneNumber = site.numbersOnly && n == 1;
        return &site;
    }

private:
    // An argument read directly that is a long parameter plus or minus a whole constant.
    static void markParameterStep(Argument& a) {
        if (a.value->text || a.value->guarded) return;
        const NumNode& r = *a.value->number;
        if ((r.token != tkAdd && r.token != tkSubtract) || r.a.leaf != Leaf::ParamLong || r.b.leaf != Leaf::Whole ||
            r.eval != binaryFunction(r.token, r.a.leaf, r.b.leaf))
            return;
        a.parameterStep = true;
        a.fromSlot = r.a.slot;
        a.step = r.token == tkAdd ? r.b.constant : -r.b.constant;
    }

    bool numberOperator(uint8_t t, uint32_t number, CacheVector<Item>& nums) {
        if (nums.size() < 2) return false;  // the evaluator's lone-operand rules: left to it
        Item& left = nums[nums.size() - 2];
        const Item& right = nums.back();
        if (left.last + 1 != right.first || right.last + 1 != number) return false;
        if (t == tkModulo && left.number.leaf == Leaf::GlobalLong && right.number.leaf == Leaf::Whole) {
            // A long global's remainder by a whole constant: an operand the operator above
            // reads in place.
            left.number.leaf = Leaf::LongModWhole;
            left.number.whole = right.number.whole;
            exactRange(left);
            left.last = number;
            nums.pop_back();
            return true;
        }
        const NumFn fn = binaryFunction(t, left.number.leaf, right.number.leaf);
        if (fn == nullptr) return false;
        NumNode& n = cache_.newNumber();
        n.eval = fn;
        n.token = t;
        n.a = left.number;
        n.b = right.number;
        if (isComparison(t)) rootIsComparison_ = &n;
        exactNode(n, t, left, right);
        left.number = nodeOperand(n);
        left.last = number;
        nums.pop_back();
        return true;
    }

    // Gives node n (operator t on left and right) its integer form when its values are
    // whole numbers of a known range; the range goes to `left`, which becomes the node.
    static void exactNode(NumNode& n, uint8_t t, Item& left, const Item& right) {
        int64_t lo = 0, hi = 0;
        if (t == tkModulo) {  // the remainder of two 32-bit integers, smaller than the divisor
            const int64_t m = right.number.leaf == Leaf::Whole ? std::abs(static_cast<int64_t>(right.number.whole)) - 1
                                                               : int64_t{INT32_MAX};
            lo = -m;
            hi = m;
        } else if (left.exact && right.exact && (t == tkAdd || t == tkSubtract || t == tkMultiply)) {
            __int128 c[4];
            int k = 1;
            if (t == tkAdd) {
                c[0] = static_cast<__int128>(left.lo) + right.lo;
                c[1] = static_cast<__int128>(left.hi) + right.hi;
                k = 2;
            } else if (t == tkSubtract) {
                c[0] = static_cast<__int128>(left.lo) - right.hi;
                c[1] = static_cast<__int128>(left.hi) - right.lo;
                k = 2;
            } else {
                c[0] = static_cast<__int128>(left.lo) * right.lo;
                c[1] = static_cast<__int128>(left.lo) * right.hi;
                c[2] = static_cast<__int128>(left.hi) * right.lo;
                c[3] = static_cast<__int128>(left.hi) * right.hi;
                k = 4;
            }
            __int128 mn = c[0], mx = c[0];
            for (int i = 1; i < k; ++i) {
                if (c[i] < mn) mn = c[i];
                if (c[i] > mx) mx = c[i];
            }
            if (mn < -static_cast<__int128>(kExactLimit) || mx > kExactLimit) {
                left.exact = false;
                return;
            }
            lo = static_cast<int64_t>(mn);
            hi = static_cast<int64_t>(mx);
        } else {
            left.exact = false;
            return;
        }
        n.exact = integerFunction(t, left.number.leaf, right.number.leaf);
        left.exact = n.exact != nullptr;
        left.lo = lo;
        left.hi = hi;
    }

    // Operators with the text flag: a join, or a comparison that leaves a number.
    bool textOperator(uint8_t t, uint32_t number, CacheVector<Item>& strs, CacheVector<Item>& nums, bool& flagText) {
        if (strs.size() < 2) return false;
        Item& left = strs[strs.size() - 2];
        const Item& right = strs.back();
        if (left.last + 1 != right.first || right.last + 1 != number) return false;
        if (t == tkAdd) {
            TextNode& n = cache_.newText();
            setText(n, kNodes.textJoin);
            n.a = left.text;
            n.b = right.text;
            left.text = &n;
            left.last = number;
            strs.pop_back();
            return true;
        }
        if (!isComparison(t) || nums.size() >= kStackEntries) return false;
        NumNode& n = cache_.newNumber();
        n.eval = kNodes.textCompare;
        n.token = t;
        n.ta = left.text;
        n.tb = right.text;
        Item result;
        result.number = nodeOperand(n);
        result.first = left.first;
        result.last = number;
        strs.pop_back();
        strs.pop_back();
        nums.push_back(result);
        flagText = false;
        return true;
    }

    Runtime& rt_;
    CodeCache& cache_;
    const NumNode* rootIsComparison_ = nullptr;  // the last numeric comparison built
    bool callFree_ = true;
    bool hasCall_ = false;
};

}  // namespace

const Expression* compileExpression(Runtime& rt, CodeCache& cache, uint32_t pos, bool directReading, uint32_t& end) {
    ExpressionCompiler c(rt, cache);
    return c.compile(pos, directReading, end);
}

const ElementSite* compileElement(Runtime& rt, CodeCache& cache, uint8_t type, int16_t array, uint32_t& pos) {
    ExpressionCompiler c(rt, cache);
    c.setPosition(pos);
    const ElementSite* site = c.elementSite(type, array);
    if (site != nullptr) pos = c.position();
    return site;
}

const CallSite* compileCallSite(Runtime& rt, CodeCache& cache, uint32_t& pos) {
    ExpressionCompiler c(rt, cache);
    c.setPosition(pos);
    const CallSite* site = c.callSite();
    if (site != nullptr) pos = c.position();
    return site;
}

}  // namespace ferry::compiled
