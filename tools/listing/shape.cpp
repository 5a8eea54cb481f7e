/*
 * Turns the compact shape notation, which gives the operand layout of each code and object member,
 * into ShapeNode trees, and steps an OperandIO through an operand run by following such a tree.
 * Parser is a recursive-descent reader of one shape string, and `$name` pulls in a sub-shape from
 * kNamedShapes. walkShape appends every plain number it reads to a shared values vector. Later
 * choices, repeats, case items and member prims look values up in it by position. shapeOf and
 * memberShapeOf parse their shapes once and cache them, while describeShape and the notation
 * tables give the readable text of a shape.
 */
#include "listing/shape.h"

#include <array>
#include <map>
#include <stdexcept>
#include <string>

#include "interp/codes.h"
#include "objects/object_codes.h"

namespace ferry::listing {
namespace {

// Sub-shapes referenced as `$name`: each entry holds the name, its shape string and a prose
// description. A reference parses the shape string anew each time, and findNamed matches the name
// exactly.
constexpr NamedShape kNamedShapes[] = {
    {"arg", "b{13-28:h{65535:b|*:}|9,29-255:h{65535:b|*:b{3,29,38:^2{9:S|*:^2e}|*:}}|*:E}",
     "a call argument. Its kind byte says how it is passed: 0 to 8 and 10 to 12 by value (an "
     "expression follows; a text goes to the string slot, a number to the numeric slot); 9 (a "
     "variant), 13 to 28 (an array of variable type kind - 13) and 29 to 255 (a record, or an object "
     "of that type code) by reference: a 16-bit index follows, and -1 (65535) means a slot byte "
     "follows whose by-reference slot of the running routine is passed on. For kinds 9 and 29 and "
     "above a selector byte follows the index; 3, 29 and 38 select an element of a variant or "
     "object array by the subscripts after it (a subscript list for a variant array, the element "
     "subscripts of the object type otherwise)"},
    {"field", "{1-7:|8:E|*:L b h ^1{21:E|*:}}",
     "a field of a record declaration, after its field-type marker: numeric types 1 to 7 read "
     "nothing more, a fixed-length string (8) its length expression, any other marker a bounds "
     "list, a type byte, an index and, for type 21 (fixed-string arrays), the length expression"},
    {"recparam", "b{37:b{63:b h ^1{1-8:E|14-21:S E|*:}|*:}|*:}",
     "a field assignment through a record parameter: marker 37, marker 63, the field type, the "
     "field index, then the value (and the subscripts first for array fields 14 to 21)"},
    {"recsource", "b{12:b|37:h|*:h S}",
     "the source of a record copy: 12 and a parameter slot, 37 and a record, or any other byte "
     "and a record array with the subscripts of its element"},
    {"source", "b b{12:b|*:h} b E b",
     "the source of a stream copy (member tables write it [source]): type, kind, a slot (kind 12) "
     "or an index, a byte, the count expression, a byte"},
    {"elements", "b{3:b h|*:b b} S E",
     "array elements: the form, the element type, the array (form 3) or a slot, the subscripts, the count"},
    {"arrayfield", "b{37:h b h|38:h S b h|*:b b}",
     "a record's array field: 37 and a record, or 38, a record array and its subscripts; then the "
     "field type and field; any other first byte: two bytes"},
    {"binary", "b E b h{65535:b|*:} b E b",
     "a byte array written as a binary value: a byte, the name, a byte, the array (-1: a slot "
     "byte follows), a byte, the count, a byte"},
    {"picsource", "b{18:b|*:E}",
     "where a picture comes from: a selector byte; 18: a resource number byte follows, any other "
     "value: an expression, the picture file's name"},
    {"sameref", "b{12:b|29:h S|*:h}",
     "an object of the member's own type named without a type byte: a kind byte, then a slot "
     "byte (kind 12), an array number and the element's subscripts (kind 29), or a 16-bit index"},
    {"extarg", "b{0-29:E|*:h{65535:b|*:}}",
     "an argument of an external call: a type byte, then an expression (types below 30) or an "
     "object index (-1: a slot byte follows)"},
};

// The notation of shapes. Single letters are the primitive operands; the parser takes its
// letters from this table.
constexpr NotationEntry kNotation[] = {
    {"b", "a byte (0 to 255)", "a number from -128 to 255"},
    {"h", "a 16-bit little-endian index", "a number from -32768 to 65535 (-1 and 65535 are the same)"},
    {"d", "a 32-bit little-endian number", "a number from -2147483648 to 4294967295"},
    {"j", "a 32-bit jump offset, relative to the byte after it", "`@label`, or the raw offset"},
    {"a", "a 32-bit code address (absolute)", "`@label` (usually of a `routine`), or the raw position"},
    {"f", "a single-precision float (4 bytes)", "a decimal number, `inf`, or `0x` and the 32 raw bits"},
    {"F", "a double-precision float (8 bytes)", "a decimal number, `inf`, or `0x` and the 64 raw bits"},
    {"s", "a literal text: a 16-bit length, then that many bytes", "a text in double quotes, or `!N` for a bare length without bytes"},
    {"E", "an expression: tokens up to the end byte 11", "`[ tokens ]`; `]!` closes it without the end byte"},
    {"L", "a bounds list: per dimension an expression, a marker (9: a second expression follows) and a separator, until a separator 11", "its parts in order"},
    {"S", "a subscript list: a count, then that many expressions (one when the count is 0 or 1)", "the count, then the expressions"},
    {"C", "case items, as many expressions as the last value read: a kind and an expression; kinds other than 2 and 19 are ranges with a byte and a second expression", "the items in order"},
    {"B", "a built-in function number, then that function's operands", "its name (`bfMid`) or `#N`, then its operands"},
    {"N", "the nested run after a call: when a byte 33 follows, statements up to the one that ends the run", "`<<` statements `>>`"},
    {"?", "operands this version does not decode", "raw bytes with `db { }`"},
    {"K", "a member code of the object type named by operand 0 (or by the operand a prefix N or ^N selects)", "the member's name or its number"},
    {"M", "the statement operands of that member (its row in the member tables)", "its operands"},
    {"X", "the expression operands of that member", "its operands"},
    {"e", "the subscripts of an element of an object array of the type the operand names (nothing for types whose elements cannot be addressed)", "the subscripts"},
    {"O", "an object reference: a kind byte (12 a parameter slot, 29 an object-array element, other direct), a type byte, then the index, slot or array number with its subscripts", "its parts in order"},
    {"T", "a type-first object reference: a type byte, a kind byte, then as an object reference", "its parts in order"},
    {"R", "a rectangle reference: a type byte, a kind byte, then a slot byte (kind 12) or a 16-bit record index", "its parts in order"},
    {"Q", "an object list: type byte, kind byte and index (or slot) per object, until a type byte 11", "its parts in order"},
    {"{v:shape|v-w,x:shape|*:shape}", "a choice on the last value read: the first arm whose values hold it, `*` for any other value", "the operands of the chosen arm"},
    {"K{...}", "a choice on operand K (counted from 0)", "as a choice"},
    {"^N{...}", "a choice on the value read N values before the last", "as a choice"},
    {"rK(shape)", "the shape repeated as many times as operand K says", "the repetitions in order"},
    {"xK(shape)", "the shape repeated as many times as operand K gives an external call's argument count (201 to 255 stand for 54 down to 0)", "the repetitions in order"},
    {"m(shape)", "a marker list: a byte; while it is not 11, the shape and then the next byte", "each marker and its operands, then 11"},
    {"$name", "a named sub-shape (below)", "its operands"},
    {"x'name'", "operand x, with its name", "as operand x"},
};

// Linear search by exact name; returns null when no entry matches, and the parser then reports
// "unknown named shape".
const NamedShape* findNamed(std::string_view name) {
    for (const NamedShape& n : kNamedShapes)
        if (n.name == name) return &n;
    return nullptr;
}

// A character is a primitive operand only if some notation entry's form is exactly that one
// letter. Composite forms such as "m(shape)" or "x'name'" never qualify, so a bare 'm', 'r' or 'x'
// is rejected here.
bool isPrimLetter(char c) {
    for (const NotationEntry& e : kNotation)
        if (e.form.size() == 1 && e.form[0] == c) return true;
    return false;
}

// Recursive-descent parser over one shape string. i_ is the read position and only moves forward.
// Each parse function leaves i_ on the first character it did not consume, so the caller can check
// for '|', '}' or ')'.
class Parser {
public:
    explicit Parser(std::string_view s) : s_(s) {}

