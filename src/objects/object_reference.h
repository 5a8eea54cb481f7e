// The operand forms that name objects inside member operands, one reader each:
//   o     object reference: kind, type, then index (direct), slot (kind 12) or array
//         number and subscripts (kind 29);
//   to    type-first reference: type, kind, then the same;
//   [sameref] an object of the member's own type: kind, then the same (no type byte);
//   rect  rectangle reference: type (ignored), kind, then slot (kind 12) or record index;
//   ol    object list: type-first entries without arrays until a type byte of 11.
// A slot names the by-reference slot of the running routine's frame (frame 0 in the main
// code); the index stored there is the object index.
#pragma once

#include <cstdint>

#include "objects/object.h"

namespace ferry {

struct Runtime;

ObjectRef readObjectReference(Runtime& rt);
ObjectRef readTypeFirstReference(Runtime& rt);
ObjectRef readSameTypeReference(Runtime& rt, uint8_t type);
// The rectangle record's index (type 68).
int32_t readRectangleReference(Runtime& rt);

// Calls each(ObjectRef) for every entry of an object list, in order.
template <typename F>
void readObjectList(Runtime& rt, F each);

// The object index held by by-reference slot `slot` of the running routine's frame.
int32_t objectIndexInSlot(Runtime& rt, int slot);

// One entry of an object list, or false at its end.
bool readObjectListEntry(Runtime& rt, ObjectRef& entry);

template <typename F>
void readObjectList(Runtime& rt, F each) {
    ObjectRef entry;
    while (readObjectListEntry(rt, entry)) each(entry);
}

}  // namespace ferry
