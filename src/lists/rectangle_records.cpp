/*
 * Registers object type 68 with a factory that makes zeroed TRectRecord objects and a member table
 * expanded from rectangle_members.def. The templated setters and getters write or read one of the
 * four fields, chosen at compile time, and rectangleRecord reaches record `index` through the same
 * object lookup.
 */
#include "lists/rectangle_records.h"

#include "objects/member_args.h"
#include "objects/object_types.h"

namespace ferry {
namespace {

template <int Field>
void setRectangleField(Runtime& rt, ObjectRef r) {
    const int32_t v = argInt(rt);
    objectAs<TRectRecord>(rt, r).fields[Field] = v;
}

template <int Field>
void getRectangleField(Runtime& rt, ObjectRef r, EvalFrame& f) {
    pushIntResult(f, objectAs<TRectRecord>(rt, r).fields[Field]);
}

std::unique_ptr<Object> createRectangle(Runtime&, ObjectRef) { return std::make_unique<TRectRecord>(); }

const MemberEntry kMembers[] = {
#define FERRY_MEMBER FERRY_MEMBER_ENTRY
#include "lists/rectangle_members.def"
#undef FERRY_MEMBER
};

}  // namespace

TRectRecord& rectangleRecord(Runtime& rt, int32_t index) { return objectAs<TRectRecord>(rt, {68, index}); }

void registerRectangleRecords() { registerObjectType(68, createRectangle, kMembers); }

}  // namespace ferry
