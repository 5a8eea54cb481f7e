// The code tables of the object system, beside those of src/interp/codes.h: the object types
// (object_types.def) and, per type, the member codes (one .def file per type, listed in
// member_catalogue.cpp). The interpreter, the assembler, the disassembler and the reference
// manual all read names and operand shapes from here.
#pragma once

#include <cstdint>
#include <string_view>

namespace ferry {

enum class ObjectStorage : uint8_t { None, List, Table, Records, Global };
enum class ObjectDeclaration : uint8_t { Nothing, IndexOnly, Create };

// One object type (all 256 codes have an entry; codes that name no objects have storage None).
struct ObjectTypeInfo {
    uint8_t code = 0;
    std::string_view className;  // the class of the instances (`TStringList`)
    ObjectStorage storage = ObjectStorage::None;
    uint16_t capacity = 0;  // table slots (Table, Records); 1 for Global; 0 for List
    ObjectDeclaration declaration = ObjectDeclaration::Nothing;
    bool arraysDeclared = false;  // object arrays of the type can be declared
    bool arrayElements = false;   // their elements can be addressed
    bool arraysRedimensioned = false;
    std::string_view meaning;
    bool defined() const { return storage != ObjectStorage::None; }
};

const ObjectTypeInfo& objectTypeInfo(uint8_t type);

// Whether a kind-1 declaration of this code reads the two index bytes after the type byte.
bool declarationReadsIndex(uint8_t type);

// One member of one object type. Shapes are written in the member notation (n, n:8, n:16,
// nR, f, s, v, o, ol, to, rect, h, r, b, nl; see docs/architecture.md), one operand after
// the other; "-" means the side does nothing with the code and reads no operands.
struct MemberInfo {
    std::string_view name;
    std::string_view statementShape;
    std::string_view expressionShape;
    std::string_view meaning;
    bool defined() const { return !name.empty(); }
    bool hasStatement() const { return defined() && statementShape != "-"; }
    bool hasExpression() const { return defined() && expressionShape != "-"; }
};

// The entry for member `code` of `type` (an entry with an empty name: no such member).
const MemberInfo& memberInfo(uint8_t type, uint8_t code);

// Looks a member up by name within one type; -1 when the type has no member of that name.
int memberByName(uint8_t type, std::string_view name);

// Whether the catalogue has a member table for this type at all.
bool hasMemberTable(uint8_t type);

}  // namespace ferry
