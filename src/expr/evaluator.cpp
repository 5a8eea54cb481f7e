#include "expr/evaluator.h"

#include <cmath>
#include <cstring>
#include <string>

#include "expr/arrays.h"
#include "expr/builtin_table.h"
#include "expr/power.h"
#include "expr/record_tokens.h"
#include "expr/store_access.h"
#include "host/format_message.h"
#include "host/nesting_guard.h"
#include "host/runtime.h"
#include "objects/member_dispatch.h"
#include "interp/calls.h"
#include "interp/codes.h"

namespace ferry {
namespace {

// --- operand tokens ---

void pushLiteral(Runtime& rt, EvalFrame& f) {
    CodeStream& c = rt.code;
    switch (c.u8()) {
    case vtString: {
        const int16_t len = c.i16();
        std::string& s = f.pushTextSlot();
        s.resize(len > 0 ? static_cast<size_t>(len) : 0);
        s.resize(c.read(s.data(), static_cast<uint32_t>(s.size())));
        break;
    }
    case vtByte: f.pushNumber(c.u8()); break;
    case vtShort: f.pushNumber(c.i16()); break;
    case vtLong:
    case vtDword: f.pushNumber(c.i32()); break;
    case vtWord: f.pushNumber(c.u16()); break;
    case vtSingle: f.pushNumber(c.f32()); break;
    case vtDouble: f.pushNumber(c.f64()); break;
    default: break;  // an unknown sub-type has no payload
    }
}

void pushGlobal(Runtime& rt, EvalFrame& f) {
    const uint8_t t = rt.code.u8();
    const int index = rt.code.i16();
    Store& s = rt.store;
    switch (t) {
    case vtString: f.pushText(listEntry(s.strings, index)); break;
    case vtByte: case vtShort: case vtLong: case vtWord: case vtDword: case vtSingle: case vtDouble:
        f.pushNumber(loadPoolScalar(s.scalars[t], index, t));
        break;
    case vtFixString: {
        const TFixString& fs = listEntry(s.fixed, index);
        std::string& out = f.pushTextSlot();
        out.clear();
        appendFixedValue(out, fs);
        break;
    }
    case vtVariant: pushVariant(rt, f, listEntry(s.variants, index)); break;
    default: break;
    }
}

void pushLocal(Runtime& rt, EvalFrame& f) {
    const uint8_t t = rt.code.u8();
    const int index = rt.code.i16();
    if (t > vtFixString) return;
    LocalRecord& r = localRecord(rt);
    switch (t) {
    case vtString: f.pushText(listEntry(r.strings, index)); break;
    case vtFixString: {
        std::string& out = f.pushTextSlot();
        out.clear();
        appendFixedValue(out, listEntry(r.fixed, index));
        break;
    }
    default: f.pushNumber(loadPoolScalar(r.pools[t], index, t)); break;
    }
}

// Pushes element `pos` of an array of type t.
void pushElement(Runtime& rt, EvalFrame& f, uint8_t t, int32_t pos) {
    Store& s = rt.store;
    switch (t) {
    case vtString: f.pushText(stringArrayEntry(s, pos)); break;
    case vtFixString: {
        std::string& out = f.pushTextSlot();
        out.clear();
        appendFixedValue(out, listEntry(s.fixedArray, pos));
        break;
    }
    case vtVariant: pushVariant(rt, f, listEntry(s.variants, pos)); break;
    default: f.pushNumber(loadNumber(arrayPoolAt(s.arrayPools[t], pos, t), t)); break;
    }
}

void pushArrayElement(Runtime& rt, EvalFrame& f) {
    const uint8_t t = rt.code.u8();
    const int n = rt.code.i16();
    if (t > vtVariant) {
        skipSubscripts(rt);
        return;
    }
    const int32_t pos = elementPosition(rt, arrayDescriptor(rt, t, n), t);
    pushElement(rt, f, t, pos);
}

inline int16_t readI16(const uint8_t* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline int32_t readI32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline double readF64(const uint8_t* p) {
    double v;
    std::memcpy(&v, p, 8);
    return v;
}

// A numeric parameter of the running routine (kinds 1 to 7), converted as its kind says.
[[gnu::always_inline]] inline double numericParameter(Runtime& rt, uint8_t kind, int slot) {
    const double v = numSlot(rt, slot);
    switch (kind) {
    case 1: return static_cast<uint8_t>(round32(v));
    case 2: return static_cast<int16_t>(round32(v));
    case 4: return static_cast<uint16_t>(round32(v));
    case 3: case 5: return round32(v);
    default: return v;
    }
}

void pushParameter(Runtime& rt, EvalFrame& f) {
    const uint8_t k = rt.code.u8();
    const int slot = slotIndex(rt.calls.level - 1, rt.code.u8());
    switch (k) {
    case 0: f.pushText(strSlot(rt, slot)); break;
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: f.pushNumber(numericParameter(rt, k, slot)); break;
    case 9: pushVariant(rt, f, listEntry(rt.store.variants, refSlotIndex(rt, slot))); break;
    case 13: case 14: case 15: case 16: case 17: case 18: case 19: case 20: case 22: {
        const uint8_t t = static_cast<uint8_t>(k - 13);
        const int32_t pos = elementPosition(rt, arrayDescriptor(rt, t, refSlotIndex(rt, slot)), t);
        pushElement(rt, f, t, pos);
        break;
    }
    case 29: pushRecordParameterField(rt, f, refSlotIndex(rt, slot)); break;
    default: evalObjectParameter(rt, f, k, slot); break;  // an object (codes below 30 do nothing)
    }
}

// --- operators ---

// The binary rule on the number stack: the count drops by one, and with two operands the
// left entry takes the result. Returns false when there is nothing to combine.
inline bool numberOperands(EvalFrame& f, double& a, double& b) {
    if (f.nc == 0) return false;  // nothing to pop (the count never goes below 0)
    if (--f.nc == 0) return false;
    a = f.num[f.nc - 1];
    b = f.num[f.nc];
    return true;
}

inline void noNaN(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) [[unlikely]]
        raise(msg::kInvalidFloatOp);  // comparing with a NaN is an invalid operation
}

// The result of tkAdd, tkSubtract or tkMultiply on two numbers, checked as the processor
// would report it.
[[gnu::always_inline]] inline double arithmetic(uint8_t token, double a, double b) {
    const double r = token == tkAdd ? a + b : token == tkSubtract ? a - b : a * b;
    return checkedOp(r, a, b);
}

// The result of a comparison token on two numbers (neither a NaN): -1 true, 0 false.
[[gnu::always_inline]] inline double compareResult(uint8_t token, double a, double b) {
    bool r;
    switch (token) {
    case tkEqual: r = a == b; break;
    case tkNotEqual: r = a != b; break;
    case tkGreater: r = a > b; break;
    case tkLess: r = a < b; break;
    case tkGreaterEqual: r = a >= b; break;
    default: r = a <= b; break;
    }
    return r ? -1.0 : 0.0;
}

void compareNumbers(EvalFrame& f, uint8_t token) {
    double a, b;
    if (!numberOperands(f, a, b)) return;
    noNaN(a, b);
    f.num[f.nc - 1] = compareResult(token, a, b);
}

// Strings compare byte by byte as unsigned values; on a common prefix the shorter is less.
void compareStrings(EvalFrame& f, uint8_t token) {
    f.flag = kindNumber;
    if (f.sc == 0) return;
    if (--f.sc == 0) return;
    const int c = f.str[f.sc - 1].compare(f.str[f.sc]);  // char_traits<char> compares as unsigned
    bool r = false;
    switch (token) {
    case tkEqual: r = c == 0; break;
    case tkNotEqual: r = c != 0; break;
    case tkGreater: r = c > 0; break;
    case tkLess: r = c < 0; break;
    case tkGreaterEqual: r = c >= 0; break;
    case tkLessEqual: r = c <= 0; break;
    }
    --f.sc;
    f.pushNumber(r ? -1.0 : 0.0);
}

// Removes every occurrence of `what`, searching again from the start after each removal.
void removeAll(std::string& s, const std::string& what) {
    if (what.empty()) return;
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what)) s.erase(p, what.size());
}

