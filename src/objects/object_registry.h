// The object registry: per-type storage of instances (lists, tables, records, the global
// instances), their creation by declarations, and checked access by type and index. Also
// the registration API through which a module adds an object type: its creation hook and
// its member functions (member_dispatch.h calls them).
//
// Adding a type (see docs/architecture.md, "Adding an object type"):
//   1. write the type's members as one .def file, one FERRY_MEMBER line per member;
//   2. list the .def in src/objects/object_codes.cpp (names and shapes for the tools);
//   3. in the module, build its function table from the same .def with FERRY_MEMBER_ENTRY
//      and call registerObjectType (at start-up, or when a loaded module starts).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "expr/store.h"
#include "objects/object.h"

namespace ferry {

struct Runtime;
struct EvalFrame;

// A member's statement side: reads its operands from the code stream and acts.
using MemberStatementFn = void (*)(Runtime& rt, ObjectRef object);
// A member's expression side: reads its operands and pushes at most one result on `f`.
using MemberExpressionFn = void (*)(Runtime& rt, ObjectRef object, EvalFrame& f);
// Makes a new instance for `object` (index: its list position or table slot, its `Tag`).
using CreateObjectFn = std::unique_ptr<Object> (*)(Runtime& rt, ObjectRef object);
// What a declaration does to an existing record of a Records type (see object_types.def).
using DeclareRecordFn = void (*)(Runtime& rt, Object& record, ObjectRef object);

struct MemberEntry {
    uint8_t code;
    MemberStatementFn statement;
    MemberExpressionFn expression;
};

// Builds a MemberEntry from a FERRY_MEMBER line of a type's .def:
//   const MemberEntry kMembers[] = {
//   #define FERRY_MEMBER FERRY_MEMBER_ENTRY
//   #include "services/string_list_members.def"
//   #undef FERRY_MEMBER
//   };
#define FERRY_MEMBER_ENTRY(code, name, statementShape, expressionShape, statementFn, expressionFn, meaning) \
    ::ferry::MemberEntry{code, statementFn, expressionFn},

// Registers (or replaces) a type's creation hook and member functions. Members merge: an
// entry's functions replace those registered before for its code (a null function replaces
// nothing), so a module loaded later can supply the members of a type another module started. Each entry must match the type's
// catalogue row (object_codes.h): a function on a side whose shape is "-", or a code the
// catalogue lacks, is a programming error (std::logic_error). Either hook may be null.
void registerObjectType(uint8_t type, CreateObjectFn create, std::span<const MemberEntry> members,
                        DeclareRecordFn declareRecord = nullptr);

// Called once for a type that has no creation hook or no member functions when a program
// first needs them; it may load a module that registers them (the desktop). Returns whether
// it registered anything.
using TypeProvider = bool (*)(Runtime& rt, uint8_t type);
void setTypeProvider(TypeProvider provider);

// --- per-runtime storage ---

struct TypeStorage {
    // The list entries or table slots (null: an empty slot). A redimensioned object array
    // lists surviving instances again, so an instance may stand at several positions.
    std::vector<Object*> entries;
    std::vector<std::unique_ptr<Object>> owned;  // every instance ever made; never freed early
    std::vector<std::unique_ptr<ArrayDescriptor>> arrays;  // object-array descriptors 0 to 50
    bool ready = false;                                    // table slots or records made
};

struct ObjectStore {
    std::vector<TypeStorage> types = std::vector<TypeStorage>(256);  // by type code
};

// The instance named by `object`; a bad index, an empty slot or a type without storage is a
// run-time error. Global types ignore the index.
Object& objectAt(Runtime& rt, ObjectRef object);

[[noreturn]] void raiseInvalidCast();

// The instance as class T; another class is the run-time error "Invalid class typecast".
template <typename T>
T& objectAs(Runtime& rt, ObjectRef object) {
    T* p = dynamic_cast<T*>(&objectAt(rt, object));
    if (!p) raiseInvalidCast();
    return *p;
}

// The instance if one exists at that index, else null (no error).
Object* findObject(Runtime& rt, ObjectRef object);

// Resolve container: the instance for the thirteen types that serve as containers or
// argument objects (forms, panels, fonts, menu items, popup menus, images, paint boxes, tab
// controls, image lists, bitmaps, group boxes, scroll boxes, string lists), null for others.
Object* resolveContainer(Runtime& rt, ObjectRef object);

// The object side of a kind-1 declaration of `type` at `index` (creates what the type's
// declaration rule says).
void declareObject(Runtime& rt, uint8_t type, int32_t index);

// Appends one new instance to a list type (its index is the list's count before); returns
// its index. Used by declarations, object arrays and members that create list objects.
int32_t appendObject(Runtime& rt, uint8_t type);

// Creates the instance of a table slot anew (the old one is abandoned, not freed); used by
// declarations and by members that open or create their object.
Object& createInSlot(Runtime& rt, ObjectRef object);

// The storage of a type, its table slots made on first use.
TypeStorage& typeStorage(Runtime& rt, uint8_t type);

}  // namespace ferry
