// The record statements: declarations of records and record arrays, field assignments and
// whole-record copies. The opcodes are registered in the opcode table; the field assignment
// through a record parameter is entered from the parameter assignment.
#pragma once

namespace ferry {

struct Runtime;

// The field assignment of a record passed by reference: [37] [63] [field type] [field]
// [field operands] [expression], on record `record`. Any other marker ends the statement.
void assignRecordParameterField(Runtime& rt, int record);

}  // namespace ferry
