#include "listing/shape.h"

#include <array>
#include <map>
#include <stdexcept>
#include <string>

#include "interp/codes.h"
#include "objects/object_codes.h"

namespace ferry::listing {
namespace {

// Named sub-shapes used by several codes.
const std::map<std::string, std::string, std::less<>>& namedShapes() {
    static const std::map<std::string, std::string, std::less<>> m = {
        // A call argument: by value (an expression) or by reference (kind, index, and the
        // pass-through slot or the element marker with its subscripts).
        {"arg", "b{13-28:h{65535:b|*:}|9,29-255:h{65535:b|*:b{3,29,38:^2{9:S|*:^2e}|*:}}|*:E}"},
        // A field of a record declaration; the marker read by m() is the field type.
        {"field", "{1-7:|8:E|*:L b h ^1{21:E|*:}}"},
        // A field assignment through a record parameter.
        {"recparam", "b{37:b{63:b h ^1{1-8:E|14-21:S E|*:}|*:}|*:}"},
        // The source of a record copy: a parameter slot, a record, or a record-array element.
        {"recsource", "b{12:b|37:h|*:h S}"},
        // Member operands of the streams and the registry, written [name] in member tables.
        // The source of a stream copy: type, kind, slot (kind 12) or index, b, count, b.
        {"source", "b b{12:b|*:h} b E b"},
        // Array elements: form, element type, array (form 3) or slot, subscripts, count.
        {"elements", "b{3:b h|*:b b} S E"},
        // A record's array field: 37 record, or 38 record array and subscripts; then the
        // field type and field. Any other first byte: two bytes.
        {"arrayfield", "b{37:h b h|38:h S b h|*:b b}"},
        // A byte array written as a binary value: b, name, b, array (-1: a slot), b, count, b.
        {"binary", "b E b h{65535:b|*:} b E b"},
        // An argument of an external call: a type byte, then an expression (types below 30)
        // or an object index (-1: a slot byte follows).
        {"extarg", "b{0-29:E|*:h{65535:b|*:}}"},
    };
    return m;
}

class Parser {
public:
    explicit Parser(std::string_view s) : s_(s) {}

    ShapeNode parseAll() {
        ShapeNode n = parseSeq();
        if (i_ != s_.size()) fail("unexpected character");
        return n;
    }

private:
    [[noreturn]] void fail(const char* what) {
        throw std::invalid_argument(std::string("shape \"") + std::string(s_) + "\": " + what);
    }
    void skipSpaces() {
        while (i_ < s_.size() && s_[i_] == ' ') ++i_;
    }
    bool digit() const { return i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9'; }
    int64_t number() {
        if (!digit()) fail("number expected");
        int64_t v = 0;
        while (digit()) v = v * 10 + (s_[i_++] - '0');
        return v;
    }

    ShapeNode parseSeq() {
        ShapeNode seq;
        for (;;) {
            skipSpaces();
            if (i_ >= s_.size() || s_[i_] == '|' || s_[i_] == '}' || s_[i_] == ')') return seq;
            seq.items.push_back(parseItem());
        }
    }

    ShapeNode parseItem() {
        const char c = s_[i_];
        if (c == '{') return parseChoice(-1);
        if (c == '^') {
            ++i_;
            const int64_t back = number();
            return parseSelected(static_cast<int>(-1 - back));
        }
        if (digit()) {
            const int64_t operand = number();
            return parseSelected(static_cast<int>(operand));
        }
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
        if (c == '$') {
            ++i_;
            const size_t start = i_;
            while (i_ < s_.size() && s_[i_] >= 'a' && s_[i_] <= 'z') ++i_;
            auto it = namedShapes().find(s_.substr(start, i_ - start));
            if (it == namedShapes().end()) fail("unknown named shape");
            return Parser(it->second).parseAll();
        }
        static constexpr std::string_view kPrims = "bhdjafFsELSCBN?KMXeOTRQ";
        if (kPrims.find(c) == std::string_view::npos) fail("unknown operand letter");
        ++i_;
        ShapeNode n;
        n.kind = ShapeNode::Kind::Prim;
        n.prim = static_cast<Prim>(c);
        n.selector = 0;
        return n;
    }

    // A selector prefix: a choice, or one of the prims that name an object type.
    ShapeNode parseSelected(int selector) {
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

int64_t selected(const std::vector<int64_t>& values, int selector) {
    const int64_t idx = selector >= 0 ? selector : static_cast<int64_t>(values.size()) + selector;
    return idx >= 0 && idx < static_cast<int64_t>(values.size()) ? values[static_cast<size_t>(idx)] : 0;
}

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
    if (kind == 12) return io.number(Prim::Byte, v);
    if (!io.number(Prim::Half, v)) return false;
    if (kind == 29 && objectTypeInfo(static_cast<uint8_t>(type)).arrayElements) return walkSubscripts(io);
    return true;
}

bool walkObjectPrim(Prim p, int selector, OperandIO& io, std::vector<int64_t>& values) {
    int64_t kind = 0, type = 0, v = 0;
    switch (p) {
    case Prim::MemberCode:
        if (!io.memberCode(static_cast<uint8_t>(selected(values, selector)), v)) return false;
        values.push_back(v);
        return true;
    case Prim::StatementMember:
    case Prim::ExpressionMember: {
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
    default:
        if (!io.number(p, v)) return false;
        values.push_back(v);
        return true;
    }
}

}  // namespace

ShapeNode parseShape(std::string_view text) { return Parser(text).parseAll(); }

bool walkShape(const ShapeNode& shape, OperandIO& io, std::vector<int64_t>& values) {
    switch (shape.kind) {
    case ShapeNode::Kind::Prim:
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
            values.push_back(marker);
            if (!walkShape(shape.items[0], io, values)) return false;
            if (io.atEnd()) return true;
        }
    }
    return false;
}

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
        if (!shape.empty()) shape += ' ';
        shape += named.empty() ? std::string(part) : named;
    }
    return shape;
}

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