int32_t modInverse(int32_t a, int32_t m) {
    if (m <= 0) return m - 1;
    for (int64_t k = m - 1; k >= 0; --k) {
        const int32_t product = static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(k));
        if (product % m == 1) return static_cast<int32_t>(k);
    }
    return -1;
}

void integerOperator(EvalFrame& f, uint8_t token) {
    double a, b;
    if (!numberOperands(f, a, b)) return;
    double r = 0;
    if (token == tkIntDivide) {
        const int64_t x = trunc32(a + 0.5), y = trunc32(b + 0.5);
        if (y == 0) raise(msg::kDivByZero);
        r = static_cast<double>(x / y);
    } else {
        const int32_t x = round32(a), y = round32(b);
        switch (token) {
        case tkAnd: r = x & y; break;
        case tkOr: r = x | y; break;
        case tkXor: r = x ^ y; break;
        case tkModulo:
            if (y == 0) raise(msg::kDivByZero);
            r = y == -1 ? 0 : x % y;
            break;
        case tkShiftLeft: r = static_cast<int32_t>(static_cast<uint32_t>(x) << (y & 31)); break;
        case tkShiftRight: r = static_cast<uint32_t>(x) >> (y & 31); break;
        case tkModInverse: r = modInverse(x, y); break;
        }
    }
    f.num[f.nc - 1] = r;
}

