/*
 * Reads the operands that name objects inside member operands from the code stream and turns each
 * into an ObjectRef or a record index. The reference forms share readReferencedIndex, and the
 * rectangle and list forms resolve kind 12 through the same slot lookup, so kind 12 means a
 * by-reference slot of the running frame in each of them. Each reader consumes bytes in stream
 * order, so it must be called exactly where its operand sits.
 */
#include "objects/object_reference.h"

#include "host/runtime.h"
#include "interp/calls.h"
#include "objects/object_arrays.h"

namespace ferry {
namespace {

// The part after the kind byte, shared by the object and type-first references.
int32_t readReferencedIndex(Runtime& rt, uint8_t kind, uint8_t type) {
    CodeStream& c = rt.code;
    // Kind 12 reads one slot byte, kind 29 reads an array number and then subscripts, and any
    // other kind reads a signed 16-bit index.
    if (kind == 12) return objectIndexInSlot(rt, c.u8());
    if (kind == 29) {
        const int array = c.i16();
        return objectElementIndex(rt, type, array);
    }
    return c.i16();
}

}  // namespace

int32_t objectIndexInSlot(Runtime& rt, int slot) {
    // Level 0 is the main code and uses frame 0; otherwise the running routine's frame is level -
    // 1, so level 3 gives frame 2.
    const int frame = rt.calls.level > 0 ? rt.calls.level - 1 : 0;
    return refSlotIndex(rt, slotIndex(frame, slot));
}

ObjectRef readObjectReference(Runtime& rt) {
    const uint8_t kind = rt.code.u8();
    const uint8_t type = rt.code.u8();
    return ObjectRef{type, readReferencedIndex(rt, kind, type)};
}

ObjectRef readTypeFirstReference(Runtime& rt) {
    const uint8_t type = rt.code.u8();
    const uint8_t kind = rt.code.u8();
    return ObjectRef{type, readReferencedIndex(rt, kind, type)};
}

ObjectRef readSameTypeReference(Runtime& rt, uint8_t type) {
    const uint8_t kind = rt.code.u8();
    return ObjectRef{type, readReferencedIndex(rt, kind, type)};
}

int32_t readRectangleReference(Runtime& rt) {
    CodeStream& c = rt.code;
    c.u8();  // the type byte: the compiler writes 68, nothing reads it
    const uint8_t kind = c.u8();
    return kind == 12 ? objectIndexInSlot(rt, c.u8()) : c.i16();
}

bool readObjectListEntry(Runtime& rt, ObjectRef& entry) {
    CodeStream& c = rt.code;
    if (c.atEnd()) return false;
    const uint8_t type = c.u8();
    // A type byte of 11 ends the list, and so does an exhausted stream.
    if (type == 11) return false;
    const uint8_t kind = c.u8();
    // List entries have no array form: any kind other than 12 reads a direct index.
    entry = ObjectRef{type, kind == 12 ? objectIndexInSlot(rt, c.u8()) : static_cast<int32_t>(c.i16())};
    return true;
}

}  // namespace ferry
