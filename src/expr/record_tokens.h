// The record tokens of the evaluator: fields of records and record-array elements, record
// sizes and the machine addresses of record bytes.
#pragma once

#include <cstdint>

#include "expr/eval_frame.h"

namespace ferry {

struct Runtime;

// Carries out tkRecordField, tkRecordArrayField, tkRecordSize, tkRecordAddress or
// tkRecordArrayAddress; the token byte has been read.
void evalRecordToken(Runtime& rt, EvalFrame& f, uint8_t token);

// A record parameter (kind 29 of tkParameter): reads the marker and the field and pushes the
// field of record `record`.
void pushRecordParameterField(Runtime& rt, EvalFrame& f, int record);

}  // namespace ferry