    // The whole string must be consumed. A stray ')' or '}' at top level stops parseSeq early and
    // is reported here.
    ShapeNode parseAll() {
        ShapeNode n = parseSeq();
        if (i_ != s_.size()) fail("unexpected character");
        return n;
    }

private:
    // Every parse error throws invalid_argument naming the whole shape string, not a position.
    [[noreturn]] void fail(const char* what) {
        throw std::invalid_argument(std::string("shape \"") + std::string(s_) + "\": " + what);
    }
    void skipSpaces() {
        while (i_ < s_.size() && s_[i_] == ' ') ++i_;
    }
    bool digit() const { return i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9'; }
    // Reads unsigned decimal digits only; a minus sign is never part of a number, which is why '-'
    // can serve as the range separator in choices.
    int64_t number() {
        if (!digit()) fail("number expected");
        int64_t v = 0;
        while (digit()) v = v * 10 + (s_[i_++] - '0');
        return v;
    }

    // A sequence ends at the end of the string or at a closer of an enclosing construct ('|', '}'
    // or ')'). The closer is left for the caller to consume, and an empty sequence is valid (as in
    // "1-7:|").
    ShapeNode parseSeq() {
        ShapeNode seq;
        for (;;) {
            skipSpaces();
            if (i_ >= s_.size() || s_[i_] == '|' || s_[i_] == '}' || s_[i_] == ')') return seq;
            seq.items.push_back(parseItem());
        }
    }

    // Dispatches on the first character. Callers guarantee i_ is in range.
    ShapeNode parseItem() {
        const char c = s_[i_];
        if (c == '{') return parseChoice(-1);
        // `^N` becomes selector -1-N. For example, `^2` gives -3, which is the value read two
        // before the last, while a bare `{` uses -1, the last value.
        if (c == '^') {
            ++i_;
            const int64_t back = number();
            return parseSelected(static_cast<int>(-1 - back));
        }
        // A leading number K selects operand K counted from the first value read, as in "0{...}"
        // or "1K".
        if (digit()) {
            const int64_t operand = number();
            return parseSelected(static_cast<int>(operand));
        }
        // 'r' or 'x' is a repeat only when a digit follows. `x` marks an external-call count,
        // which the walk maps from 201..255 down to 54..0.
        if ((c == 'r' || c == 'x') && i_ + 1 < s_.size() && s_[i_ + 1] >= '0' && s_[i_ + 1] <= '9') {
            ++i_;
            ShapeNode n;
            n.kind = ShapeNode::Kind::Repeat;
            n.externalCount = c == 'x';
            n.repeatOperand = static_cast<int>(number());
            n.items.push_back(parseParenthesized());
            return n;
        }
        if (c == 'm' && i_ + 1 < s_.size() && s_[i_ + 1] == '(') {
            ++i_;
            ShapeNode n;
            n.kind = ShapeNode::Kind::MarkerList;
            n.items.push_back(parseParenthesized());
            return n;
        }
        // A named reference parses the named shape as a separate string and tags the resulting
        // node with the name. describe then prints `$name` instead of expanding it.
        if (c == '$') {
            ++i_;
            const size_t start = i_;
            while (i_ < s_.size() && s_[i_] >= 'a' && s_[i_] <= 'z') ++i_;
            const NamedShape* named = findNamed(s_.substr(start, i_ - start));
            if (!named) fail("unknown named shape");
            ShapeNode n = Parser(named->shape).parseAll();
            n.named = named->name;
            return n;
        }
        if (!isPrimLetter(c)) fail("unknown operand letter");
        ++i_;
        ShapeNode n;
        n.kind = ShapeNode::Kind::Prim;
        // The Prim value is the letter's character code itself, so every letter accepted by
        // isPrimLetter must have a matching Prim enumerator.
        n.prim = static_cast<Prim>(c);
        n.selector = 0;
        // Optional quoted name after a prim letter, for example `b'kind'`; a missing closing quote
        // is an error.
        if (i_ < s_.size() && s_[i_] == '\'') {  // the operand's name
            const size_t close = s_.find('\'', i_ + 1);
            if (close == std::string_view::npos) fail("' expected");
            n.label = s_.substr(i_ + 1, close - i_ - 1);
            i_ = close + 1;
        }
        return n;
    }

    // A selector prefix: a choice, or one of the prims that name an object type.
    ShapeNode parseSelected(int selector) {
        // A selector before K, M, X or e says which value names the object type for that prim.
        // Before anything else, the selector must start a choice.
        if (i_ < s_.size() && (s_[i_] == 'K' || s_[i_] == 'M' || s_[i_] == 'X' || s_[i_] == 'e')) {
            ShapeNode n = parseItem();
            n.selector = selector;
            return n;
        }
        return parseChoice(selector);
    }

    ShapeNode parseParenthesized() {
        if (i_ >= s_.size() || s_[i_] != '(') fail("( expected");
        ++i_;
        ShapeNode body = parseSeq();
        if (i_ >= s_.size() || s_[i_] != ')') fail(") expected");
        ++i_;
        return body;
    }

    // Each arm is `*` (empty ranges, matching any value) or a comma list of values and lo-hi
    // ranges, followed by ':' and a body sequence. The body ends at the next '|' or at the closing
    // '}'.
    ShapeNode parseChoice(int selector) {
        if (i_ >= s_.size() || s_[i_] != '{') fail("{ expected");
        ++i_;
        ShapeNode n;
        n.kind = ShapeNode::Kind::Choice;
        n.selector = selector;
        for (;;) {
            std::vector<std::pair<int64_t, int64_t>> ranges;
            skipSpaces();
            if (i_ < s_.size() && s_[i_] == '*') {
                ++i_;
            } else {
                for (;;) {
                    const int64_t lo = number();
                    int64_t hi = lo;
                    if (i_ < s_.size() && s_[i_] == '-') {
                        ++i_;
                        hi = number();
                    }
                    ranges.emplace_back(lo, hi);
                    if (i_ < s_.size() && s_[i_] == ',') {
                        ++i_;
                        continue;
                    }
                    break;
                }
            }
            if (i_ >= s_.size() || s_[i_] != ':') fail(": expected");
            ++i_;
            n.arms.push_back(ShapeArm{std::move(ranges), parseSeq()});
            if (i_ < s_.size() && s_[i_] == '|') {
                ++i_;
                continue;
            }
            if (i_ < s_.size() && s_[i_] == '}') {
                ++i_;
                return n;
            }
            fail("| or } expected");
        }
    }

    std::string_view s_;
    size_t i_ = 0;
};

// Resolves a selector to a value: non-negative counts from the front and negative counts back from
// the end. For values {5, 7, 9}, selector 1 and selector -2 both give 7, and selector 5 gives 0,
// because any out-of-range index yields 0.
int64_t selected(const std::vector<int64_t>& values, int selector) {
    const int64_t idx = selector >= 0 ? selector : static_cast<int64_t>(values.size()) + selector;
    return idx >= 0 && idx < static_cast<int64_t>(values.size()) ? values[static_cast<size_t>(idx)] : 0;
}

// A count byte then the expressions. A count of 0 or 1 still reads exactly one expression, so
// count 0 reads one and count 3 reads three.
bool walkSubscripts(OperandIO& io) {
    int64_t count = 0;
    if (!io.number(Prim::Byte, count)) return false;
    for (int64_t k = 0; k < (count < 1 ? 1 : count); ++k)
        if (!io.expression()) return false;
    return true;
}

// After the kind byte of an object reference: a slot (kind 12), an array number and the
// element's subscripts (kind 29), or an index.
bool walkReferenced(OperandIO& io, int64_t kind, int64_t type) {
    int64_t v = 0;
    // Kind 12 takes a one-byte slot. Every other kind takes a 16-bit index, and kind 29 adds
    // subscripts only when the type's elements can be addressed.
    if (kind == 12) return io.number(Prim::Byte, v);
    if (!io.number(Prim::Half, v)) return false;
    if (kind == 29 && objectTypeInfo(static_cast<uint8_t>(type)).arrayElements) return walkSubscripts(io);
    return true;
}

// Handles the prims that depend on an object type. None of them pushes a value except MemberCode,
// whose code becomes the last value for a following M or X.
bool walkObjectPrim(Prim p, int selector, OperandIO& io, std::vector<int64_t>& values) {
    int64_t kind = 0, type = 0, v = 0;
    switch (p) {
    case Prim::MemberCode:
        if (!io.memberCode(static_cast<uint8_t>(selected(values, selector)), v)) return false;
        values.push_back(v);
        return true;
    case Prim::StatementMember:
    case Prim::ExpressionMember: {
        // The member's type comes from the selector and its code from the last value read. The
        // member's own shape walks with a fresh values vector, so its numbers neither see nor
        // change the caller's. A member without that side yields null and reads nothing.
        const ShapeNode* s = memberShapeOf(static_cast<uint8_t>(selected(values, selector)),
                                           static_cast<uint8_t>(values.empty() ? 0 : values.back()),
                                           p == Prim::ExpressionMember);
        std::vector<int64_t> own;
        return !s || walkShape(*s, io, own);
    }
    case Prim::ElementSubscripts:
        type = selected(values, selector);
        if (objectTypeInfo(static_cast<uint8_t>(type)).arrayElements) return walkSubscripts(io);
        return true;
    case Prim::ObjectRef:
        return io.number(Prim::Byte, kind) && io.number(Prim::Byte, type) && walkReferenced(io, kind, type);
    case Prim::TypeFirstRef:
        return io.number(Prim::Byte, type) && io.number(Prim::Byte, kind) && walkReferenced(io, kind, type);
    case Prim::RectangleRef:
        return io.number(Prim::Byte, type) && io.number(Prim::Byte, kind) &&
               io.number(kind == 12 ? Prim::Byte : Prim::Half, v);
    // Entries of type, kind and index (or slot) until a type byte 11. The end of input also ends
    // the list without error, and the 11 stops it before any kind byte is read.
    case Prim::ObjectList:
        for (;;) {
            if (io.atEnd()) return true;
            if (!io.number(Prim::Byte, type)) return false;
            if (type == 11) return true;
            if (!io.number(Prim::Byte, kind) || !io.number(kind == 12 ? Prim::Byte : Prim::Half, v)) return false;
        }
    default: return false;
    }
}

// Walks the prims that do not depend on an object type. Only the plain numeric prims in the
// default branch push onto values, so only they can steer later choices or repeats.
bool walkPrim(Prim p, OperandIO& io, std::vector<int64_t>& values) {
    int64_t v = 0;
    switch (p) {
    case Prim::Expr: return io.expression();
    case Prim::Builtin: return io.builtin();
    case Prim::NestedRun: return io.nestedRun();
    case Prim::Unknown: return io.unknown();
    case Prim::Bounds:
        // Entries [a] [marker] ([b] when the marker is 9) [separator] until a separator 11.
        for (;;) {
            int64_t marker = 0, separator = 0;
            if (!io.expression() || !io.number(Prim::Byte, marker)) return false;
            if (marker == 9 && !io.expression()) return false;
            if (!io.number(Prim::Byte, separator)) return false;
            // The list also ends at end of input, so a truncated bounds list does not loop or
            // fail.
            if (separator == 11 || io.atEnd()) return true;
        }
    case Prim::Subscripts: return walkSubscripts(io);
    case Prim::CaseItems: {
        // Items until the expression count (the last value) is reached: [kind] [E], and for
        // a range [kind] [E] [byte] [E].
        const int64_t n = values.empty() ? 0 : values.back();
        for (int64_t read = 0; read < n && !io.atEnd();) {
            int64_t kind = 0;
            if (!io.number(Prim::Byte, kind) || !io.expression()) return false;
            ++read;
            if (kind != 2 && kind != 19) {
                int64_t ignored = 0;
                if (!io.number(Prim::Byte, ignored) || !io.expression()) return false;
                ++read;
            }
        }
        return true;
    }
    // Byte, half, dword, jump, address, floats and text all go through io.number, and the value is
    // recorded for later selectors.
    default:
        if (!io.number(p, v)) return false;
        values.push_back(v);
        return true;
    }
}

}  // namespace

ShapeNode parseShape(std::string_view text) { return Parser(text).parseAll(); }

std::span<const NotationEntry> shapeNotation() { return kNotation; }
std::span<const NamedShape> namedShapes() { return kNamedShapes; }

// Readable names of prims, used by describe; a value outside the enumerators gets the generic "an
// operand".
std::string primName(Prim p) {
    switch (p) {
    case Prim::Byte: return "a byte";
    case Prim::Half: return "a 16-bit index";
    case Prim::Dword: return "a 32-bit number";
    case Prim::Jump: return "a jump offset";
    case Prim::Address: return "a code address";
    case Prim::Single: return "a single-precision number";
    case Prim::Double: return "a double-precision number";
    case Prim::Text: return "a literal text";
    case Prim::Expr: return "an expression";
    case Prim::Bounds: return "a bounds list";
    case Prim::Subscripts: return "a subscript list";
    case Prim::CaseItems: return "case items";
    case Prim::Builtin: return "a built-in function";
    case Prim::NestedRun: return "a nested run";
    case Prim::Unknown: return "operands this version does not decode";
    case Prim::MemberCode: return "a member code";
    case Prim::StatementMember: return "the member's statement operands";
    case Prim::ExpressionMember: return "the member's expression operands";
    case Prim::ElementSubscripts: return "the element's subscripts";
    case Prim::ObjectRef: return "an object reference";
    case Prim::TypeFirstRef: return "a type-first object reference";
    case Prim::RectangleRef: return "a rectangle reference";
    case Prim::ObjectList: return "an object list";
    }
    return "an operand";
}

// Accepted literal ranges for the numeric prims. Text's range is for its 16-bit length, and prims
// without a numeric literal return an empty string.
std::string primRange(Prim p) {
    switch (p) {
    case Prim::Byte: return "-128 to 255";
    case Prim::Half: return "-32768 to 65535";
    case Prim::Dword: case Prim::Jump: case Prim::Address: return "-2147483648 to 4294967295";
    case Prim::Text: return "-32768 to 32767";
    default: return "";
    }
}

namespace {

// Renders choice ranges, so {(3,3), (29,38)} becomes "3, 29 to 38".
std::string valuesText(const std::vector<std::pair<int64_t, int64_t>>& ranges) {
    std::string out;
    for (const auto& [lo, hi] : ranges) {
        if (!out.empty()) out += ", ";
        out += std::to_string(lo);
        if (hi != lo) out += " to " + std::to_string(hi);
    }
    return out;
}

// Builds a one-line English description of a shape. Named sequences print as `$name` and are not
// expanded.
std::string describe(const ShapeNode& n) {
    switch (n.kind) {
    case ShapeNode::Kind::Prim: {
        std::string s = primName(n.prim);
        if (!n.label.empty()) s = std::string(n.label) + " (" + s + ")";
        return s;
    }
    case ShapeNode::Kind::Seq: {
        if (!n.named.empty()) return "`$" + std::string(n.named) + "`";
        std::string out;
        for (const ShapeNode& item : n.items) {
            if (!out.empty()) out += ", ";
            out += describe(item);
        }
        return out.empty() ? "nothing" : out;
    }
    case ShapeNode::Kind::Choice: {
        // Selector -1 reads "by the value before", and -3 reads "by the value read 2 before that".
        std::string out = n.selector >= 0 ? "by operand " + std::to_string(n.selector)
                          : n.selector == -1 ? std::string("by the value before")
                                             : "by the value read " + std::to_string(-1 - n.selector) + " before that";
        out += " {";
        bool first = true;
        for (const ShapeArm& arm : n.arms) {
            out += first ? " " : "; ";
            first = false;
            out += arm.ranges.empty() ? std::string("otherwise") : valuesText(arm.ranges);
            out += ": " + describe(arm.body);
        }
        return out + " }";
    }
    case ShapeNode::Kind::Repeat:
        return "operand " + std::to_string(n.repeatOperand) + " times (" + describe(n.items[0]) + ")";
    case ShapeNode::Kind::MarkerList:
        return "a marker list (a byte; while it is not 11: " + describe(n.items[0]) + ", then the next byte)";
    }
    return "";
}

}  // namespace

std::string describeShape(const ShapeNode& shape) { return describe(shape); }

// Each prim first reports its node to io.operand, so the OperandIO knows which operand, and which
// label, comes next. Returning false anywhere stops the whole walk.
bool walkShape(const ShapeNode& shape, OperandIO& io, std::vector<int64_t>& values) {
    switch (shape.kind) {
    case ShapeNode::Kind::Prim:
        io.operand(shape);
        switch (shape.prim) {
        case Prim::MemberCode: case Prim::StatementMember: case Prim::ExpressionMember: case Prim::ElementSubscripts:
        case Prim::ObjectRef: case Prim::TypeFirstRef: case Prim::RectangleRef: case Prim::ObjectList:
            return walkObjectPrim(shape.prim, shape.selector, io, values);
        default: return walkPrim(shape.prim, io, values);
        }
    case ShapeNode::Kind::Seq:
        for (const ShapeNode& item : shape.items)
            if (!walkShape(item, io, values)) return false;
        return true;
    // Same indexing as selected(): a missing value selects as 0. Arms are tried in order and the
    // first hit wins. When no arm matches, nothing is read and the walk continues.
    case ShapeNode::Kind::Choice: {
        int64_t sel = 0;
        const int64_t idx = shape.selector >= 0 ? shape.selector
                                                : static_cast<int64_t>(values.size()) + shape.selector;
        if (idx >= 0 && idx < static_cast<int64_t>(values.size())) sel = values[static_cast<size_t>(idx)];
        for (const auto& [ranges, body] : shape.arms) {
            bool hit = ranges.empty();
            for (const auto& [lo, hi] : ranges) hit = hit || (sel >= lo && sel <= hi);
            if (hit) return walkShape(body, io, values);
        }
        return true;
    }
    // The count is operand K from the front of values, and 0 when it has not been read. With
    // externalCount, 201 gives 54 and 255 gives 0.
    case ShapeNode::Kind::Repeat: {
        const size_t k = static_cast<size_t>(shape.repeatOperand);
        int64_t n = k < values.size() ? values[k] : 0;
        if (shape.externalCount && n > 200) n = 255 - n;  // 201 to 255 stand for 54 down to 0
        for (int64_t i = 0; i < n; ++i)
            if (!walkShape(shape.items[0], io, values)) return false;
        return true;
    }
    case ShapeNode::Kind::MarkerList:
        for (;;) {
            int64_t marker = 0;
            if (!io.number(Prim::Byte, marker)) return false;
            if (marker == 11) return true;
            // The marker is pushed before its body so that a choice inside the body can branch on
            // it as the last value.
            values.push_back(marker);
            if (!walkShape(shape.items[0], io, values)) return false;
            if (io.atEnd()) return true;
        }
    }
    return false;
}

// On first call, every shape in the opcode, statement, token and built-in tables (256 each, in
// that order) is parsed once. A malformed shape string in any table throws from that first call.
const ShapeNode& shapeOf(Table table, uint8_t number) {
    static const auto shapes = [] {
        std::array<std::array<ShapeNode, 256>, 4> all;
        const CodeKind kinds[4] = {CodeKind::Opcode, CodeKind::Statement, CodeKind::Token, CodeKind::Builtin};
        for (int t = 0; t < 4; ++t)
            for (int n = 0; n < 256; ++n)
                all[t][n] = parseShape(codeInfo(kinds[t], static_cast<uint8_t>(n)).shape);
        return all;
    }();
    return shapes[static_cast<int>(table)][number];
}

// Rewrites the member-table notation into the shape notation, token by token. Spaces and commas
// separate tokens, so "o, n" becomes "O E" and "[source]" becomes "$source". Any unknown token
// throws invalid_argument.
std::string memberNotationToShape(std::string_view notation) {
    std::string shape;
    size_t i = 0;
    while (i < notation.size()) {
        if (notation[i] == ' ' || notation[i] == ',') {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < notation.size() && notation[end] != ' ' && notation[end] != ',') ++end;
        const std::string_view op = notation.substr(i, end - i);
        i = end;
        const char* part = nullptr;
        std::string named;  // [name]: an operand form of its own, one of the named shapes above
        if (op == "n" || op == "n:8" || op == "n:16" || op == "nR" || op == "f" || op == "s" || op == "v") part = "E";
        else if (op == "o") part = "O";
        else if (op == "ol") part = "Q";
        else if (op == "to") part = "T";
        else if (op == "rect") part = "R";
        else if (op == "h") part = "a";
        else if (op == "r" || op == "b") part = "b";
        else if (op == "nl") part = "m(E)";
        else if (op.size() > 2 && op.front() == '[' && op.back() == ']') named = "$" + std::string(op.substr(1, op.size() - 2));
        else throw std::invalid_argument("member operand \"" + std::string(op) + "\" is not in the member notation");
        // Parts are joined by single spaces, which parseSeq skips.
        if (!shape.empty()) shape += ' ';
        shape += named.empty() ? std::string(part) : named;
    }
    return shape;
}

// Parses a member's statement or expression shape on first request and keeps it in a map, whose
// elements stay at the same address, so the returned pointer stays valid for later calls. The key
// cannot collide because code * 2 + 1 stays below 512; for example, type 3, code 5, expression
// side is 1536 + 10 + 1 = 1547.
const ShapeNode* memberShapeOf(uint8_t type, uint8_t code, bool expressionSide) {
    static std::map<int, ShapeNode> cache;
    const MemberInfo& info = memberInfo(type, code);
    if (expressionSide ? !info.hasExpression() : !info.hasStatement()) return nullptr;
    const int key = type * 512 + code * 2 + (expressionSide ? 1 : 0);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, parseShape(memberNotationToShape(expressionSide ? info.expressionShape : info.statementShape))).first;
    return &it->second;
}

}  // namespace ferry::listing
