/*
 * Locates records and their parts in the store. Record instances are looked up by list number and
 * record-array descriptors by table slot. A field's offset is the sum of the sizes of the fields
 * before it. A record-array element comes from its evaluated subscripts combined with a
 * descriptor's offsets and spans. readRecordElement consumes the subscript count and the subscript
 * expressions from the code stream, so the stream must stand at the element's subscripts when it
 * is called.
 */
#include "expr/records.h"

#include <cmath>

#include "expr/convert.h"
#include "expr/evaluator.h"
#include "expr/store_access.h"
#include "host/format_message.h"
#include "host/runtime.h"

namespace ferry {

TStructs& recordAt(Runtime& rt, int number) {
    return *listEntry(rt.store.records, number);
}

ArrayDescriptor& recordArrayDescriptor(Runtime& rt, int n) {
    // A slot inside the table that holds no descriptor means the array was never declared.
    if (n < 0 || n >= kRecordArrays) raise(formatMessage(msg::kBadDescriptor, "Record array", n));
    auto& d = rt.store.recordArrays[static_cast<size_t>(n)];
    if (!d) raise(formatMessage("Record array %d is not declared", n));
    return *d;
}

FieldInfo recordField(const TStructs& r, int field) {
    if (field < 0 || static_cast<size_t>(field) >= r.fieldSizes.size())
        raise(formatMessage(msg::kBadIndex, "Record field", field));
    FieldInfo info;
    int64_t offset = 0;
    // Sizes 4, 8 and 2 give field 2 an offset of 12; the sum is kept in 64 bits so that large
    // sizes do not wrap.
    for (int i = 0; i < field; ++i) offset += r.fieldSizes[static_cast<size_t>(i)];
    // Offsets beyond the 32-bit range cannot name bytes of a record; -1 lies outside every one.
    info.offset = (offset < 0 || offset > INT32_MAX) ? -1 : static_cast<int32_t>(offset);
    info.size = r.fieldSizes[static_cast<size_t>(field)];
    // fieldArrays and fieldCounts may be shorter than fieldSizes; a field without an entry keeps
    // array and count at 0.
    if (static_cast<size_t>(field) < r.fieldArrays.size()) info.array = r.fieldArrays[static_cast<size_t>(field)];
    if (static_cast<size_t>(field) < r.fieldCounts.size()) info.count = r.fieldCounts[static_cast<size_t>(field)];
    return info;
}

uint8_t* recordBytes(TStructs& r, int64_t offset, int64_t width) {
    // The bounds test is done in 64 bits: offset 10 with width 4 in a 12-byte record gives null.
    if (offset < 0 || width < 0 || offset + width > static_cast<int64_t>(r.data.size())) return nullptr;
    return r.data.data() + offset;
}

std::string cutAndPad(const std::string& value, int32_t length) {
    const size_t n = length > 0 ? static_cast<size_t>(length) : 0;
    // At most n bytes are copied and the rest is padded: "abc" at length 5 gives "abc  ", "abcdef"
    // at length 2 gives "ab", and a negative length gives an empty text.
    std::string out(value, 0, n);
    out.resize(n, ' ');
    return out;
}

RecordElement readRecordElement(Runtime& rt, int array, ElementRule rule) {
    // A copy: a subscript may call a routine that declares the array again.
    const ArrayDescriptor d = recordArrayDescriptor(rt, array);
    const int count = rt.code.u8();
    // Dimensions beyond the fifth have no descriptor entries: offset 0, span 1.
    auto offsetOf = [&](int k) { return k < 5 ? static_cast<double>(d.offset[k]) : 0.0; };
    auto spanOf = [&](int k) { return k < 5 ? static_cast<double>(d.span[k]) : 1.0; };

    double acc = 0;
    int k = 0;
    // Each subscript except the last is added to its dimension's offset and scaled by the next
    // dimension's span; with zero offsets, span[1] = 10 and subscripts 3 and 4, the sum is 3×10 +
    // 4 = 34.
    for (; k < count - 1; ++k) {
        const double term = offsetOf(k) + evalNumber(rt);
        acc += (rule == ElementRule::TruncateTerms ? trunc32(term) : term) * spanOf(k + 1);
    }
    double last = offsetOf(k) + evalNumber(rt);
    if (rule == ElementRule::TruncateTerms) last = trunc32(last);

    RecordElement e;
    if (rule == ElementRule::RoundRecord) {
        // With base 100 and sum 2.4, the record is round32(102.4) = 102 and the element is
        // trunc32(2.4) = 2.
        const double record = d.base + acc + last;
        e.record = round32(record);
        e.element = trunc32(record - d.base);
        return e;
    }
    e.element = trunc32(acc + last);
    // The record number is formed in 64 bits, so a base and element that leave the 32-bit range
    // raise the list-index error with the element number.
    const int64_t record = int64_t{d.base} + e.element;
    if (record < INT32_MIN || record > INT32_MAX) raiseListIndex(e.element);
    e.record = static_cast<int32_t>(record);
    return e;
}

int32_t arrayFieldPosition(Runtime& rt, const TStructs& r, int field, uint8_t t, int32_t element) {
    const FieldInfo info = recordField(r, field);
    // Field types 14 to 21 map to element types 1 to 8; the element's position is then moved by
    // element × the field's count into that record element's region.
    const uint8_t et = static_cast<uint8_t>(t - 13);
    return regionPosition(elementPosition(rt, arrayDescriptor(rt, et, info.array), et), element, info.count);
}

}  // namespace ferry
