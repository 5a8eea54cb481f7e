#include "reference/reference_manual.h"

#include <string_view>

#include "interp/codes.h"
#include "interp/value_tables.h"
#include "listing/shape.h"
#include "objects/object_codes.h"

namespace ferry::reference {
namespace {

// A table cell: the pipe and line ends would break the Markdown table.
std::string cell(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '|')
            out += "\\|";
        else if (c == '\n')
            out += ' ';
        else
            out += c;
    }
    return out;
}

std::string code(std::string_view text) {
    if (text.empty()) return "";
    return "`" + cell(text) + "`";
}

listing::Table listingTable(CodeKind kind) {
    switch (kind) {
    case CodeKind::Opcode: return listing::Table::Opcode;
    case CodeKind::Statement: return listing::Table::Statement;
    case CodeKind::Token: return listing::Table::Token;
    case CodeKind::Builtin: return listing::Table::Builtin;
    }
    return listing::Table::Opcode;
}

void notation(std::string& out) {
    out += "## Operand shapes\n\n"
           "Each code's operands are given by its *shape*, the same text the interpreter's tables "
           "carry and the assembler and disassembler walk. All numbers are little-endian.\n\n"
           "| Form | Reads | In a listing |\n|---|---|---|\n";
    for (const listing::NotationEntry& e : listing::shapeNotation())
        out += "| " + code(e.form) + " | " + cell(e.reads) + " | " + cell(e.written) + " |\n";
    out += "\n### Named shapes\n\nShared operand forms, written `$name` in a shape.\n\n"
           "| Name | Shape | Meaning |\n|---|---|---|\n";
    for (const listing::NamedShape& n : listing::namedShapes())
        out += "| `$" + std::string(n.name) + "` | " + code(n.shape) + " | " + cell(n.meaning) + " |\n";
    out += "\nCall arguments (`$arg`) are the call-argument kinds: the first byte of each argument of "
           "`stCall`, `stCallAddress`, `tkCall` and `tkCallAt`.\n\n";
}

void codeTable(std::string& out, const CodeTable& table) {
    out += "## " + std::string(table.title) + "\n\n" + std::string(table.intro) + " Defined in `" +
           std::string(table.source) + "`; a number not listed here has no meaning: it is skipped "
           "without reading further bytes.\n\n| Number | Name | Operands | Meaning |\n|---|---|---|---|\n";
    for (int n = 0; n < 256; ++n) {
        const CodeInfo& info = codeInfo(table.kind, static_cast<uint8_t>(n));
        if (!info.defined()) continue;
        const listing::ShapeNode& shape = listing::shapeOf(listingTable(table.kind), static_cast<uint8_t>(n));
        std::string operands = shape.items.empty() ? "none" : cell(listing::describeShape(shape));
        if (!shape.items.empty()) operands += "<br>" + code(info.shape);
        out += "| " + std::to_string(n) + " | `" + std::string(info.name) + "` | " + operands + " | " +
               cell(info.meaning) + " |\n";
    }
    out += "\n";
}

void valueTable(std::string& out, const ValueTable& table) {
    out += "## " + std::string(table.title) + "\n\n" + std::string(table.intro) + " Defined in `" +
           std::string(table.source) + "`.\n\n| Value | Name | Meaning |\n|---|---|---|\n";
    for (const ValueEntry& e : table.entries)
        out += "| " + code(e.value) + " | `" + std::string(e.name) + "` | " + cell(e.meaning) + " |\n";
    out += "\n";
}

const char* storageName(ObjectStorage s) {
    switch (s) {
    case ObjectStorage::List: return "list";
    case ObjectStorage::Table: return "table";
    case ObjectStorage::Records: return "records";
    case ObjectStorage::Global: return "one instance";
    case ObjectStorage::None: break;
    }
    return "";
}

// The object types, then the member table of each type that has one, from the object
// system's catalogue: a member table added there appears here.
void objectTables(std::string& out) {
    out += "## Object types\n\nThe type codes programs name objects by (`src/objects/object_types.def`); "
           "a type's members follow in its own table below when the catalogue has one.\n\n"
           "| Code | Class | Storage | Meaning |\n|---|---|---|---|\n";
    for (int t = 0; t < 256; ++t) {
        const ObjectTypeInfo& info = objectTypeInfo(static_cast<uint8_t>(t));
        if (!info.defined()) continue;
        std::string storage = storageName(info.storage);
        if (info.storage == ObjectStorage::Table || info.storage == ObjectStorage::Records)
            storage += " of " + std::to_string(info.capacity);
        out += "| " + std::to_string(t) + " | `" + std::string(info.className) + "` | " + storage + " | " +
               cell(info.meaning) + " |\n";
    }
    out += "\n";
    for (int t = 0; t < 256; ++t) {
        const auto type = static_cast<uint8_t>(t);
        if (!hasMemberTable(type)) continue;
        out += "### Members of " + std::to_string(t) + " `" + std::string(objectTypeInfo(type).className) +
               "`\n\nOperands in the member notation (docs/architecture.md); `-`: the side does nothing with "
               "the code.\n\n| Code | Name | Statement operands | Expression operands | Meaning |\n|---|---|---|---|---|\n";
        for (int c = 0; c < 256; ++c) {
            const MemberInfo& m = memberInfo(type, static_cast<uint8_t>(c));
            if (!m.defined()) continue;
            auto operands = [](std::string_view s) { return s.empty() ? std::string("none") : code(s); };
            out += "| " + std::to_string(c) + " | `" + std::string(m.name) + "` | " + operands(m.statementShape) +
                   " | " + operands(m.expressionShape) + " | " + cell(m.meaning) + " |\n";
        }
        out += "\n";
    }
}

}  // namespace

std::string referenceManual() {
    std::string out =
        "<!-- Generated from the code tables by `ninja -C build update-reference`; do not edit. -->\n"
        "# Ferry byte-code reference\n\n"
        "Every code of the byte code, as the interpreter, the assembler (`ferry asm`) and the "
        "disassembler (`ferry dis`) know it: its number, its name, its operands and its meaning. "
        "The listing format that writes them is described in `docs/listing-format.md`.\n\n"
        "Contents: operand shapes";
    for (const CodeTable& t : codeTables()) out += ", " + std::string(t.title);
    for (const ValueTable& t : valueTables()) out += ", " + std::string(t.title);
    out += ", Object types and their members.\n\n";
    notation(out);
    for (const CodeTable& t : codeTables()) codeTable(out, t);
    for (const ValueTable& t : valueTables()) valueTable(out, t);
    objectTables(out);
    return out;
}

}  // namespace ferry::reference
