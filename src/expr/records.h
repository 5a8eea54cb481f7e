// Records of the variable store: the checked access to record instances and record-array
// descriptors, the layout of a record's fields, and the record number of a record-array
// element. Shared by the record statements and the record tokens of the evaluator.
#pragma once

#include <cstdint>
#include <string>

#include "expr/store.h"
#include "platform/low_memory.h"  // programAddress: the address of a block as a program keeps it

namespace ferry {

struct Runtime;

// Record instance `number`; a number the record list does not hold is the list index error.
TStructs& recordAt(Runtime& rt, int number);

// The descriptor of record array n (0 to 50); a number outside the table or an array never
// declared is a run-time error.
ArrayDescriptor& recordArrayDescriptor(Runtime& rt, int n);

// Where a field lives: its byte offset and size in the record, and for array fields the
// descriptor number of its elements and the extent of one record element's region.
struct FieldInfo {
    int32_t offset = 0;
    int32_t size = 0;
    int16_t array = 0;
    int32_t count = 0;
};

// The layout of field `field` of a record; a field number beyond the record's fields is a
// run-time error.
FieldInfo recordField(const TStructs& r, int field);

// The `width` bytes of a record at `offset`, or null when they lie outside its data.
uint8_t* recordBytes(TStructs& r, int64_t offset, int64_t width);

// The text a fixed-string field or element holds after an assignment: the value cut to
// `length` bytes and padded with blanks to it.
std::string cutAndPad(const std::string& value, int32_t length);

// How the subscripts of a record-array element are combined.
enum class ElementRule {
    TruncateOnce,   // statements: the sum is formed in doubles and truncated at the end
    TruncateTerms,  // the source of an element copy: each (offset + subscript) is truncated
    RoundRecord,    // tokens: base + sum in doubles, rounded to the record number
};

// A record-array element: its record number and its element number relative to the array's
// base (which selects the element's region of each array field).
struct RecordElement {
    int32_t record = 0;
    int32_t element = 0;
};

// Reads the subscript list of an element of record array `array` and locates the element.
RecordElement readRecordElement(Runtime& rt, int array, ElementRule rule);

// The position of an array field's element in the region of record element `element`: moved
// by element times the field's extent, in the wrapping 32-bit arithmetic of element positions.
inline int32_t regionPosition(int32_t pos, int32_t element, int32_t extent) {
    return static_cast<int32_t>(static_cast<uint32_t>(pos) +
                                static_cast<uint32_t>(element) * static_cast<uint32_t>(extent));
}

// The element of an array field (field type t, 14 to 21): reads its subscripts and returns
// the position in the field's array, moved to the region of record element `element`.
int32_t arrayFieldPosition(Runtime& rt, const TStructs& r, int field, uint8_t t, int32_t element);

}  // namespace ferry
