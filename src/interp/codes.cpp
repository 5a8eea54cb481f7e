/*
 * Builds four 256-entry tables at compile time: opcodes, statement codes, expression tokens and
 * built-in function numbers. Each table takes its entries from its .def file through a macro and
 * is indexed by code number. table() picks a table by kind, codeInfo reads one entry directly, and
 * codeByName scans a table for a name. codeTables lists each table's title, source file and
 * introduction.
 */
#include "interp/codes.h"

#include <array>

namespace ferry {
namespace {

using Table = std::array<CodeInfo, 256>;

constexpr Table makeOpcodes() {
    Table t{};
// Each .def entry stores its stringized name, shape and meaning at its own number. Numbers no
// entry names keep a value-initialized CodeInfo with an empty name, so defined() is false for
// them. If two entries share a number, the later one overwrites the earlier.
#define FERRY_OPCODE(num, name, shape, meaning) t[num] = CodeInfo{#name, shape, meaning};
#include "interp/opcodes.def"
#undef FERRY_OPCODE
    return t;
}

constexpr Table makeStatements() {
    Table t{};
#define FERRY_STATEMENT(num, name, shape, meaning) t[num] = CodeInfo{#name, shape, meaning};
#include "interp/statements.def"
#undef FERRY_STATEMENT
    return t;
}

constexpr Table makeTokens() {
    Table t{};
#define FERRY_TOKEN(num, name, shape, meaning) t[num] = CodeInfo{#name, shape, meaning};
#include "expr/tokens.def"
#undef FERRY_TOKEN
    return t;
}

constexpr Table makeBuiltins() {
    Table t{};
#define FERRY_BUILTIN(num, name, shape, meaning) t[num] = CodeInfo{#name, shape, meaning};
#include "expr/builtins.def"
#undef FERRY_BUILTIN
    return t;
}

constexpr Table kOpcodes = makeOpcodes();
constexpr Table kStatements = makeStatements();
constexpr Table kTokens = makeTokens();
constexpr Table kBuiltins = makeBuiltins();

const Table& table(CodeKind kind) {
    switch (kind) {
    case CodeKind::Opcode: return kOpcodes;
    case CodeKind::Statement: return kStatements;
    case CodeKind::Token: return kTokens;
    case CodeKind::Builtin: return kBuiltins;
    }
    // Reached only for a CodeKind value outside the four enumerators, which falls back to the
    // opcode table.
    return kOpcodes;
}

constexpr CodeTable kCodeTables[] = {
    {CodeKind::Opcode, "Opcodes", "src/interp/opcodes.def",
     "The first byte of every statement. Opcode 0 introduces a built-in statement (next table)."},
    {CodeKind::Statement, "Statements", "src/interp/statements.def",
     "Built-in statements: opcode 0, the statement code, then its operands."},
    {CodeKind::Token, "Expression tokens", "src/expr/tokens.def",
     "An expression is a postfix sequence of these tokens, ended by tkEnd (11)."},
    {CodeKind::Builtin, "Built-in functions", "src/expr/builtins.def",
     "tkBuiltin, then one of these numbers, then the function's operands."},
};

}  // namespace

std::span<const CodeTable> codeTables() { return kCodeTables; }

const CodeInfo& codeInfo(CodeKind kind, uint8_t number) { return table(kind)[number]; }

// Checks the 256 entries in number order, so the lowest number carrying the name wins.
int codeByName(CodeKind kind, std::string_view name) {
    const Table& t = table(kind);
    for (int i = 0; i < 256; ++i)
        if (t[i].name == name) return i;
    return -1;
}

}  // namespace ferry
