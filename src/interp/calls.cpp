#include "interp/calls.h"

#include <algorithm>
#include <string>

#include "expr/evaluator.h"
#include "expr/store_access.h"
#include "host/format_message.h"
#include "host/runtime.h"
#include "interp/assignment.h"
#include "interp/codes.h"
#include "interp/record_statements.h"
#include "interp/run.h"
#include "interp/statement_table.h"
#include "objects/member_dispatch.h"
#include "objects/object_arrays.h"

namespace ferry {

// --- frame slots ---

void growFrameStores(CallState& cs, int g) {
    if (static_cast<int64_t>(cs.numSlots.size()) - kSlotsPerFrame < int64_t{kSlotsPerFrame} * g) {
        cs.numSlots.resize(cs.numSlots.size() + kSlotGrowth, 0.0);
        cs.refSlots.resize(cs.refSlots.size() + kSlotGrowth);
    }
    if (static_cast<int64_t>(cs.strSlots.size()) - kSlotsPerFrame < int64_t{kSlotsPerFrame} * g)
        cs.strSlots.resize(cs.strSlots.size() + kSlotGrowth);
    // The frames that exist now, whole, in every store that growth keeps.
    const size_t slots = std::min(cs.numSlots.size(), cs.strSlots.size());
    cs.readyLevel = static_cast<int32_t>(slots / kSlotsPerFrame) - 1;
}

const std::string& strSlot(Runtime& rt, int index) { return listEntry(rt.calls.strSlots, index); }

uint16_t refSlotIndex(Runtime& rt, int index) {
    const auto& v = rt.calls.refSlots;
    return index >= 0 && static_cast<size_t>(index) < v.size() ? v[static_cast<size_t>(index)].index : 0;
}

namespace {

// The element of an array passed by reference with an element marker: the index named is
// the element's own number (a variant cell for variant arrays, an object of an object
// array). Records and types without addressable elements read nothing and give 0.
uint16_t elementIndex(Runtime& rt, uint8_t kind, int arrayNumber) {
    if (kind == vtVariant) {
        const int32_t pos = elementPosition(rt, arrayDescriptor(rt, vtVariant, arrayNumber), vtVariant);
        return static_cast<uint16_t>(pos);
    }
    return static_cast<uint16_t>(objectElementIndex(rt, kind, arrayNumber));
}

// One argument of a call into slot `slot` of frame g: by value (an expression) or by
// reference (a kind and an index, or the pass-through of one of the caller's own slots).
void readCallArgument(Runtime& rt, int g, int slot) {
    CodeStream& c = rt.code;
    CallState& cs = rt.calls;
    const int target = slotIndex(g, slot);
    const uint8_t k = c.u8();
    if (k > 12 || k == 9) {
        uint16_t index = c.u16();
        if (index == 0xFFFF) {
            index = refSlotIndex(rt, slotIndex(cs.level - 1, c.u8()));
        } else if (k >= 29 || k == 9) {
            const uint8_t marker = c.u8();
            if (marker == 3 || marker == 29 || marker == 38) index = elementIndex(rt, k, static_cast<int16_t>(index));
        }
        slotForWrite(cs.refSlots, target) = RefSlot{k, index};
        return;
    }
    double v;
    if (tryEvalSimpleNumber(rt, v)) {
        slotForWrite(cs.numSlots, target) = v;
        return;
    }
    EvalFrame& f = evalExpression(rt);
    if (f.flag == kindText)
        slotForWrite(cs.strSlots, target).swap(f.str[0]);
    else
        slotForWrite(cs.numSlots, target) = f.num[0];
}

void readCallArguments(Runtime& rt, int n) {
    if (n > kSlotsPerFrame) raise(formatMessage(msg::kTooManyArguments, n));
    const int g = rt.calls.level;
    for (int i = 0; i < n; ++i) readCallArgument(rt, g, i);
}

// The value items of the value-list calls: [marker] [expression] while the marker is not 11.
void readValueList(Runtime& rt) {
    CallState& cs = rt.calls;
    cs.numberCount = cs.textCount = 0;
    while (rt.code.u8() != 11 && !rt.code.atEnd()) {
        EvalFrame& f = evalExpression(rt);
        if (f.flag == kindText) {
            if (cs.textCount == 255) raise(formatMessage(msg::kTooManyValues, "texts"));
            cs.valueTexts[++cs.textCount].swap(f.str[0]);
        } else {
            if (cs.numberCount == 255) raise(formatMessage(msg::kTooManyValues, "numbers"));
            cs.valueNumbers[++cs.numberCount] = f.num[0];
        }
    }
}

void execCallAddress(Runtime& rt) { execCall(rt, true); }
void execCallValuesLiteral(Runtime& rt) { execCallValues(rt, false); }
void execCallValuesAddress(Runtime& rt) { execCallValues(rt, true); }

}  // namespace

// Pushes the continuation, enters the next call level, runs the routine at `address` and
// moves back to the continuation when it returns.
uint32_t enterRoutine(Runtime& rt, int32_t address, bool growStores) {
    CodeStream& c = rt.code;
    const uint32_t continuation = c.pos;
    rt.calls.returnStack.push_back(static_cast<int32_t>(continuation));
    ++rt.calls.level;
    if (growStores) keepFrame(rt.calls, rt.calls.level);
    c.seek(static_cast<int64_t>(address) + 4);
    return continuation;
}

void runRoutine(Runtime& rt, int32_t address, bool growStores) {
    const uint32_t continuation = enterRoutine(rt, address, growStores);
    run(rt);
    rt.code.seek(continuation);
}

void runRoutineAt(Runtime& rt, int32_t address) { runRoutine(rt, address, true); }

void applyNestedRunRule(Runtime& rt) {
    CodeStream& c = rt.code;
    if (!c.atEnd() && c.peek() == 33) {
        ++c.pos;
        run(rt);
    }
}

void execCall(Runtime& rt, bool addressIsExpression) {
    const int n = rt.code.u8();
    const int32_t address = addressIsExpression ? evalTrunc(rt) : rt.code.i32();
    readCallArguments(rt, n);
    runRoutine(rt, address, true);
    if (!addressIsExpression) applyNestedRunRule(rt);
}

void execCallValues(Runtime& rt, bool addressIsExpression) {
    rt.code.u8();  // ignored
    const int32_t address = addressIsExpression ? evalTrunc(rt) : rt.code.i32();
    readValueList(rt);
    runRoutine(rt, address, addressIsExpression);
}

void execReturnTo(Runtime& rt) {
    CallState& cs = rt.calls;
    if (cs.level <= 0) raise(msg::kReturnAtLevel0);
    --cs.level;
    // The continuation stored for this level, which is not always the top entry.
    if (static_cast<size_t>(cs.level) >= cs.returnStack.size()) raise(msg::kReturnAtLevel0);
    rt.code.seek(cs.returnStack[static_cast<size_t>(cs.level)]);
    cs.returnStack.pop_back();
}

void execSetResult(Runtime& rt) {
    CallState& cs = rt.calls;
    double v;
    if (tryEvalSimpleNumber(rt, v)) {
        cs.resultKind = kindNumber;
        cs.resultNumber = v;
        return;
    }
    EvalFrame& f = evalExpression(rt);
    cs.resultKind = f.flag;
    if (f.flag == kindText)
        cs.resultText.swap(f.str[0]);
    else
        cs.resultNumber = f.num[0];
}

void execAssignParam(Runtime& rt) {
    CodeStream& c = rt.code;
    CallState& cs = rt.calls;
    const uint8_t k = c.u8();
    const int slot = slotIndex(cs.level - 1, c.u8());
    switch (k) {
    case 0: {
        // The expression first: a call inside it may lengthen the slot stores.
        EvalFrame& f = evalExpression(rt);
        takeText(f, slotForWrite(cs.strSlots, slot));
        return;
    }
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: {
        const double v = evalNumber(rt);
        double stored = v;
        switch (k) {
        case 1: stored = static_cast<uint8_t>(trunc32(v)); break;
        case 2: stored = static_cast<int16_t>(trunc32(v)); break;
        case 3: case 5: stored = trunc32(v); break;
        case 4: stored = static_cast<uint16_t>(trunc32(v)); break;
        }
        if (slot >= 0) slotForWrite(cs.numSlots, slot) = stored;
        return;
    }
    case 9: {
        const uint16_t index = refSlotIndex(rt, slot);
        EvalFrame& f = evalExpression(rt);  // may declare variants, which moves the cells
        assignVariant(listEntry(rt.store.variants, index), f.flag, resultNumber(f), resultText(f));
        return;
    }
    case 13: case 14: case 15: case 16: case 17: case 18: case 19: case 20: case 21: case 22:
        assignArrayElement(rt, static_cast<uint8_t>(k - 13), refSlotIndex(rt, slot));
        return;
    case 29: assignRecordParameterField(rt, refSlotIndex(rt, slot)); return;
    default: execObjectParameter(rt, k, slot); return;  // codes below 30 do nothing there
    }
}

void callFromExpression(Runtime& rt, EvalFrame& f, uint8_t token) {
    CodeStream& c = rt.code;
    const uint8_t r = c.u8();
    if (r == 1 || r > 9) return;  // no such result kind: nothing more is read
    int32_t address;
    if (token == tkCall || token == tkCallAt) {
        const int n = c.u8();
        address = token == tkCall ? c.i32() : evalRound(rt);
        readCallArguments(rt, n);
    } else {
        c.u8();  // ignored
        address = token == tkCallList ? c.i32() : evalRound(rt);
        readValueList(rt);
    }

    CallState& cs = rt.calls;
    if (r == 0) {
        std::string kept = cs.resultText;
        runRoutine(rt, address, true);
        f.pushTextSlot().swap(cs.resultText);
        cs.resultText.swap(kept);
    } else if (r <= 8) {
        const double kept = cs.resultNumber;
        runRoutine(rt, address, true);
        f.pushNumber(cs.resultNumber);
        cs.resultNumber = kept;
    } else {
        runRoutine(rt, address, true);
        if (cs.resultKind == kindText)
            f.pushText(cs.resultText);
        else
            f.pushNumber(cs.resultNumber);
    }
    if (token == tkCall || token == tkCallAt) applyNestedRunRule(rt);
}

void registerCallStatements(StatementTable& t) {
    t[stCallAddress] = execCallAddress;
    t[stCallValues] = execCallValuesLiteral;
    t[stCallValuesAddress] = execCallValuesAddress;
}

}  // namespace ferry
