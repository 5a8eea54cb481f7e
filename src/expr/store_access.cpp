/*
 * Implements the store accesses too large to inline: pool writes that lengthen a pool,
 * fixed-string padding and cutting, variant conversion on assignment and on push, checked
 * string-array and descriptor lookups, and array element positions. elementPosition and
 * skipSubscripts consume a subscript list from the code stream, so they must be called with the
 * stream at its count byte. Each evaluates at least one expression. Failures raise run-time errors
 * instead of returning codes.
 */
#include "expr/store_access.h"

#include <algorithm>

#include "expr/arrays.h"
#include "expr/evaluator.h"
#include "expr/float_text.h"
#include "expr/number_reader.h"
#include "host/format_message.h"
#include "host/runtime.h"

namespace ferry {

namespace {
// String arrays grow when an element past their end is read or written; beyond this many
// entries the subscript is taken as a fault of the program rather than a request for memory.
constexpr size_t kMaxStringArray = size_t{1} << 24;
}  // namespace

float toSingle(double v) {
    const float f = static_cast<float>(v);
    // Raises only when rounding turned a finite double into infinity; an infinite or NaN input
    // passes through unchanged.
    if (std::isinf(f) && std::isfinite(v)) raise(msg::kFloatOverflow);
    return f;
}

void storePoolScalarGrowing(Bytes& pool, int index, uint8_t t, double v) {
    const size_t w = kTypeWidth[t];
    // Checked before the multiplication so a negative index never becomes a huge size_t. New bytes
    // are zero, matching the 0 that loadPoolScalar gives for unwritten slots; index 3 of a 4-byte
    // type grows the pool to 16 bytes.
    if (index < 0) raise(formatMessage(msg::kBadIndex, "Variable", index));
    const size_t pos = static_cast<size_t>(index) * w;
    if (pos + w > pool.size()) pool.resize(pos + w, 0);
    storeNumber(pool.data() + pos, t, v);
}

void appendFixedValue(std::string& out, const TFixString& f) {
    out += f.text;
    // Pads but never cuts: text "ab" with length 5 gives "ab   ", and a length of 0 or less
    // appends the text alone.
    if (f.length > 0 && f.text.size() < static_cast<size_t>(f.length))
        out.append(static_cast<size_t>(f.length) - f.text.size(), ' ');
}

void assignFixed(TFixString& f, const std::string& text) {
    // A length of 0 or less keeps nothing, so the text becomes empty.
    const size_t keep = f.length > 0 ? static_cast<size_t>(f.length) : 0;
    f.text.assign(text, 0, keep);
}

void assignVariant(VariantCell& cell, uint8_t kind, double number, const std::string& text) {
    if (kind == kindText) {
        cell.kind = vkText;
        // The cell holds a zero-terminated copy: the text ends at its first zero byte.
        cell.text.assign(text.c_str());
    } else if (number == std::trunc(number)) {
        cell.kind = vkInteger;
        cell.value = trunc32(number);
    } else {
        cell.kind = vkExtended;
        cell.extended = number;
    }
}

void pushVariant(Runtime& rt, EvalFrame& f, const VariantCell& cell) {
    if (cell.kind == vkText) {
        if (f.flag == kindText)
            f.pushText(cell.text);
        else
            f.pushNumber(lenientNumber(cell.text, rt.decimalSeparator));
        return;
    }
    const double v = cell.kind == vkExtended ? static_cast<double>(cell.extended) : cell.value;
    // Numbers turn into text only when the frame wants text and sc is positive. Integers use
    // std::to_string, while extended values use 15 significant digits and the runtime's decimal
    // separator.
    if (f.flag == kindText && f.sc > 0) {
        std::string& s = f.pushTextSlot();
        s.clear();
        if (cell.kind == vkExtended)
            appendGeneralFloatText(s, v, 15, rt.decimalSeparator);
        else
            s += std::to_string(cell.value);
    } else {
        f.pushNumber(v);
    }
}

void raiseListIndex(int index) { raise(formatMessage(msg::kListIndex, index)); }

std::string& stringArrayEntry(Store& s, int index) {
    // The limit is the smaller of 2^24 and maxListEntries(). Index 5 on an empty array appends six
    // empty strings, and a later growth can invalidate the returned reference.
    if (index < 0 || static_cast<size_t>(index) >= std::min(kMaxStringArray, maxListEntries()))
        raise(formatMessage(msg::kBadIndex, "String array element", index));
    if (static_cast<size_t>(index) >= s.stringArray.size())
        s.stringArray.resize(static_cast<size_t>(index) + 1);
    return s.stringArray[static_cast<size_t>(index)];
}

ArrayDescriptor& arrayDescriptor(Runtime& rt, uint8_t t, int n) {
    // Types up to vtFixString use the fixed descriptor tables. A variant array slot stays null
    // until it is declared.
    if (t <= vtFixString) {
        if (n < 0 || n >= kArrayDescriptors) raise(formatMessage(msg::kBadDescriptor, "Array", n));
        return rt.store.descriptor(t, static_cast<size_t>(n));
    }
    if (n < 0 || n >= kVariantArrays) raise(formatMessage(msg::kBadDescriptor, "Variant array", n));
    auto& d = rt.store.variantArrays[static_cast<size_t>(n)];
    if (!d) raise(formatMessage("Variant array %d is not declared", n));
    return *d;
}

int32_t elementPosition(Runtime& rt, const ArrayDescriptor& descriptor, uint8_t t) {
    // A copy: a subscript may call a routine that declares the array again.
    const ArrayDescriptor d = descriptor;
    // All arithmetic is 32-bit and wraps, as the compiled code expects.
    const int count = rt.code.u8();
    // Trace: subscripts 2 and 3, offsets 0, span[1] 10 give acc 20 and element 23; with width 4
    // and base 0 the result is 92. Dimensions past the fifth take offset 0 and span 1.
    uint32_t acc = 0;
    int k = 0;
    for (; k < count - 1; ++k) {
        const uint32_t x = static_cast<uint32_t>(trunc32(evalNumber(rt)));
        const uint32_t off = k < 5 ? static_cast<uint32_t>(d.offset[k]) : 0;
        const uint32_t span = k + 1 < 5 ? static_cast<uint32_t>(d.span[k + 1]) : 1;
        acc += (x + off) * span;
    }
    const uint32_t x = static_cast<uint32_t>(trunc32(evalNumber(rt)));
    const uint32_t off = k < 5 ? static_cast<uint32_t>(d.offset[k]) : 0;
    const uint32_t element = x + off + acc;
    // Non-numeric types use width 1, so their position is an entry index, not a byte offset.
    const uint32_t width = (t >= vtByte && t <= vtDouble) ? kTypeWidth[t] : 1;
    return static_cast<int32_t>(element * width + static_cast<uint32_t>(d.base));
}

void skipSubscripts(Runtime& rt) {
    const int count = rt.code.u8();
    // A count of 0 still evaluates one expression, as elementPosition does.
    for (int k = 0; k < (count < 1 ? 1 : count); ++k) evalNumber(rt);
}

uint8_t* arrayPoolAt(Bytes& pool, int32_t pos, uint8_t t) {
    const size_t w = kTypeWidth[t];
    if (pos < 0 || static_cast<size_t>(pos) + w > pool.size()) [[unlikely]]
        raise(formatMessage(msg::kBadIndex, "Array element at position", pos));
    return pool.data() + pos;
}

LocalRecord& localRecord(Runtime& rt) {
    const int level = rt.calls.level;
    if (level < 1 || static_cast<size_t>(level) > rt.store.locals.size()) [[unlikely]]
        raiseListIndex(level - 1);  // the main code has no local record
    return *rt.store.locals[static_cast<size_t>(level - 1)];
}

}  // namespace ferry
