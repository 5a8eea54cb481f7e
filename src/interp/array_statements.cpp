// Statements on whole arrays: redimensioning (with or without keeping the contents), sorting
// a range of elements in place, and filling an array from its first element on. Arrays never
// shrink in place: a redimensioned array gets fresh space at the end of its pool.
#include <algorithm>
#include <cstring>
#include <string>

#include "expr/array_sort.h"
#include "expr/arrays.h"
#include "expr/evaluator.h"
#include "expr/store_access.h"
#include "host/format_message.h"
#include "host/runtime.h"
#include "interp/assignment.h"
#include "interp/codes.h"
#include "interp/statement_table.h"
#include "objects/object_arrays.h"

namespace ferry {
namespace {

void setShape(ArrayDescriptor& d, int32_t base, const Bounds& b) {
    d.base = base;
    std::copy(b.offset, b.offset + 5, d.offset);
    std::copy(b.span, b.span + 5, d.span);
}

// The number of list entries from `base` to the end of a list of `count` (0 when the base
// lies outside the list).
size_t entriesFrom(int32_t base, size_t count) {
    return (base < 0 || static_cast<size_t>(base) > count) ? 0 : count - static_cast<size_t>(base);
}

// Types 1 to 7. Keeping copies the old bytes raw, through the scratch stream: elements past
// the old array's end take whatever followed it in the pool, and with other dimensions the
// elements land at other subscripts.
void redimNumbers(Runtime& rt, ArrayDescriptor& d, uint8_t t, const Bounds& b, int32_t n, bool keep) {
    Bytes& pool = rt.store.arrayPools[t];
    const size_t bytes = static_cast<size_t>(n) * kTypeWidth[t];
    if (keep) {
        const size_t kept = std::min(bytes, entriesFrom(d.base, pool.size()));
        rt.scratch.assign(pool.begin() + (kept ? d.base : 0), pool.begin() + (kept ? d.base : 0) + static_cast<ptrdiff_t>(kept));
    }
    const int32_t base = static_cast<int32_t>(pool.size());
    setShape(d, base, b);
    growPool(pool, bytes);
    if (keep && !rt.scratch.empty()) std::memcpy(pool.data() + base, rt.scratch.data(), rt.scratch.size());
}

// Type 0. Keeping appends copies of every string from the old base to the end of the list,
// then empty strings when that is fewer than the new count.
void redimStrings(Runtime& rt, ArrayDescriptor& d, const Bounds& b, int32_t n, bool keep) {
    auto& list = rt.store.stringArray;
    const size_t count = list.size();
    const size_t kept = keep ? entriesFrom(d.base, count) : 0;
    const size_t fresh = !keep ? static_cast<size_t>(n) : (kept < static_cast<size_t>(n) ? n - kept + 1 : 0);
    checkListGrowth(count, kept + fresh);
    list.reserve(count + kept + fresh);
    for (size_t i = 0; i < kept; ++i) list.push_back(list[static_cast<size_t>(d.base) + i]);
    list.resize(list.size() + fresh);
    setShape(d, static_cast<int32_t>(count), b);
}

// Type 8, with the new length L. Keeping appends every record from the old base to the end
// of the list again when its length is L, a blank one of length L otherwise, then blank
// records when that is fewer than the new count.
void redimFixed(Runtime& rt, ArrayDescriptor& d, const Bounds& b, int32_t n, bool keep, int32_t length) {
    auto& list = rt.store.fixedArray;
    const size_t count = list.size();
    const size_t kept = keep ? entriesFrom(d.base, count) : 0;
    const size_t fresh = !keep ? static_cast<size_t>(n) : (kept < static_cast<size_t>(n) ? n - kept + 1 : 0);
    checkListGrowth(count, kept + fresh);
    if (length > 0) checkBlockBytes(static_cast<uint64_t>(length) * (kept + fresh));
    const TFixString blank{blanks(length), length};
    list.reserve(count + kept + fresh);
    for (size_t i = 0; i < kept; ++i) {
        const TFixString& old = list[static_cast<size_t>(d.base) + i];
        list.push_back(old.length == length ? old : blank);
    }
    list.resize(list.size() + fresh, blank);
    setShape(d, static_cast<int32_t>(count), b);
}

// Type 9, always keeping: the old elements up to the new count are appended again, then new
// integer cells up to the new count.
void redimVariants(Runtime& rt, ArrayDescriptor& d, const Bounds& b, int32_t n) {
    auto& list = rt.store.variants;
    const size_t count = list.size();
    const int64_t total = std::max<int64_t>(d.span[0], 0);
    const size_t kept = static_cast<size_t>(std::min<int64_t>(n, total));
    const size_t fresh = total < n ? static_cast<size_t>(n - total) : 0;
    checkListGrowth(count, kept + fresh);
    list.reserve(count + kept + fresh);
    for (size_t i = 0; i < kept; ++i)
        list.push_back(listEntry(list, static_cast<int>(d.base + static_cast<int64_t>(i))));
    list.resize(list.size() + fresh);
    setShape(d, static_cast<int32_t>(count), b);
}

// stRedim: [bounds list] [keep marker] [type] [array], and the length for type 8. A keep
// marker of 11 discards the contents; variants are kept whatever it says.
void execRedim(Runtime& rt) {
    CodeStream& c = rt.code;
    const Bounds b = readBoundsList(rt);
    const bool keep = c.u8() != 11;
    const uint8_t t = c.u8();
    const int number = c.i16();
    if (t > vtVariant) {
        if (t >= 30 && t <= 115) redimObjectArray(rt, t, number, b);  // object arrays
        return;
    }
    const int32_t length = t == vtFixString ? evalTrunc(rt) : 0;
    ArrayDescriptor& d = arrayDescriptor(rt, t, number);
    const int32_t n = elementCount(b);
    switch (t) {
    case vtString: redimStrings(rt, d, b, n, keep); break;
    case vtFixString: redimFixed(rt, d, b, n, keep, length); break;
    case vtVariant: redimVariants(rt, d, b, n); break;
    default: redimNumbers(rt, d, t, b, n, keep); break;
    }
}

// An element reference of stSort: [type] [array] [subscripts]; returns the type and sets
// the element's position. Types without a sort read their subscripts only.
uint8_t readSortEnd(Runtime& rt, int32_t& pos) {
    const uint8_t t = rt.code.u8();
    const int number = rt.code.i16();
    if (t > vtFixString) {
        skipSubscripts(rt);
        pos = 0;
        return t;
    }
    pos = elementPosition(rt, arrayDescriptor(rt, t, number), t);
    return t;
}

[[noreturn]] void raiseSortRange(int32_t pos) {
    raise(formatMessage("Sort range ends outside its array (position %d)", pos));
}

// stSort: [first element] [last element] [direction]. The last element's type selects the
// pool and the comparison; the direction's low 8 bits are 0 for ascending order.
void execSort(Runtime& rt) {
    int32_t first = 0, last = 0;
    readSortEnd(rt, first);
    const uint8_t t = readSortEnd(rt, last);
    const bool descending = (evalTrunc(rt) & 0xFF) != 0;
    if (t > vtFixString || last < first) return;
    Store& s = rt.store;
    if (first < 0) raiseSortRange(first);
    const size_t count = static_cast<size_t>(int64_t{last} - first) / (t == vtString || t == vtFixString ? 1 : kTypeWidth[t]) + 1;
    switch (t) {
    case vtString:
        stringArrayEntry(s, last);  // the range reads its elements: a missing one appears, empty
        sortTexts(s.stringArray.data() + first, count, descending);
        break;
    case vtFixString:
        if (static_cast<size_t>(last) >= s.fixedArray.size()) raiseListIndex(last);
        sortFixed(s.fixedArray.data() + first, count, descending);
        break;
    default: {
        Bytes& pool = s.arrayPools[t];
        if (static_cast<size_t>(first) + count * kTypeWidth[t] > pool.size()) raiseSortRange(last);
        sortNumbers(pool.data() + first, count, t, descending);
        break;
    }
    }
}

// stFillArray: [type] [array] then [marker] [expression] items until a marker 11. Numbers are
// written one after another from the array's first element on, past its end if the list is
// longer; the i-th text replaces string element base + i. Other types read no items.
void execFillArray(Runtime& rt) {
    CodeStream& c = rt.code;
    const uint8_t t = c.u8();
    const int number = c.i16();
    if (t > vtDouble) return;
    const int32_t base = arrayDescriptor(rt, t, number).base;
    Store& s = rt.store;
    if (t == vtString) {
        for (int64_t i = base; c.u8() != 11 && !c.atEnd(); ++i) {
            EvalFrame& f = evalExpression(rt);
            if (i < 0 || static_cast<size_t>(i) >= s.stringArray.size()) raiseListIndex(static_cast<int>(i));
            takeText(f, s.stringArray[static_cast<size_t>(i)]);
        }
        return;
    }
    if (base < 0) raise(formatMessage(msg::kBadIndex, "Array element at position", base));
    const size_t w = kTypeWidth[t];
    Bytes& pool = s.arrayPools[t];
    for (size_t pos = static_cast<size_t>(base); c.u8() != 11 && !c.atEnd(); pos += w) {
        const double v = evalNumber(rt);
        // Past the array's end the values go into whatever follows; the pool grows at its end.
        if (pos + w > pool.size()) growPool(pool, pos + w - pool.size());
        storeNumber(pool.data() + pos, t, v);
    }
}

}  // namespace

void registerArrayStatements(StatementTable& t) {
    t[stRedim] = execRedim;
    t[stSort] = execSort;
    t[stFillArray] = execFillArray;
}

}  // namespace ferry
