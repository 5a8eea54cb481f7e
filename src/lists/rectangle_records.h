// Rectangle records (object type 68): 51 records of four signed 32-bit integers (left, top,
// right, bottom: the layout of a Windows RECT), all 0 at start-up. Slot 50 is the event
// rectangle that owner-draw events fill. External calls pass a record's address.
#pragma once

#include <cstdint>

#include "objects/object.h"

namespace ferry {

struct Runtime;

class TRectRecord : public Object {
public:
    int32_t fields[4] = {0, 0, 0, 0};
};

// Record `index` (a bad index is a run-time error).
TRectRecord& rectangleRecord(Runtime& rt, int32_t index);

}  // namespace ferry
