// Operand shapes: the operand layout of every code, as the code tables write it, parsed
// into a small tree and walked the same way by the disassembler (bytes → text), the
// assembler (text → bytes) and the operand-consumption test.
//
// Notation (docs/listing-format.md): b byte, h 16-bit, d 32-bit, j jump offset, a code
// address, f single, F double, s literal text (16-bit length + bytes), E expression,
// L bounds list, S subscript list, C case items, B built-in number + its operands,
// N the nested run a byte 33 starts, ? operands this version does not decode,
// K a member code and M / X its statement / expression operands (the member of the object
// type named by operand 0, or by the operand a prefix N or ^N selects, as for choices),
// e the subscripts of an element of an object array (nothing for types whose elements
// cannot be addressed) of the type that operand names,
// O object reference, T type-first object reference, R rectangle reference, Q object list,
// {sel:shape|...|*:shape} a choice on the last value read (K{ on operand K, ^N{ on the Nth
// most recent), rK(shape) shape repeated operand-K times, xK(shape) the same with an external
// call's argument count (201 to 255 stand for 255 - n), m(shape) a marker list
// (a byte; while it is not 11: shape, then the next byte), $name a named sub-shape.
// A letter may carry a name in quotes (b'trailer (0 or 11)'), used in diagnostics and in
// the reference manual.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ferry::listing {

enum class Prim : char {
    Byte = 'b', Half = 'h', Dword = 'd', Jump = 'j', Address = 'a', Single = 'f', Double = 'F',
    Text = 's', Expr = 'E', Bounds = 'L', Subscripts = 'S', CaseItems = 'C', Builtin = 'B',
    NestedRun = 'N', Unknown = '?', MemberCode = 'K', StatementMember = 'M', ExpressionMember = 'X',
    ElementSubscripts = 'e', ObjectRef = 'O', TypeFirstRef = 'T', RectangleRef = 'R', ObjectList = 'Q',
};

struct ShapeArm;

struct ShapeNode {
    enum class Kind { Prim, Seq, Choice, Repeat, MarkerList } kind = Kind::Seq;
    Prim prim = Prim::Byte;
    std::string_view label;        // Prim: the operand's name, when the table gives one
    std::string_view named;        // Seq: the $name it was expanded from
    std::vector<ShapeNode> items;  // Seq: the items; Repeat, MarkerList: one Seq
    // Choice, and the prims K, M, X, e: the selector (operand index >= 0, or -1 - N for the
    // Nth most recent value; 0 when none is written),
    // and the arms as value ranges (empty = the default arm) with their shapes.
    int selector = -1;
    std::vector<ShapeArm> arms;
    int repeatOperand = 0;
    bool externalCount = false;  // Repeat: the count is an external call's argument count
};

// One arm of a choice: the value ranges that select it (none: the default arm) and its shape.
struct ShapeArm {
    std::vector<std::pair<int64_t, int64_t>> ranges;
    ShapeNode body;
};

// Parses a shape string of a code table (throws std::invalid_argument on a malformed one).
ShapeNode parseShape(std::string_view text);

// The notation of shapes, one entry per form, for the reference manual: how the form is
// written, what it reads, and how a listing writes it. The parser accepts exactly the
// operand letters listed here.
struct NotationEntry {
    std::string_view form;
    std::string_view reads;
    std::string_view written;
};
std::span<const NotationEntry> shapeNotation();

// The named sub-shapes ($arg, $field, ...): name, shape and what it stands for.
struct NamedShape {
    std::string_view name;
    std::string_view shape;
    std::string_view meaning;
};
std::span<const NamedShape> namedShapes();

// A primitive operand in words ("a byte", "an expression"), and its range for numbers.
std::string primName(Prim p);
std::string primRange(Prim p);

// A whole shape in words, for the reference manual.
std::string describeShape(const ShapeNode& shape);

// One side of the listing: reads operands from bytes and prints them, or reads them from
// text and writes bytes. Each returns false when it cannot go on (the end of the bytes, a
// malformed listing, operands it does not know).
class OperandIO {
public:
    virtual ~OperandIO() = default;
    // Called before each primitive operand is read, with its node (kind and name).
    virtual void operand(const ShapeNode&) {}
    // A numeric operand of kind b, h, d, j, a, f, F or s; `value` is the value read (the
    // text's length for s, 0 for floats), used by choices and repeats.
    virtual bool number(Prim kind, int64_t& value) = 0;
    virtual bool expression() = 0;
    virtual bool builtin() = 0;
    virtual bool nestedRun() = 0;
    virtual bool unknown() = 0;
    virtual bool atEnd() = 0;
    // A member code of object type `type`; the listing names it when the type has a member
    // of that code.
    virtual bool memberCode(uint8_t /*type*/, int64_t& value) { return number(Prim::Byte, value); }
};

// Walks a parsed shape over an operand source; `values` collects the numeric operands in
// order (the selectors and repeat counts refer to them).
bool walkShape(const ShapeNode& shape, OperandIO& io, std::vector<int64_t>& values);

// The parsed shapes of the code tables, by kind and number (cached).
enum class Table { Opcode, Statement, Token, Builtin };
const ShapeNode& shapeOf(Table table, uint8_t number);

// The operands of member `code` of object `type` on one side, converted from the member
// notation of its catalogue row (null when the side reads nothing: no such member, or "-").
const ShapeNode* memberShapeOf(uint8_t type, uint8_t code, bool expressionSide);

// The listing shape of a row in the member notation (throws std::invalid_argument on an
// operand kind the notation does not have).
std::string memberNotationToShape(std::string_view notation);

}  // namespace ferry::listing