void divide(EvalFrame& f) {
    double a, b;
    if (!numberOperands(f, a, b)) return;
    if (b == 0 && !std::isnan(a)) raise(a == 0 ? msg::kInvalidFloatOp : msg::kFloatDivByZero);
    f.num[f.nc - 1] = checkedOp(a / b, a, b);
}

void charAt(EvalFrame& f) {
    if (f.nc < 1 || f.sc < 1) return;
    const int32_t i = trunc32(f.num[--f.nc]);
    std::string& s = f.str[f.sc - 1];
    if (i >= 1 && static_cast<size_t>(i) <= s.size()) {
        const char ch = s[static_cast<size_t>(i) - 1];
        s.assign(1, ch);
    } else {
        s.clear();  // a position outside the text gives no character
    }
    f.flag = kindText;
}

// One token of the expression; `t` has been read. Kept out of line: the evaluator's own
// loop handles the common tokens and stays small.
[[gnu::noinline]] void executeToken(Runtime& rt, EvalFrame& f, uint8_t t) {
    double a, b;
    switch (t) {
    case tkVariable: pushGlobal(rt, f); break;
    case tkLiteral: pushLiteral(rt, f); break;
    case tkArrayElement: pushArrayElement(rt, f); break;
    case tkLocal: pushLocal(rt, f); break;
    case tkParameter: pushParameter(rt, f); break;
    case tkBuiltin: callBuiltin(rt, f); break;
    case tkRecordField:
    case tkRecordArrayField:
    case tkRecordSize:
    case tkRecordAddress:
    case tkRecordArrayAddress: evalRecordToken(rt, f, t); break;
    case tkMember: evalMemberToken(rt, f); break;
    case tkArrayMember: evalArrayMemberToken(rt, f); break;
    case tkExternalCall:
        raise(formatMessage(msg::kNotImplemented, std::string(codeInfo(CodeKind::Token, t).name).c_str()));

    case tkAdd:
        if (f.flag == kindNumber) {
            if (f.nc >= 2) {
                --f.nc;
                a = f.num[f.nc - 1], b = f.num[f.nc];
                f.num[f.nc - 1] = checkedOp(a + b, a, b);
            }
        } else if (f.sc > 0 && --f.sc > 0) {
            checkBlockBytes(static_cast<uint64_t>(f.str[f.sc - 1].size()) + f.str[f.sc].size());
            f.str[f.sc - 1] += f.str[f.sc];
        }
        break;
    case tkSubtract:
        if (f.flag == kindNumber) {
            if (f.nc == 1) {
                f.num[0] = -f.num[0];
                f.nc = 0;
            } else if (numberOperands(f, a, b)) {
                f.num[f.nc - 1] = checkedOp(a - b, a, b);
            }
        } else if (f.sc > 0 && --f.sc > 0) {
            removeAll(f.str[f.sc - 1], f.str[f.sc]);
        }
        break;
    case tkMultiply:
        if (f.flag == kindNumber && numberOperands(f, a, b)) f.num[f.nc - 1] = checkedOp(a * b, a, b);
        break;
    case tkDivide:
        if (f.flag == kindNumber) divide(f);
        break;
    case tkPower:
        if (f.flag == kindNumber && numberOperands(f, a, b)) f.num[f.nc - 1] = power(a, b);
        break;
    case tkAnd: case tkOr: case tkXor: case tkModulo: case tkShiftLeft: case tkShiftRight:
    case tkModInverse: case tkIntDivide:
        if (f.flag == kindNumber) integerOperator(f, t);
        break;
    case tkNot:
        if (f.flag == kindNumber && f.nc > 0) f.num[f.nc - 1] = ~round32(f.num[f.nc - 1]);
        break;
    case tkNegate:
        if (f.flag == kindNumber && f.nc > 0) f.num[f.nc - 1] = -f.num[f.nc - 1];
        break;
    case tkEqual: case tkNotEqual: case tkGreater: case tkLess: case tkGreaterEqual: case tkLessEqual:
        if (f.flag == kindNumber)
            compareNumbers(f, t);
        else
            compareStrings(f, t);
        break;
    case tkCharAt: charAt(f); break;
    default: break;  // a token byte without a meaning is skipped
    }
}

}  // namespace


