#include "expr/record_tokens.h"

#include <string>

#include "expr/records.h"
#include "expr/store_access.h"
#include "host/runtime.h"
#include "interp/codes.h"

namespace ferry {
namespace {

// Pushes field `field` of record r, read as field type t; the subscripts of array fields
// follow in the code stream. For an element of a record array, `element` is its number
// relative to the array's base and moves array-field positions into the element's region.
void pushField(Runtime& rt, EvalFrame& f, TStructs& r, uint8_t t, int field, int32_t element) {
    Store& s = rt.store;
    switch (t) {
    case vtByte: case vtShort: case vtLong: case vtWord: case vtDword: case vtSingle: case vtDouble: {
        const FieldInfo info = recordField(r, field);
        // Bytes beyond the record's data were never stored: they read as 0.
        const uint8_t* p = recordBytes(r, info.offset, kTypeWidth[t]);
        f.pushNumber(p ? loadNumber(p, t) : 0.0);
        return;
    }
    case vtFixString: {
        const FieldInfo info = recordField(r, field);
        std::string& out = f.pushTextSlot();
        out.clear();
        const int64_t size = info.size > 0 ? info.size : 0;
        const int64_t have = static_cast<int64_t>(r.data.size()) - info.offset;
        if (info.offset >= 0 && have > 0)
            out.assign(reinterpret_cast<const char*>(r.data.data() + info.offset),
                       static_cast<size_t>(size < have ? size : have));
        return;
    }
    case 14: case 15: case 16: case 17: case 18: case 19: case 20: case 21: {
        const uint8_t et = static_cast<uint8_t>(t - 13);
        const int32_t pos = arrayFieldPosition(rt, r, field, t, element);
        if (et == vtFixString) {
            std::string& out = f.pushTextSlot();
            out.clear();
            appendFixedValue(out, listEntry(s.fixedArray, pos));
        } else {
            f.pushNumber(loadNumber(arrayPoolAt(s.arrayPools[et], pos, et), et));
        }
        return;
    }
    default: return;  // no field of this type: nothing is pushed
    }
}

// The field part of a field token: [field type] [field] and the subscripts of array fields.
void pushFieldOperands(Runtime& rt, EvalFrame& f, TStructs& r, int32_t element) {
    const uint8_t t = rt.code.u8();
    const int field = rt.code.i16();
    pushField(rt, f, r, t, field, element);
}

// tkRecordField: [record] [marker 1] [field type] [field] [subscripts of array fields].
void pushRecordField(Runtime& rt, EvalFrame& f) {
    const int record = rt.code.i16();
    if (rt.code.u8() != 1) return;
    pushFieldOperands(rt, f, recordAt(rt, record), 0);
}

// tkRecordArrayField: [record array] [subscripts] [field type] [field] [subscripts].
void pushRecordArrayField(Runtime& rt, EvalFrame& f) {
    const int array = rt.code.i16();
    const RecordElement e = readRecordElement(rt, array, ElementRule::RoundRecord);
    pushFieldOperands(rt, f, recordAt(rt, e.record), e.element);
}

// tkRecordSize: [form] [number] and, unless the form is 37, the element's subscripts.
void pushRecordSize(Runtime& rt, EvalFrame& f) {
    const uint8_t form = rt.code.u8();
    const int number = rt.code.i16();
    const int record = form == 37 ? number : readRecordElement(rt, number, ElementRule::RoundRecord).record;
    f.pushNumber(recordAt(rt, record).size);
}

}  // namespace

void evalRecordToken(Runtime& rt, EvalFrame& f, uint8_t token) {
    switch (token) {
    case tkRecordField: pushRecordField(rt, f); break;
    case tkRecordArrayField: pushRecordArrayField(rt, f); break;
    case tkRecordSize: pushRecordSize(rt, f); break;
    case tkRecordAddress: {
        const int record = rt.code.i16();
        f.pushNumber(programAddress(recordAt(rt, record).data.data()));
        break;
    }
    case tkRecordArrayAddress: {
        const int array = rt.code.i16();
        const int record = readRecordElement(rt, array, ElementRule::RoundRecord).record;
        f.pushNumber(programAddress(recordAt(rt, record).data.data()));
        break;
    }
    default: break;
    }
}

void pushRecordParameterField(Runtime& rt, EvalFrame& f, int record) {
    if (rt.code.u8() != 37) return;
    pushFieldOperands(rt, f, recordAt(rt, record), 0);
}

}  // namespace ferry
