/*
 * Builds the manual's value tables from their .def files: each file is expanded with a row macro
 * that stringizes its code and name, so the entries always match the definitions the interpreter
 * is built from. The result lives in a function-local static, so the returned span stays valid for
 * the rest of the process.
 */
#include "interp/value_tables.h"

namespace ferry {

std::span<const ValueTable> valueTables() {
    // Initialized once, on the first call, and the brace order is the order returned; directive
    // letters are characters, so their value is built with std::string(1, letter) rather than
    // stringized.
    static const std::vector<ValueTable> tables = {
        {"Variable types", "src/expr/variable_types.def",
         "The type codes of variables, array elements, literals, parameters and record fields; 13 + t "
         "is an array of type t in parameter descriptors, 29 a record, 30 to 115 an object type.",
         {
#define FERRY_VARIABLE_TYPE(code, name, meaning) {#code, #name, meaning},
#include "expr/variable_types.def"
#undef FERRY_VARIABLE_TYPE
         }},
        {"Declaration kinds", "src/interp/declaration_kinds.def",
         "`stDeclare` reads a persistence byte, then one of these kind bytes.",
         {
#define FERRY_DECLARATION_KIND(code, name, meaning) {#code, #name, meaning},
#include "interp/declaration_kinds.def"
#undef FERRY_DECLARATION_KIND
         }},
        {"Float formats", "src/expr/float_formats.def",
         "The format code of `bfFormatFloat` (its low 8 bits); any other code is general.",
         {
#define FERRY_FLOAT_FORMAT(code, name, meaning) {#code, #name, meaning},
#include "expr/float_formats.def"
#undef FERRY_FLOAT_FORMAT
         }},
        {"Format directives", "src/expr/format_directives.def",
         "The directive letters of `bfFormat`, in either case. A directive is `%`, optionally `-` "
         "(left-justify), a width and `.` with a precision, then the letter; the letter decides "
         "what its argument is converted to before any argument is read.",
         {
#define FERRY_FORMAT_DIRECTIVE(letter, kind, meaning) {std::string(1, letter), #kind, meaning},
#include "expr/format_directives.def"
#undef FERRY_FORMAT_DIRECTIVE
         }},
    };
    return tables;
}

}  // namespace ferry