namespace {

// One numeric operand — a literal long, dword or double, a numeric global, a numeric
// parameter — is token t followed by its bytes at p (`left` of them available). The number
// of those bytes, or 0 when the token is something else. Only the shape is read.
[[gnu::always_inline]] inline uint32_t simpleOperandLength(uint8_t t, const uint8_t* p, uint32_t left) {
    if (left < 2) return 0;
    switch (t) {
    case tkLiteral:
        if ((p[0] == vtLong || p[0] == vtDword) && left >= 5) return 5;
        if (p[0] == vtDouble && left >= 9) return 9;
        return 0;
    case tkVariable: return left >= 3 && p[0] >= vtByte && p[0] <= vtDouble ? 3 : 0;
    case tkParameter: return p[0] >= 1 && p[0] <= 7 ? 2 : 0;
    default: return 0;
    }
}

// The value of an operand whose shape simpleOperandLength accepted.
[[gnu::always_inline]] inline double simpleOperandValue(Runtime& rt, uint8_t t, const uint8_t* p) {
    switch (t) {
    case tkLiteral: return p[0] == vtDouble ? readF64(p + 1) : readI32(p + 1);
    case tkVariable: return loadPoolScalar(rt.store.scalars[p[0]], readI16(p + 1), p[0]);
    default: return numericParameter(rt, p[0], slotIndex(rt.calls.level - 1, p[1]));
    }
}

}  // namespace

bool tryEvalSimpleNumber(Runtime& rt, double& v) {
    CodeStream& c = rt.code;
    const uint32_t left = c.size() - c.pos;
    if (left < 3) return false;
    const uint8_t* p = c.data() + c.pos;
    // Shapes before values, so that a longer expression is turned away early.
    const uint32_t n1 = 1 + simpleOperandLength(p[0], p + 1, left - 1);
    if (n1 == 1 || n1 >= left) return false;
    const double a = simpleOperandValue(rt, p[0], p + 1);
    if (p[n1] == tkEnd) {  // one operand
        v = a;
        c.pos += n1 + 1;
        return true;
    }
    // Two operands and one arithmetic or comparison operator: i < n, n - 1, k * j.
    const uint32_t n2 = 1 + simpleOperandLength(p[n1], p + n1 + 1, left - n1 - 1);
    if (n2 == 1 || n1 + n2 + 1 >= left || p[n1 + n2 + 1] != tkEnd) return false;
    const uint8_t op = p[n1 + n2];
    if (op != tkAdd && op != tkSubtract && op != tkMultiply && !(op >= tkEqual && op <= tkLessEqual)) return false;
    const double b = simpleOperandValue(rt, p[n1], p + n1 + 1);
    switch (op) {
    case tkAdd: case tkSubtract: case tkMultiply: v = arithmetic(op, a, b); break;
    default:
        if (std::isnan(a) || std::isnan(b)) return false;  // the full evaluation raises the error
        v = compareResult(op, a, b);
        break;
    }
    c.pos += n1 + n2 + 2;
    return true;
}

double evalNumber(Runtime& rt) {
    double v;
    if (tryEvalSimpleNumber(rt, v)) return v;
    return resultNumber(evalExpression(rt));
}

