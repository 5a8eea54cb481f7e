// Moving arrays of the variable store to and from a stream: runs of array elements from a
// start element (the elements operand) and the array fields of records (the array-field
// operand). Both read their operand from the code stream.
#pragma once

namespace ferry {

struct Runtime;
class TStream;

// Elements operand: a form byte; for form 3 the element type and a 2-byte array number, for
// any other form the element type and a by-reference slot holding the array number; the
// start element's subscripts; the count. Element types 0 to 8 only.
void transferElements(Runtime& rt, TStream& s, bool write);

// Array-field operand: 37, record, field type, field; or 38, record array, the element's
// subscripts, field type, field; any other first byte is followed by two ignored bytes.
// Field types 14 to 21 (array fields) move the field's elements of that record.
void transferArrayField(Runtime& rt, TStream& s, bool write);

}  // namespace ferry
