// The code tables of the byte code, each defined once in its .def file: top-level opcodes,
// statement codes, expression tokens and built-in function numbers. The interpreter switches
// on the enums; the assembler, the disassembler and the operand-consumption test read the
// names and shapes from the tables below.
// The object types and each type's member codes have the parallel tables of
// objects/object_codes.h (objectTypeInfo, memberInfo, memberByName).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace ferry {

enum Opcode : uint8_t {
#define FERRY_OPCODE(num, name, shape, meaning) name = num,
#include "interp/opcodes.def"
#undef FERRY_OPCODE
};

enum StatementCode : uint8_t {
#define FERRY_STATEMENT(num, name, shape, meaning) name = num,
#include "interp/statements.def"
#undef FERRY_STATEMENT
};

enum Token : uint8_t {
#define FERRY_TOKEN(num, name, shape, meaning) name = num,
#include "expr/tokens.def"
#undef FERRY_TOKEN
};

enum Builtin : uint8_t {
#define FERRY_BUILTIN(num, name, shape, meaning) name = num,
#include "expr/builtins.def"
#undef FERRY_BUILTIN
};

// One entry of a code table. An entry with an empty name is a code without a meaning.
struct CodeInfo {
    std::string_view name;
    std::string_view shape;
    std::string_view meaning;
    bool defined() const { return !name.empty(); }
};

enum class CodeKind { Opcode, Statement, Token, Builtin };

// The entry for one number of one table (all 256 numbers have an entry).
const CodeInfo& codeInfo(CodeKind kind, uint8_t number);

// Looks a name up in one table; returns -1 when the table has no code of that name.
int codeByName(CodeKind kind, std::string_view name);

// Every code table, in the order the reference manual (docs/reference.md) shows them: its
// kind, a title, the file that defines it and a few words on where its codes stand. A table
// added here is walked by the manual's generator with the others.
struct CodeTable {
    CodeKind kind;
    std::string_view title;
    std::string_view source;
    std::string_view intro;
};
std::span<const CodeTable> codeTables();

}  // namespace ferry
