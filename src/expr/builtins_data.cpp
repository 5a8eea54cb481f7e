// The built-ins of the program's own data: the data section, the embedded resources, the
// declared length of a fixed string, the kind of a variant, the function result, the next
// call's frame slots and the value lists of value-list calls.
#include "expr/builtin_args.h"
#include "expr/builtin_table.h"
#include "expr/float_text.h"
#include "expr/number_reader.h"
#include "expr/store_access.h"
#include "host/runtime.h"
#include "interp/calls.h"
#include "interp/codes.h"

namespace ferry {
namespace {

constexpr uint8_t kTextItem = 2;

// One item of the data section, delivered as both a text and a number: a text item's number
// is its strict reading (none when it is not a number), a numeric item's text its general
// float text with 15 digits. The data pointer moves past the item; the code position stays.
void readData(Runtime& rt, EvalFrame& f) {
    CodeStream& c = rt.code;
    const uint32_t remembered = c.pos;
    c.seek(rt.layout.dataPointer);
    std::string text;
    std::optional<double> number;
    uint8_t kind = kindText;
    if (c.u8() == kTextItem) {
        text.resize(c.u16());
        text.resize(c.read(text.data(), static_cast<uint32_t>(text.size())));
        number = strictNumber(text, rt.decimalSeparator);
    } else {
        double v = 0;
        kind = evaluate(rt, v, text);
        if (kind == kindText) {
            number = strictNumber(text, rt.decimalSeparator);
        } else {
            text = generalFloatText(v, 15, rt.decimalSeparator);
            number = v;
        }
    }
    rt.layout.dataPointer = c.pos;
    c.pos = remembered;
    f.pushTextSlot().swap(text);
    if (number) {
        f.hasNumberOutput = true;
        f.numberOutput = *number;
        if (f.nc >= kStackEntries) raise(msg::kStackFull);
        f.num[f.nc++] = *number;
    }
    f.flag = kind;
}

void resourcePosition(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    const int32_t k = evalRound(rt);
    const auto& table = rt.layout.resources;
    f.pushNumber(k >= 0 && static_cast<size_t>(k) < table.size() ? table[static_cast<size_t>(k)] : 0);
}

void resourceCount(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    f.pushNumber(static_cast<double>(rt.layout.resources.size()));
}

void fixedLength(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    const int index = rt.code.u16();
    f.pushNumber(listEntry(rt.store.fixed, index).length);
}

// 0 integer, 1 float, 2 text; a variant of any other kind gives no value.
void variantKind(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    CodeStream& c = rt.code;
    Store& s = rt.store;
    const VariantCell* cell = nullptr;
    switch (c.u8()) {
    case 1: cell = &listEntry(s.variants, c.u16()); break;
    case 3: {
        const int array = c.u16();
        cell = &listEntry(s.variants, elementPosition(rt, arrayDescriptor(rt, vtVariant, array), vtVariant));
        break;
    }
    case 12: {
        const uint8_t k = c.u8();
        const int slot = slotIndex(rt.calls.level - 1, c.u8());
        const uint16_t index = refSlotIndex(rt, slot);
        if (k == vtVariant)
            cell = &listEntry(s.variants, index);
        else
            cell = &listEntry(s.variants, elementPosition(rt, arrayDescriptor(rt, vtVariant, index), vtVariant));
        break;
    }
    default: return;
    }
    switch (cell->kind) {
    case vkInteger: f.pushNumber(0); break;
    case vkExtended: f.pushNumber(1); break;
    case vkText: f.pushNumber(2); break;
    default: break;
    }
}

void result(Runtime& rt, EvalFrame& f) {
    if (rt.code.u8() != 0) {
        f.flag = kindNumber;
        f.pushNumber(rt.calls.resultNumber);
    } else {
        f.flag = kindText;
        f.pushText(rt.calls.resultText);
    }
}

// The frame the next call fills: the one whose index is the current call level.
void frameNumber(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    const int32_t n = evalRound(rt);
    f.pushNumber(numSlot(rt, slotIndex(rt.calls.level, n)));
}

void frameText(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    const int32_t n = evalRound(rt);
    f.pushText(strSlot(rt, slotIndex(rt.calls.level, n)));
}

void numArgCount(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    f.pushNumber(rt.calls.numberCount);
}

void textArgCount(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    f.pushNumber(rt.calls.textCount);
}

// Entries are numbered from 1 and taken modulo 256 (257 reads entry 1).
void numArg(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    const int32_t n = evalRound(rt);
    f.pushNumber(rt.calls.valueNumbers[n & 0xFF]);
}

void textArg(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    const int32_t n = evalRound(rt);
    f.pushText(rt.calls.valueTexts[n & 0xFF]);
}

}  // namespace

void registerDataBuiltins(BuiltinTable& t) {
    t[bfReadData] = readData;
    t[bfResourcePosition] = resourcePosition;
    t[bfResourceCount] = resourceCount;
    t[bfFixedLength] = fixedLength;
    t[bfVariantKind] = variantKind;
    t[bfResult] = result;
    t[bfFrameNumber] = frameNumber;
    t[bfFrameText] = frameText;
    t[bfNumArgCount] = numArgCount;
    t[bfTextArgCount] = textArgCount;
    t[bfNumArg] = numArg;
    t[bfTextArg] = textArg;
}

}  // namespace ferry
