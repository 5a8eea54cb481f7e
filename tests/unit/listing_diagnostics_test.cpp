// The assembler's diagnostics on broken listings: the line and column of the token that is
// wrong (or of the place right after the last good token when an operand is missing), and
// a message that names the code, the operand it expected and the range of a number.
#include <gtest/gtest.h>

#include <string>

#include "listing/listing.h"

namespace ferry::listing {
namespace {

struct BrokenListing {
    const char* text;
    int line, column;
    const char* message;
};

const BrokenListing kBroken[] = {
    // A missing operand at the end of a line is reported there, not on the next line.
    {"code\n  stPrint [ \"x\" ]\n\n  opEndRun\n", 2, 18,
     "stPrint expects a trailer byte (11 stays on the line) (-128 to 255) after its expression, found 'opEndRun'"},
    {"code\n  stPrint [ \"x\" ]", 2, 18,
     "stPrint expects a trailer byte (11 stays on the line) (-128 to 255) after its expression, found the end of "
     "the listing"},
    {"code\n  stPrint 1 0\n", 2, 11, "stPrint expects an expression as its first operand, found '1'"},
    {"code\n  stFor 1 3 0 [ 1 ] [ 3 ] x", 2, 27,
     "stFor expects an expression after its expression, found 'x'"},
    {"code\n  opAssignVar 3\n", 2, 16, "opAssignVar expects a 16-bit index (-32768 to 65535) after its byte, found the end of the listing"},
    // Numbers that do not fit their operand, with the operand's range.
    {"code\n  stPrint [ \"x\" ] 300\n", 2, 19, "the number 300 does not fit a byte (-128 to 255)"},
    {"code\n  db { -18446744073709551615 }\n", 2, 8, "the number -18446744073709551615 does not fit a byte (-128 to 255)"},
    {"code\n  db { -9223372036854775808 }\n", 2, 8, "the number -9223372036854775808 does not fit a byte (-128 to 255)"},
    {"code\n  opAssignVar 3 70000 [ 1 ]\n", 2, 17, "the number 70000 does not fit a 16-bit index (-32768 to 65535)"},
    {"code\n  stPrint [ tkLiteral 6 0x112233445566 ] 0\n", 2, 25,
     "the bits 0x112233445566 do not fit a single-precision number (32 bits: at most 0xFFFFFFFF)"},
    {"code\n  stPrint [ tkLiteral 0 !40000 ] 0\n", 2, 25,
     "the bare length !40000 does not fit a literal text's length (-32768 to 32767)"},
    // Words that are wrong where they stand.
    {"code\n    stPrnt [ 1 ] 0\n", 2, 5, "unknown statement 'stPrnt'"},
    {"code\n  stPrint [ tkAdd tkFoo ] 0\n", 2, 19, "unknown expression token 'tkFoo'"},
    {"code\n  stPrint [ tkBuiltin bfNope ] 0\n", 2, 23, "unknown built-in function 'bfNope'"},
    {"code\n  stJump @nowhere\n", 2, 10, "unknown label 'nowhere'"},
    {"code\nx:\nx:\n", 3, 1, "label 'x' is defined twice"},
    {"codex\n", 1, 1, "skip, resource, data, raw or code expected, found 'codex'"},
    {"code\n  stPrint [ \"abc\n", 2, 13, "a text runs past the end of its line"},
    {"code\n  stPrint [ \"a\\qb\" ] 0\n", 2, 15, "unknown escape \\q"},
    {"code\n  stCall 0 @r <<\n  opEndRun\n", 3, 11, "'>>' (the end of the nested run) expected, found the end of the listing"},
};

TEST(ListingDiagnostics, PointAtTheTokenAndNameTheOperand) {
    for (const BrokenListing& b : kBroken) {
        try {
            assemble(b.text);
            ADD_FAILURE() << "assembled: " << b.text;
        } catch (const AssemblyError& e) {
            EXPECT_EQ(e.line, b.line) << b.text;
            EXPECT_EQ(e.column, b.column) << b.text;
            EXPECT_EQ(e.message, b.message) << b.text;
        }
    }
}

// Deep nesting is an error past the bound, never a stack overflow; up to it, it assembles.
std::string nestedBuiltins(int depth) {
    std::string text = "code\n  stPrint ";
    for (int k = 0; k < depth; ++k) text += "[ tkBuiltin bfLength ";
    text += "[ \"x\" ]";
    for (int k = 0; k < depth; ++k) text += " ]";
    return text + " 0\n";
}

TEST(ListingDiagnostics, NestingIsBounded) {
    EXPECT_NO_THROW(assemble(nestedBuiltins(kMaxListingNesting - 1)));
    try {
        assemble(nestedBuiltins(20000));
        ADD_FAILURE() << "a listing nested 20000 deep assembled";
    } catch (const AssemblyError& e) {
        EXPECT_EQ(e.message, "expressions and nested runs are nested more than 1000 deep");
    }
}

}  // namespace
}  // namespace ferry::listing