EvalFrame& evalExpression(Runtime& rt) {
    NestingGuard guard(rt);
    if (static_cast<size_t>(rt.evalDepth) == rt.evalFrames.size())
        rt.evalFrames.push_back(std::make_unique<EvalFrame>());
    EvalFrame& f = *rt.evalFrames[static_cast<size_t>(rt.evalDepth)];
    struct DepthGuard {
        int& depth;
        ~DepthGuard() { --depth; }
    } depthGuard{++rt.evalDepth};

    f.reset();
    CodeStream& c = rt.code;
    const uint8_t* const code = c.data();
    const uint32_t size = c.size();
    // The position, the number count and the flag live in locals while tokens are read
    // here; they are written back before anything that uses the frame or the code stream
    // itself, and read again after.
    uint32_t pos = c.pos;
    int nc = 0;
    uint8_t flag = kindText;
    double* const num = f.num;
    auto push = [&](double v) __attribute__((always_inline)) {
        if (nc >= kStackEntries) [[unlikely]]
            raise(msg::kStackFull);
        num[nc++] = v;
        flag = kindNumber;
    };
    auto numericOperand = [&](uint8_t token) __attribute__((always_inline)) {
        const uint32_t n = simpleOperandLength(token, code + pos, size - pos);
        if (n == 0) return false;
        push(simpleOperandValue(rt, token, code + pos));
        pos += n;
        return true;
    };
    for (;;) {
        if (pos >= size) break;  // the end of the code ends the expression
        const uint8_t t = code[pos++];
        // A token that is the last byte of the stream is not carried out, as with opcodes.
        if (t == tkEnd || pos >= size) break;
        double a, b;
        switch (t) {
        // Numeric literals, globals and parameters, read as the direct reading reads them
        // (one case each, so that each reads its own kind without asking again).
        case tkLiteral:
            if (numericOperand(tkLiteral)) continue;
            break;
        case tkVariable:
            if (numericOperand(tkVariable)) continue;
            break;
        case tkParameter:
            if (numericOperand(tkParameter)) continue;
            break;
        case tkAdd:
        case tkSubtract:
        case tkMultiply:
            if (flag == kindNumber && nc >= 2) {
                --nc;
                num[nc - 1] = arithmetic(t, num[nc - 1], num[nc]);
                continue;
            }
            break;
        case tkDivide:
            if (flag == kindNumber && nc >= 2 && num[nc - 1] != 0) {
                --nc;
                a = num[nc - 1], b = num[nc];
                num[nc - 1] = checkedOp(a / b, a, b);
                continue;
            }
            break;
        case tkModulo:
            if (flag == kindNumber && nc >= 2) {
                const int32_t y = round32(num[nc - 1]);
                if (y != 0 && y != -1) {
                    --nc;
                    num[nc - 1] = round32(num[nc - 1]) % y;
                    continue;
                }
            }
            break;
        case tkEqual: case tkNotEqual: case tkGreater: case tkLess: case tkGreaterEqual: case tkLessEqual:
            if (flag == kindNumber && nc >= 2) {
                a = num[nc - 2], b = num[nc - 1];
                if (std::isnan(a) || std::isnan(b)) break;
                --nc;
                num[nc - 1] = compareResult(t, a, b);
                continue;
            }
            break;
        case tkCall: case tkCallAt: case tkCallList: case tkCallListAt:
            // Calls read the code stream themselves: hand the position over and take it back.
            c.pos = pos;
            f.nc = nc;
            f.flag = flag;
            callFromExpression(rt, f, t);
            pos = c.pos;
            nc = f.nc;
            flag = f.flag;
            continue;
        default: break;
        }
        // Everything else, and the cases above outside their common form.
        c.pos = pos;
        f.nc = nc;
        f.flag = flag;
        executeToken(rt, f, t);
        pos = c.pos;
        nc = f.nc;
        flag = f.flag;
    }
    f.nc = nc;
    f.flag = flag;
    c.pos = pos;
    return f;
}

uint8_t evaluate(Runtime& rt, double& number, std::string& text) {
    EvalFrame& f = evalExpression(rt);
    number = resultNumber(f);
    if (f.flag == kindText)
        text = f.str[0];
    else
        text.clear();
    return f.flag;
}

void evalTextInto(Runtime& rt, std::string& out) {
    EvalFrame& f = evalExpression(rt);
    if (f.flag == kindText)
        out.swap(f.str[0]);
    else
        out.clear();
}


}  // namespace ferry
