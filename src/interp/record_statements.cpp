// Record declarations (single records and record arrays, built from the field list each
// declaration carries), field assignments in a record, in a record-array element and through
// a record parameter, and whole-record copies.
#include "interp/record_statements.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "expr/arrays.h"
#include "expr/evaluator.h"
#include "expr/records.h"
#include "expr/store_access.h"
#include "host/format_message.h"
#include "host/runtime.h"
#include "interp/assignment.h"
#include "interp/calls.h"
#include "interp/codes.h"
#include "interp/statement_table.h"

namespace ferry {
namespace {

// Record bytes, like pool bytes, must stay addressable by a signed 32-bit number: Ferry stops
// one record, and the copies of a record array together, at 1 GiB.

// Appends empty instances until the record list holds `count`.
void growRecordList(Store& s, size_t count) {
    if (s.records.size() >= count) return;
    checkListGrowth(s.records.size(), count - s.records.size());
    while (s.records.size() < count) s.records.push_back(std::make_unique<TStructs>());
}

void appendBytes(Bytes& data, const void* p, size_t n) {
    if (data.size() + n > maxBlockBytes()) raise(msg::kOutOfMemory);
    const auto* b = static_cast<const uint8_t*>(p);
    data.insert(data.end(), b, b + n);
}

// What an array field puts in its record: its 4 bytes (the machine address of the first
// element, or its list index for fixed strings), its descriptor number and the extent of
// one record element's region in pool positions.
struct ArrayField {
    uint32_t value = 0;
    int16_t array = 0;
    int32_t extent = 0;
};

// An array field: [bounds list] [element type] [array] (and the length for fixed strings).
// Declares the field's array, and for a record-array prototype gives each of the `copies`
// further record elements its own region right after element 0's.
ArrayField declareArrayField(Runtime& rt, int32_t copies) {
    CodeStream& c = rt.code;
    const Bounds b = readBoundsList(rt);
    const uint8_t et = c.u8();
    const int n = c.i16();
    if (et < 14 || et > 21) raise(formatMessage("A record field array of element type %d is not allowed", et));
    const uint8_t t = static_cast<uint8_t>(et - 13);
    declareArray(rt, t, n, b);
    const ArrayDescriptor d = arrayDescriptor(rt, t, n);
    const int32_t count = elementCount(b);
    Store& s = rt.store;
    ArrayField field;
    field.array = static_cast<int16_t>(n);
    if (t == vtFixString) {
        field.extent = count;
        if (copies > 0 && count > 0) {
            const TFixString blank = s.fixedArray[static_cast<size_t>(d.base)];
            const uint64_t more = uint64_t{static_cast<uint32_t>(count)} * static_cast<uint32_t>(copies);
            checkListGrowth(s.fixedArray.size(), more > SIZE_MAX ? SIZE_MAX : static_cast<size_t>(more));
            if (blank.length > 0 && more * static_cast<uint64_t>(blank.length) > maxBlockBytes()) raise(msg::kOutOfMemory);
            s.fixedArray.resize(s.fixedArray.size() + static_cast<size_t>(more), blank);
        }
        field.value = static_cast<uint32_t>(d.base);
        return field;
    }
    Bytes& pool = s.arrayPools[t];
    field.extent = count * kTypeWidth[t];  // growPool kept the array under 1 GiB, so this fits
    if (copies > 0) {
        const uint64_t more = uint64_t{static_cast<uint32_t>(field.extent)} * static_cast<uint32_t>(copies);
        if (more > maxBlockBytes()) raise(msg::kOutOfMemory);
        growPool(pool, static_cast<size_t>(more));
    }
    // Taken once the regions exist, so that the address holds until the pool grows again.
    field.value = programAddress(pool.data() + d.base);
    return field;
}

// Reads a field list up to its byte 11 and builds the record's data, `fieldSizes`,
// `fieldArrays` and `size`; a record-array prototype (copies >= 0) also gets `fieldCounts`
// and the regions of its array fields for the `copies` further elements.
void buildRecord(Runtime& rt, TStructs& target, int32_t copies) {
    CodeStream& c = rt.code;
    const bool prototype = copies >= 0;
    TStructs r;
    int64_t size = 0;
    for (;;) {
        const uint8_t t = c.u8();
        if (t == 11 || c.atEnd()) break;
        int32_t bytes = 0;
        int16_t array = 0;  // for plain fields the entry means nothing; 0 is written
        int32_t extent = 0;
        switch (t) {
        case vtByte: case vtShort: case vtLong: case vtWord: case vtDword: case vtSingle: case vtDouble: {
            bytes = kTypeWidth[t];
            const uint8_t zeros[8] = {};
            appendBytes(r.data, zeros, static_cast<size_t>(bytes));
            break;
        }
        case vtFixString: {
            const std::string text = blanks(evalTrunc(rt));
            bytes = static_cast<int32_t>(text.size());
            appendBytes(r.data, text.data(), text.size());
            break;
        }
        default: {  // 0, 9 and above: an array field
            const ArrayField a = declareArrayField(rt, prototype ? copies : 0);
            array = a.array;
            extent = a.extent;
            bytes = 4;
            appendBytes(r.data, &a.value, 4);  // little-endian, as the host is
            break;
        }
        }
        r.fieldSizes.push_back(bytes);
        r.fieldArrays.push_back(array);
        if (prototype) r.fieldCounts.push_back(extent);
        size += bytes;
    }
    target.data = std::move(r.data);
    target.fieldSizes = std::move(r.fieldSizes);
    target.fieldArrays = std::move(r.fieldArrays);
    if (prototype) target.fieldCounts = std::move(r.fieldCounts);
    target.size = static_cast<int32_t>(size);
}

// A single record: [record] [field list]. The record's layout is written from its start.
void declareRecord(Runtime& rt) {
    const int number = rt.code.i16();
    if (number < 0) raise(formatMessage(msg::kBadIndex, "Record", number));
    Store& s = rt.store;
    growRecordList(s, static_cast<size_t>(number) + 1);
    buildRecord(rt, *s.records[static_cast<size_t>(number)], -1);
}

// A record array: [bounds list] [record array] [field list]. Element 0, the prototype, is
// built from the field list right after the 51 single records (or the arrays before it);
// the other elements are copies of it.
void declareRecordArray(Runtime& rt) {
    const Bounds b = readBoundsList(rt);
    const int n = rt.code.i16();
    if (n < 0 || n >= kRecordArrays) raise(formatMessage(msg::kBadDescriptor, "Record array", n));
    const int32_t copies = elementCount(b);
    Store& s = rt.store;
    auto& d = s.recordArrays[static_cast<size_t>(n)];
    d = std::make_unique<ArrayDescriptor>();
    growRecordList(s, kScalarRecords);
    d->base = static_cast<int32_t>(s.records.size());
    std::copy(b.offset, b.offset + 5, d->offset);
    std::copy(b.span, b.span + 5, d->span);

    checkListGrowth(s.records.size(), static_cast<size_t>(copies) + 1);
    s.records.push_back(std::make_unique<TStructs>());
    TStructs& prototype = *s.records.back();
    buildRecord(rt, prototype, copies);
    const uint64_t perCopy = prototype.data.size() + prototype.fieldSizes.size() * 10 + sizeof(TStructs);
    if (perCopy * static_cast<uint64_t>(copies) > maxBlockBytes()) raise(msg::kOutOfMemory);
    s.records.reserve(s.records.size() + static_cast<size_t>(copies));
    for (int32_t i = 0; i < copies; ++i) s.records.push_back(std::make_unique<TStructs>(prototype));
}

// Stores the value of the expression that follows into field `field` of record r, read as
// field type t, and the field operands before it. `element` is the record-array element
// number that moves array-field positions into the element's region (0 for single records).
void assignField(Runtime& rt, TStructs& r, int32_t element) {
    CodeStream& c = rt.code;
    const uint8_t t = c.u8();
    const int field = c.i16();
    Store& s = rt.store;
    switch (t) {
    case vtByte: case vtShort: case vtLong: case vtWord: case vtDword: case vtSingle: case vtDouble:
    case vtFixString: {
        const FieldInfo info = recordField(r, field);
        if (info.offset < 0) raise(formatMessage(msg::kBadIndex, "Record field", field));
        std::string text;
        double v = 0;
        if (t == vtFixString)
            text = cutAndPad(resultText(evalExpression(rt)), info.size);
        else
            v = evalNumber(rt);
        // The record's bytes are a stream: a field written past their end lengthens them.
        const size_t width = t == vtFixString ? text.size() : kTypeWidth[t];
        const size_t end = static_cast<size_t>(info.offset) + width;
        if (end > r.data.size()) {
            if (end > maxBlockBytes()) raise(msg::kOutOfMemory);
            r.data.resize(end, 0);
        }
        if (width == 0) return;  // a fixed string of length 0
        uint8_t* p = r.data.data() + info.offset;
        if (t == vtFixString)
            std::memcpy(p, text.data(), width);
        else
            storeNumber(p, t, v);
        return;
    }
    case 14: case 15: case 16: case 17: case 18: case 19: case 20: case 21: {
        const uint8_t et = static_cast<uint8_t>(t - 13);
        const int32_t pos = arrayFieldPosition(rt, r, field, t, element);
        if (et != vtFixString) {
            const double v = evalNumber(rt);
            storeNumber(arrayPoolAt(s.arrayPools[et], pos, et), et, v);
            return;
        }
        EvalFrame& f = evalExpression(rt);
        // A store outside the fixed-string list is ignored.
        if (pos >= 0 && static_cast<size_t>(pos) < s.fixedArray.size()) {
            TFixString& e = s.fixedArray[static_cast<size_t>(pos)];
            e.text = cutAndPad(resultText(f), e.length);
        }
        return;
    }
    default: return;  // no field of this type: the expression stays unread
    }
}

// opRecord: [0] declaration, or [63] [record] field assignment; any other byte reads nothing.
void execRecord(Runtime& rt) {
    CodeStream& c = rt.code;
    const uint8_t form = c.u8();
    if (form == 0) {
        c.u8();  // the persistent flag has no meaning for records
        if (c.u8() == 1)
            declareRecord(rt);
        else
            declareRecordArray(rt);
    } else if (form == 63) {
        const int number = c.i16();
        assignField(rt, recordAt(rt, number), 0);
    }
}

// opRecordElementField: [63] [record array] [subscripts] [field assignment].
void execRecordElementField(Runtime& rt) {
    CodeStream& c = rt.code;
    if (c.u8() != 63) return;
    const int array = c.i16();
    const RecordElement e = readRecordElement(rt, array, ElementRule::TruncateOnce);
    assignField(rt, recordAt(rt, e.record), e.element);
}

// The source of a copy: [12] [slot] a record parameter, [37] [record] a single record, or
// [any other] [record array] [subscripts] a record-array element.
struct CopySource {
    int32_t record = 0;
    bool element = false;
};

CopySource readCopySource(Runtime& rt, ElementRule rule) {
    CodeStream& c = rt.code;
    const uint8_t form = c.u8();
    CopySource src;
    if (form == 12) {
        src.record = refSlotIndex(rt, slotIndex(rt.calls.level - 1, c.u8()));
    } else if (form == 37) {
        src.record = c.i16();
    } else {
        const int array = c.i16();
        src.record = readRecordElement(rt, array, rule).record;
        src.element = true;
    }
    return src;
}

// Copies the source's data and `fieldArrays` (and `fieldCounts` when asked) over the
// target's, as many bytes as the target holds; a shorter source fails before anything moves.
void copyRecord(TStructs& target, const TStructs& source, bool withCounts) {
    if (source.data.size() < target.data.size() || source.fieldArrays.size() < target.fieldArrays.size() ||
        (withCounts && source.fieldCounts.size() < target.fieldCounts.size()))
        raise(msg::kStreamRead);
    if (&target == &source) return;
    std::copy_n(source.data.begin(), target.data.size(), target.data.begin());
    std::copy_n(source.fieldArrays.begin(), target.fieldArrays.size(), target.fieldArrays.begin());
    if (withCounts) std::copy_n(source.fieldCounts.begin(), target.fieldCounts.size(), target.fieldCounts.begin());
}

// opCopyRecord: [any] [target record] [source].
void execCopyRecord(Runtime& rt) {
    rt.code.u8();
    const int target = rt.code.i16();
    const CopySource src = readCopySource(rt, ElementRule::TruncateOnce);
    copyRecord(recordAt(rt, target), recordAt(rt, src.record), false);
}

// opCopyRecordElement: [any] [target record array] [subscripts] [source].
void execCopyRecordElement(Runtime& rt) {
    rt.code.u8();
    const int array = rt.code.i16();
    const RecordElement target = readRecordElement(rt, array, ElementRule::TruncateOnce);
    const CopySource src = readCopySource(rt, ElementRule::TruncateTerms);
    copyRecord(recordAt(rt, target.record), recordAt(rt, src.record), src.element);
}

}  // namespace

void assignRecordParameterField(Runtime& rt, int record) {
    CodeStream& c = rt.code;
    if (c.u8() != 37 || c.u8() != 63) return;
    assignField(rt, recordAt(rt, record), 0);
}

void registerRecordOpcodes(OpcodeTable& t) {
    t[opRecord] = execRecord;
    t[opRecordElementField] = execRecordElementField;
    t[opCopyRecord] = execCopyRecord;
    t[opCopyRecordElement] = execCopyRecordElement;
}

}  // namespace ferry
