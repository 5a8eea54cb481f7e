#include "interp/statement_table.h"

#include <string>

#include "host/format_message.h"
#include "host/runtime.h"
#include "interp/codes.h"

namespace ferry {
namespace {

// Statement codes without a statement do nothing and read nothing more.
void nothing(Runtime&) {}

struct Table {
    StatementTable fns{};  // null: a statement of the table that this version does not carry out
    Table() {
        for (int i = 0; i < 256; ++i)
            if (!codeInfo(CodeKind::Statement, static_cast<uint8_t>(i)).defined()) fns[i] = nothing;
        registerDeclarationStatements(fns);
        registerCallStatements(fns);
        registerControlStatements(fns);
        registerConsoleStatements(fns);
        registerSystemStatements(fns);
        registerRandomStatements(fns);
        registerArrayStatements(fns);
        registerMessageStatements(fns);
    }
};

struct Opcodes {
    OpcodeTable fns{};  // null: an opcode this version does not carry out
    Opcodes() {
        registerRecordOpcodes(fns);
        registerObjectOpcodes(fns);
    }
};

}  // namespace

void executeTableOpcode(Runtime& rt, uint8_t opcode) {
    static const Opcodes table;
    if (StatementFn fn = table.fns[opcode]) [[likely]] {
        fn(rt);
        return;
    }
    raise(formatMessage(msg::kNotImplemented, std::string(codeInfo(CodeKind::Opcode, opcode).name).c_str()));
}

void executeTableStatement(Runtime& rt, uint8_t code) {
    static const Table table;
    if (StatementFn fn = table.fns[code]) [[likely]] {
        fn(rt);
        return;
    }
    // A clear error naming the statement, never a silent skip that would misread its operands.
    raise(formatMessage(msg::kNotImplemented, std::string(codeInfo(CodeKind::Statement, code).name).c_str()));
}

}  // namespace ferry
