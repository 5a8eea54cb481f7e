// The handlers of the built-in statements that the statement loop does not carry out
// inline. Each module that owns statements fills its entries from a register function
// listed in statement_table.cpp; the loop calls the entry for every statement code it does
// not handle itself.
#pragma once

#include <cstdint>

namespace ferry {

struct Runtime;

using StatementFn = void (*)(Runtime&);
using StatementTable = StatementFn[256];

// Carries out statement `code` (its operands follow in the code stream).
void executeTableStatement(Runtime& rt, uint8_t code);

// The top-level opcodes owned by other subsystems (objects and records): one handler each,
// registered the same way; the loop hands them over with the opcode already read.
using OpcodeTable = StatementFn[256];
void executeTableOpcode(Runtime& rt, uint8_t opcode);

// Register functions of the modules that own statements.
void registerDeclarationStatements(StatementTable& t);
void registerCallStatements(StatementTable& t);
void registerControlStatements(StatementTable& t);
void registerConsoleStatements(StatementTable& t);
void registerSystemStatements(StatementTable& t);
void registerRandomStatements(StatementTable& t);
void registerArrayStatements(StatementTable& t);
void registerMessageStatements(StatementTable& t);

// Register functions of the modules that own top-level opcodes.
void registerRecordOpcodes(OpcodeTable& t);
void registerObjectOpcodes(OpcodeTable& t);

}  // namespace ferry
