// The string built-ins: cutting, searching, case, digits and the conversions between text
// and numbers. Each handler sets its result kind, evaluates its arguments in code order and
// pushes one value.
#include <algorithm>
#include <cmath>
#include <string>

#include "expr/arrays.h"
#include "expr/builtin_args.h"
#include "expr/builtin_table.h"
#include "expr/digit_text.h"
#include "expr/evaluator.h"
#include "expr/float_text.h"
#include "expr/machine_memory.h"
#include "expr/number_reader.h"
#include "expr/text_primitives.h"
#include "host/format_message.h"
#include "host/messages.h"
#include "host/runtime.h"
#include "interp/codes.h"

namespace ferry {
namespace {
namespace fn {  // the handlers, named as the functions they carry out

void bfValue(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    const std::string s = evalText(rt);
    f.pushNumber(lenientNumber(s, rt.decimalSeparator));
}

void bfNumberText(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    const double v = evalNumber(rt);
    std::string& out = f.pushTextSlot();
    out.clear();
    appendGeneralFloatText(out, v, 9, rt.decimalSeparator);
}

void bfLeft(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    const std::string s = evalText(rt);
    const int32_t n = evalRound(rt);
    f.pushText(copyText(s, 1, n));
}

void bfRight(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    const std::string s = evalText(rt);
    const int64_t c = evalRound(rt);
    int64_t i = static_cast<int64_t>(s.size()) - c + 1;
    if (i < 1) i = 0;
    f.pushText(copyText(s, i, c));
}

void bfMid(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    const std::string s = evalText(rt);
    const int32_t start = evalRound(rt);
    const int32_t count = evalRound(rt);
    f.pushText(copyText(s, start, count));
}

void bfChar(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    const char c = static_cast<char>(static_cast<uint8_t>(evalRound(rt)));
    f.pushTextSlot().assign(1, c);
}

// The first byte of a text; an empty text has none and gives 0.
uint8_t firstByte(const std::string& s) { return s.empty() ? 0 : static_cast<uint8_t>(s[0]); }

void bfCharCode(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    f.pushNumber(firstByte(evalText(rt)));
}

void bfLength(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    f.pushNumber(static_cast<double>(evalText(rt).size()));
}

void bfUpper(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    std::string s = evalText(rt);
    upperAscii(s);
    f.pushTextSlot().swap(s);
}

void bfLower(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    std::string s = evalText(rt);
    lowerAscii(s);
    f.pushTextSlot().swap(s);
}

void bfTrimLeft(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    f.pushText(trimLeftSpaces(evalText(rt)));
}

void bfTrimRight(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    f.pushText(trimRightSpaces(evalText(rt)));
}

// Functions 19 and 103 read three arguments and choose their form by the third one's kind:
// a number gives the two-argument form (search the first text for the second), a text the
// start form (start position, text to search, text to find).
void search(Runtime& rt, EvalFrame& f, bool last) {
    f.flag = kindNumber;
    const AnyValue first = evalAny(rt);
    const std::string second = evalText(rt);
    const AnyValue third = evalAny(rt);
    if (third.kind == kindNumber) {
        const std::string& t = first.text;  // empty for a numeric argument
        f.pushNumber(static_cast<double>(last ? findLastText(second, t) : findText(second, t)));
        return;
    }
    double start = first.kind == kindNumber ? first.number : 0.0;
    if (start == 0) start = 1;
    const int32_t from = round32(start);
    if (last) {
        f.pushNumber(static_cast<double>(findLastText(third.text, copyText(second, 1, from))));
        return;
    }
    const int64_t p = findText(third.text, copyText(second, from, static_cast<int64_t>(second.size())));
    // The start is added as given: a start with a fraction gives a result with one.
    f.pushNumber(p ? static_cast<double>(p) + start - 1 : 0.0);
}

void bfFind(Runtime& rt, EvalFrame& f) { search(rt, f, false); }
void bfFindLast(Runtime& rt, EvalFrame& f) { search(rt, f, true); }

// A count of repeated bytes: rounded to 64 bits and cut to the low 32; none when not above 0.
// Texts stop at 1 GiB, as the variable pools do: a 32-bit program could never hold more.
size_t repeatCount(double n) {
    const int32_t c = roundLow32(n);
    if (c > 0) checkBlockBytes(static_cast<uint64_t>(c));
    return c > 0 ? static_cast<size_t>(c) : 0;
}

void bfRepeat(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    const size_t n = repeatCount(evalNumber(rt));
    const AnyValue v = evalAny(rt);
    const char c = static_cast<char>(v.kind == kindText ? firstByte(v.text) : static_cast<uint8_t>(round32(v.number)));
    f.pushTextSlot().assign(n, c);
}

void bfSpaces(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    f.pushTextSlot().assign(repeatCount(evalNumber(rt)), ' ');
}

void bfHex(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    f.pushText(hexDigits(static_cast<uint32_t>(roundLow32(evalNumber(rt)))));
}

void bfBinary(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    f.pushText(binaryDigits(static_cast<uint32_t>(roundLow32(evalNumber(rt)))));
}

void bfDelete(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    std::string s = evalText(rt);
    const int32_t start = evalRound(rt);
    const int32_t count = evalRound(rt);
    deleteText(s, start, count);
    f.pushTextSlot().swap(s);
}

void bfInsert(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    const std::string u = evalText(rt);
    std::string t = evalText(rt);
    insertText(u, t, evalRound(rt));
    f.pushTextSlot().swap(t);
}

void bfOverwrite(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    std::string t = evalText(rt);
    const std::string u = evalText(rt);
    const int32_t at = evalRound(rt);
    deleteText(t, at, static_cast<int64_t>(u.size()));
    insertText(u, t, at);
    f.pushTextSlot().swap(t);
}

void bfConvertBase(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    const std::string s = evalText(rt);
    const int from = normalizedBase(evalRound(rt));
    const int to = normalizedBase(evalRound(rt));
    f.pushText(convertBase(s, from, to));
}

// Zero-terminated bytes at a program-given address; a bad address is a run-time error.
void bfTextAt(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    const uintptr_t address = machineAddress(evalRound(rt));
    f.pushTextSlot() = textAt(address);
}

void bfField(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    const std::string t = evalText(rt);
    const std::string u = evalText(rt);
    f.pushText(fieldOf(t, u, evalRound(rt)));
}

void bfCount(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    const std::string t = evalText(rt);
    const std::string u = evalText(rt);
    f.pushNumber(static_cast<double>(countOccurrences(t, u)));
}

void bfReplaceAll(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    const std::string t = evalText(rt);
    const std::string u = evalText(rt);
    const std::string v = evalText(rt);
    std::string r = replaceAllText(t, u, v);
    f.pushTextSlot().swap(r);
}

void bfReverse(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    std::string s = evalText(rt);
    std::reverse(s.begin(), s.end());
    f.pushTextSlot().swap(s);
}

}  // namespace fn
}  // namespace

void registerStringBuiltins(BuiltinTable& t) {
    t[bfValue] = fn::bfValue;
    t[bfNumberText] = fn::bfNumberText;
    t[bfLeft] = fn::bfLeft;
    t[bfRight] = fn::bfRight;
    t[bfMid] = fn::bfMid;
    t[bfChar] = fn::bfChar;
    t[bfCharCode] = fn::bfCharCode;
    t[bfLength] = fn::bfLength;
    t[bfUpper] = fn::bfUpper;
    t[bfLower] = fn::bfLower;
    t[bfTrimLeft] = fn::bfTrimLeft;
    t[bfTrimRight] = fn::bfTrimRight;
    t[bfFind] = fn::bfFind;
    t[bfRepeat] = fn::bfRepeat;
    t[bfSpaces] = fn::bfSpaces;
    t[bfHex] = fn::bfHex;
    t[bfDelete] = fn::bfDelete;
    t[bfInsert] = fn::bfInsert;
    t[bfOverwrite] = fn::bfOverwrite;
    t[bfBinary] = fn::bfBinary;
    t[bfConvertBase] = fn::bfConvertBase;
    t[bfTextAt] = fn::bfTextAt;
    t[bfField] = fn::bfField;
    t[bfCount] = fn::bfCount;
    t[bfReplaceAll] = fn::bfReplaceAll;
    t[bfReverse] = fn::bfReverse;
    t[bfFindLast] = fn::bfFindLast;
}

}  // namespace ferry
