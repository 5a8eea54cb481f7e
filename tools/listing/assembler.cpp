// The assembler: reads a listing and writes the image. Sections first (skip, resource,
// data, raw), then `code` and the statements, each walked by the shape of its code table
// entry, so the operands a listing must give are exactly those the runtime reads.
//
// Diagnostics name the code and the operand it expected, at the token that is wrong; when
// an operand is missing at the end of a line, at the place right after the last token of
// that line (not at the next line, where the reader found out).
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "interp/codes.h"
#include "objects/object_codes.h"
#include "listing/listing.h"
#include "listing/shape.h"

namespace ferry::listing {
namespace {

struct Tok {
    enum Kind { Word, String, End } kind = End;
    std::string text;  // a word, or the bytes of a string
    int line = 0, column = 0;  // where it starts
    int endColumn = 0;         // the column right after it (on the same line)
};

// Splits a listing into words and strings; ';' starts a comment to the end of the line.
std::vector<Tok> tokenize(const std::string& src) {
    std::vector<Tok> out;
    int line = 1;
    size_t lineStart = 0;
    size_t i = 0;
    auto column = [&](size_t at) { return static_cast<int>(at - lineStart) + 1; };
    auto fail = [&](size_t at, const std::string& what) { throw AssemblyError(line, column(at), what); };
    while (i < src.size()) {
        const char c = src[i];
        if (c == '\n') {
            ++line;
            lineStart = ++i;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == ';') {
            while (i < src.size() && src[i] != '\n') ++i;
        } else if (c == '"') {
            Tok t{Tok::String, "", line, column(i), 0};
            const size_t open = i++;
            while (i < src.size() && src[i] != '"') {
                if (src[i] == '\n') fail(open, "a text runs past the end of its line");
                if (src[i] == '\\') {
                    if (i + 1 >= src.size()) fail(i, "a text ends in a backslash");
                    const char e = src[i + 1];
                    if (e == 'x') {
                        int v = 0;
                        const char* end = src.data() + std::min(i + 4, src.size());
                        auto r = std::from_chars(src.data() + i + 2, end, v, 16);
                        if (i + 4 > src.size() || r.ptr != src.data() + i + 4)
                            fail(i, "\\x needs two hexadecimal digits");
                        t.text += static_cast<char>(v);
                        i += 4;
                    } else if (e == 'n' || e == 'r' || e == 't' || e == '"' || e == '\\' || e == '0') {
                        t.text += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e == '0' ? '\0' : e;
                        i += 2;
                    } else {
                        fail(i, std::string("unknown escape \\") + e);
                    }
                } else {
                    t.text += src[i++];
                }
            }
            if (i >= src.size()) fail(open, "a text is not closed");
            ++i;
            t.endColumn = column(i);
            out.push_back(std::move(t));
        } else {
            Tok t{Tok::Word, "", line, column(i), 0};
            while (i < src.size() && src[i] != ' ' && src[i] != '\t' && src[i] != '\n' && src[i] != '\r' &&
                   src[i] != ';' && src[i] != '"')
                t.text += src[i++];
            t.endColumn = column(i);
            out.push_back(std::move(t));
        }
    }
    out.push_back(Tok{Tok::End, "", line, column(i), column(i)});
    return out;
}

// A whole number of the listing: decimal or 0x hexadecimal, with an optional minus sign.
// False when the word is not one or does not fit 64 bits.
bool parseInt(const std::string& s, int64_t& v) {
    const char* b = s.data();
    const char* e = b + s.size();
    bool neg = false;
    if (b < e && *b == '-') neg = true, ++b;
    int base = 10;
    if (e - b > 2 && b[0] == '0' && (b[1] == 'x' || b[1] == 'X')) base = 16, b += 2;
    uint64_t u = 0;
    auto r = std::from_chars(b, e, u, base);
    if (r.ec != std::errc() || r.ptr != e || b == e) return false;
    constexpr uint64_t kMinMagnitude = uint64_t{1} << 63;  // of -9223372036854775808
    if (neg) {
        if (u > kMinMagnitude) return false;
        v = u == kMinMagnitude ? INT64_MIN : -static_cast<int64_t>(u);
    } else {
        if (u > static_cast<uint64_t>(INT64_MAX)) return false;
        v = static_cast<int64_t>(u);
    }
    return true;
}

class Assembler;

// The assembler's side of the operand walk: reads listing words and writes bytes.
class TextReader final : public OperandIO {
public:
    explicit TextReader(Assembler& a) : a_(a) {}
    void operand(const ShapeNode& node) override;
    bool number(Prim kind, int64_t& value) override;
    bool expression() override;
    bool builtin() override;
    bool nestedRun() override;
    bool unknown() override;
    bool atEnd() override;
    bool memberCode(uint8_t type, int64_t& value) override;

private:
    Assembler& a_;
};

class Assembler {
public:
    explicit Assembler(const std::string& text) : toks(tokenize(text)) {}

    std::vector<uint8_t> out;
    std::vector<Tok> toks;
    size_t i = 0;
    int depth = 0;  // expressions and nested runs open around the current token
    std::map<std::string, size_t> labels;
    struct Fixup {
        size_t at;
        std::string label;
        bool relative;
        int line, column;
    };
    std::vector<Fixup> fixups;

    // The code whose operands are being read, for the diagnostics: its name, the operand
    // it reads now and the one before.
    struct Frame {
        std::string code;
        std::string current;   // with its range, for "expects ..."
        std::string currentName;
        std::string previous;  // the name alone, for "after its ..."
    };
    std::vector<Frame> frames;

    // Opens the operands of one code for the diagnostics; closed when it goes out of scope.
    struct CodeScope {
        Assembler& a;
        CodeScope(Assembler& a, std::string code) : a(a) { a.frames.push_back(Frame{std::move(code), "", "", ""}); }
        ~CodeScope() { a.frames.pop_back(); }
    };

    // Expressions and nested runs nest by recursion; a bound keeps a hostile listing from
    // running out of stack.
    struct DepthScope {
        Assembler& a;
        explicit DepthScope(Assembler& a) : a(a) {
            if (++a.depth > kMaxListingNesting)
                a.fail("expressions and nested runs are nested more than " + std::to_string(kMaxListingNesting) +
                       " deep");
        }
        ~DepthScope() { --a.depth; }
    };

    [[noreturn]] void failAt(const Tok& t, const std::string& what) { throw AssemblyError(t.line, t.column, what); }
    [[noreturn]] void fail(const std::string& what) { failAt(toks[i], what); }

    // Something expected is not here. When the word that stands here is on a later line
    // (or the listing ends), the thing is missing from the end of the line before: the
    // error points right after its last token.
    // `operandLevel`: what is missing is the operand being read (the message names it from
    // the code's shape); otherwise a closing word of the listing's own syntax.
    [[noreturn]] void expected(const std::string& what, bool operandLevel = true) {
        const Tok& t = toks[i];
        std::string message;
        if (operandLevel && !frames.empty() && !frames.back().current.empty()) {
            const Frame& f = frames.back();
            message = f.code + " expects " + f.current +
                      (f.previous.empty() ? " as its first operand" : " after its " + withoutArticle(f.previous));
        } else {
            message = what + " expected";
        }
        message += t.kind == Tok::End ? ", found the end of the listing"
                   : t.kind == Tok::String ? ", found a text"
                                           : ", found '" + t.text + "'";
        if (i > 0 && (t.kind == Tok::End || t.line > toks[i - 1].line))
            throw AssemblyError(toks[i - 1].line, toks[i - 1].endColumn, message);
        failAt(t, message);
    }

    static std::string withoutArticle(const std::string& s) {
        if (s.rfind("a ", 0) == 0) return s.substr(2);
        if (s.rfind("an ", 0) == 0) return s.substr(3);
        return s;
    }

    const Tok& peek() const { return toks[i]; }
    bool peekWord(const char* w) const { return toks[i].kind == Tok::Word && toks[i].text == w; }
    const Tok& next(const char* what) {
        if (toks[i].kind == Tok::End) expected(what);
        return toks[i++];
    }
    void expect(const char* w) {
        if (!peekWord(w)) expected(std::string("'") + w + "'", w[0] == '[');
        ++i;
    }

    void put(uint64_t v, int n) {
        for (int k = 0; k < n; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
    }

    // A whole number for an operand of kind `p`, checked against the operand's range.
    int64_t integer(Prim p, int64_t lo, int64_t hi) {
        const Tok& t = peek();
        int64_t v;
        if (t.kind != Tok::Word || t.text.empty() || !parseInt(t.text, v)) {
            if (t.kind == Tok::Word && looksNumeric(t.text))
                fail("the number " + t.text + " does not fit " + primName(p) + " (" + primRange(p) + ")");
            expected("a number");
        }
        if (v < lo || v > hi) fail("the number " + t.text + " does not fit " + primName(p) + " (" + primRange(p) + ")");
        ++i;
        return v;
    }

    static bool looksNumeric(const std::string& s) {
        const size_t d = s[0] == '-' ? 1 : 0;
        return s.size() > d && s[d] >= '0' && s[d] <= '9';
    }

    // A float operand: decimal, `inf`, or 0x and the raw bits (which must fit the operand).
    uint64_t floatBits(bool single) {
        const Prim p = single ? Prim::Single : Prim::Double;
        const Tok& t = peek();
        if (t.kind != Tok::Word) expected("a number");
        if (t.text.size() > 2 && t.text[0] == '0' && (t.text[1] == 'x' || t.text[1] == 'X')) {
            uint64_t bits = 0;
            const char* end = t.text.data() + t.text.size();
            const auto r = std::from_chars(t.text.data() + 2, end, bits, 16);
            if (r.ptr != end || (r.ec == std::errc() && single && bits > 0xFFFFFFFFu) ||
                r.ec == std::errc::result_out_of_range)
                fail("the bits " + t.text + " do not fit " + primName(p) + " (" + (single ? "32" : "64") +
                     " bits: at most " + (single ? "0xFFFFFFFF" : "0xFFFFFFFFFFFFFFFF") + ")");
            if (r.ec != std::errc()) expected("a number");
            ++i;
            return bits;
        }
        double d;
        auto r = std::from_chars(t.text.data(), t.text.data() + t.text.size(), d);
        if (r.ec == std::errc::result_out_of_range)
            fail("the number " + t.text + " does not fit " + primName(p));
        if (r.ec != std::errc() || r.ptr != t.text.data() + t.text.size()) {
            if (t.text == "inf" || t.text == "-inf")
                d = t.text[0] == '-' ? -HUGE_VAL : HUGE_VAL;
            else
                expected("a number");
        }
        ++i;
        if (single) {
            const float f = static_cast<float>(d);
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            return bits;
        }
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        return bits;
    }

    // A code operand: its name in the table, or #N.
    int codeNumber(CodeKind kind) {
        const Tok& t = peek();
        if (t.kind != Tok::Word) return -1;
        if (t.text.size() > 1 && t.text[0] == '#') {
            int64_t v;
            if (!parseInt(t.text.substr(1), v) || v < 0 || v > 255) fail("a code byte #0 to #255 expected, found '" + t.text + "'");
            ++i;
            return static_cast<int>(v);
        }
        const int n = codeByName(kind, t.text);
        if (n >= 0) ++i;
        return n;
    }

    // { items }: bytes, texts, and `w N`, `d N`, `f X`, `F X` for wider values.
    void byteBlock() {
        expect("{");
        while (!peekWord("}")) {
            if (peek().kind == Tok::End) expected("'}'", false);
            const Tok& t = next("'}'");
            if (t.kind == Tok::String) {
                out.insert(out.end(), t.text.begin(), t.text.end());
            } else if (t.text == "w") {
                put(static_cast<uint64_t>(integer(Prim::Half, -32768, 65535)), 2);
            } else if (t.text == "d") {
                put(static_cast<uint64_t>(integer(Prim::Dword, INT32_MIN, UINT32_MAX)), 4);
            } else if (t.text == "f") {
                put(floatBits(true), 4);
            } else if (t.text == "F") {
                put(floatBits(false), 8);
            } else {
                --i;
                out.push_back(static_cast<uint8_t>(integer(Prim::Byte, -128, 255)));
            }
        }
        ++i;
    }

    void section(uint8_t tag, bool lengthCountsItself) {
        out.push_back(tag);
        const size_t at = out.size();
        put(0, 4);
        byteBlock();
        const uint32_t len = static_cast<uint32_t>(out.size() - at - 4 + (lengthCountsItself ? 4 : 0));
        std::memcpy(out.data() + at, &len, 4);
    }

    void defineLabel(const Tok& at, const std::string& name) {
        if (name.empty()) failAt(at, "a label needs a name");
        if (!labels.emplace(name, out.size()).second) failAt(at, "label '" + name + "' is defined twice");
    }

    // Statements until the end of the listing, or until >> for a nested run.
    void statements(bool nested) {
        while (peek().kind != Tok::End) {
            if (nested && peekWord(">>")) {
                ++i;
                return;
            }
            statement();
        }
        if (nested) expected("'>>' (the end of the nested run)", false);
    }

    void statement() {
        const Tok& t = peek();
        if (t.kind != Tok::Word) fail("a statement expected, found a text");
        if (t.text.size() > 1 && t.text.back() == ':') {
            defineLabel(t, t.text.substr(0, t.text.size() - 1));
            ++i;
            return;
        }
        if (t.text == "routine") {
            ++i;
            const Tok& name = next("a routine name");
            if (name.kind != Tok::Word) failAt(name, "a routine name expected, found a text");
            defineLabel(name, name.text);
            int64_t header = 0;
            int64_t v;
            if (peek().kind == Tok::Word && peek().line == name.line && parseInt(peek().text, v))
                header = integer(Prim::Dword, INT32_MIN, UINT32_MAX);
            put(static_cast<uint64_t>(header), 4);
            return;
        }
        if (t.text == "db") {
            ++i;
            byteBlock();
            return;
        }
        TextReader io(*this);
        std::vector<int64_t> values;
        if (t.text == "opStatement") {
            ++i;
            out.push_back(0);
            const int st = codeNumber(CodeKind::Statement);
            if (st < 0) {
                CodeScope scope(*this, "opStatement");
                frames.back().current = "a statement code (a name or a number 0 to 255)";
                out.push_back(static_cast<uint8_t>(integer(Prim::Byte, 0, 255)));
                return;
            }
            CodeScope scope(*this, std::string(codeInfo(CodeKind::Statement, static_cast<uint8_t>(st)).name));
            out.push_back(static_cast<uint8_t>(st));
            walk(shapeOf(Table::Statement, static_cast<uint8_t>(st)), io, values);
            return;
        }
        const int st = codeByName(CodeKind::Statement, t.text);
        if (st >= 0) {
            ++i;
            CodeScope scope(*this, t.text);
            out.push_back(0);
            out.push_back(static_cast<uint8_t>(st));
            walk(shapeOf(Table::Statement, static_cast<uint8_t>(st)), io, values);
            return;
        }
        const int op = codeNumber(CodeKind::Opcode);
        if (op < 0) fail("unknown statement '" + t.text + "'");
        CodeScope scope(*this, t.text);
        out.push_back(static_cast<uint8_t>(op));
        walk(shapeOf(Table::Opcode, static_cast<uint8_t>(op)), io, values);
    }

    void walk(const ShapeNode& shape, TextReader& io, std::vector<int64_t>& values) {
        if (!walkShape(shape, io, values)) fail("operands that cannot be read");
    }

    std::vector<uint8_t> run() {
        bool dataSeen = false, rawSeen = false;
        while (peek().kind != Tok::End) {
            if (peekWord("skip")) {
                ++i;
                section(10, true);
            } else if (peekWord("resource")) {
                ++i;
                section(18, false);
            } else if (peekWord("data")) {
                ++i;
                uint8_t tag = 0;
                if (peekWord("tag")) {
                    ++i;
                    tag = static_cast<uint8_t>(integer(Prim::Byte, 0, 255));
                }
                section(tag, true);
                dataSeen = true;
            } else if (peekWord("raw")) {
                ++i;
                byteBlock();
                rawSeen = true;
            } else if (peekWord("code")) {
                ++i;
                if (!dataSeen && !rawSeen) {  // an empty data section by default
                    out.push_back(0);
                    put(4, 4);
                }
                statements(false);
            } else {
                fail("skip, resource, data, raw or code expected, found " +
                     (peek().kind == Tok::String ? std::string("a text") : "'" + peek().text + "'"));
            }
        }
        for (const Fixup& f : fixups) {
            auto it = labels.find(f.label);
            if (it == labels.end()) throw AssemblyError(f.line, f.column, "unknown label '" + f.label + "'");
            const int64_t v = f.relative ? static_cast<int64_t>(it->second) - static_cast<int64_t>(f.at + 4)
                                         : static_cast<int64_t>(it->second);
            const uint32_t u = static_cast<uint32_t>(v);
            std::memcpy(out.data() + f.at, &u, 4);
        }
        return out;
    }
};

// The image ends here: at the end of the listing, or where `]!` says an expression ran to
// the end of the image (the disassembler's lists and markers stop there too).
// The disassembler stops an operand list where the image ends: what follows is then the end
// of the listing, the close of an enclosing expression cut off the same way (]!), or the close
// of the nested run the statement sits in (>>).
bool TextReader::atEnd() { return a_.peek().kind == Tok::End || a_.peekWord("]!") || a_.peekWord(">>"); }

void TextReader::operand(const ShapeNode& node) {
    if (a_.frames.empty()) return;
    Assembler::Frame& f = a_.frames.back();
    f.previous = f.currentName;
    f.currentName = node.label.empty() ? primName(node.prim) : "a " + std::string(node.label);
    f.current = f.currentName;
    if (!primRange(node.prim).empty()) f.current += " (" + primRange(node.prim) + ")";
}

bool TextReader::number(Prim kind, int64_t& value) {
    Assembler& a = a_;
    value = 0;
    switch (kind) {
    case Prim::Byte: value = a.integer(kind, -128, 255) & 0xFF; a.put(static_cast<uint64_t>(value), 1); return true;
    case Prim::Half: value = a.integer(kind, -32768, 65535) & 0xFFFF; a.put(static_cast<uint64_t>(value), 2); return true;
    case Prim::Dword: value = a.integer(kind, INT32_MIN, UINT32_MAX); a.put(static_cast<uint64_t>(value), 4); return true;
    case Prim::Jump:
    case Prim::Address:
        if (a.peek().kind == Tok::Word && a.peek().text.size() > 1 && a.peek().text[0] == '@') {
            a.fixups.push_back({a.out.size(), a.peek().text.substr(1), kind == Prim::Jump, a.peek().line, a.peek().column});
            ++a.i;
            a.put(0, 4);
        } else {
            value = a.integer(kind, INT32_MIN, UINT32_MAX);
            a.put(static_cast<uint64_t>(value), 4);
        }
        return true;
    case Prim::Single: a.put(a.floatBits(true), 4); return true;
    case Prim::Double: a.put(a.floatBits(false), 8); return true;
    case Prim::Text: {
        const Tok& t = a.peek();
        if (t.kind == Tok::String) {
            if (t.text.size() > 32767) a.fail("a literal text is longer than 32767 bytes");
            value = static_cast<int64_t>(t.text.size());
            a.put(static_cast<uint64_t>(value), 2);
            a.out.insert(a.out.end(), t.text.begin(), t.text.end());
            ++a.i;
            return true;
        }
        if (t.kind == Tok::Word && t.text.size() > 1 && t.text[0] == '!') {
            if (!parseInt(t.text.substr(1), value) || value < -32768 || value > 32767)
                a.fail("the bare length " + t.text + " does not fit a literal text's length (-32768 to 32767)");
            a.put(static_cast<uint64_t>(value), 2);  // a bare length, no bytes
            ++a.i;
            return true;
        }
        a.expected("a text");
    }
    default: return false;
    }
}

bool TextReader::expression() {
    Assembler& a = a_;
    a.expect("[");
    Assembler::DepthScope depth(a);
    for (;;) {
        const Tok& t = a.peek();
        if (t.kind == Tok::End) {
            a.expected("']' (the end of the expression)", false);
        }
        if (t.kind == Tok::Word && t.text == "]") {
            ++a.i;
            a.out.push_back(11);
            return true;
        }
        if (t.kind == Tok::Word && t.text == "]!") {  // no end byte: the image ends here
            ++a.i;
            return true;
        }
        // Shorthands: a text is a text literal, a plain number a double literal.
        if (t.kind == Tok::String) {
            a.out.push_back(tkLiteral);
            a.out.push_back(0);
            int64_t len;
            if (!number(Prim::Text, len)) return false;
            continue;
        }
        if (Assembler::looksNumeric(t.text)) {
            a.out.push_back(tkLiteral);
            a.out.push_back(7);
            a.put(a.floatBits(false), 8);
            continue;
        }
        const int tk = a.codeNumber(CodeKind::Token);
        if (tk < 0) a.fail("unknown expression token '" + t.text + "'");
        Assembler::CodeScope scope(a, t.kind == Tok::Word ? a.toks[a.i - 1].text : "a token");
        a.out.push_back(static_cast<uint8_t>(tk));
        std::vector<int64_t> values;
        if (!walkShape(shapeOf(Table::Token, static_cast<uint8_t>(tk)), *this, values)) return false;
    }
}

bool TextReader::builtin() {
    const Tok& t = a_.peek();
    const int n = a_.codeNumber(CodeKind::Builtin);
    if (n < 0) {
        if (t.kind == Tok::Word && t.line == a_.toks[a_.i - 1].line)
            a_.fail("unknown built-in function '" + t.text + "'");
        a_.expected("a built-in function");
    }
    Assembler::CodeScope scope(a_, a_.toks[a_.i - 1].text);
    a_.out.push_back(static_cast<uint8_t>(n));
    std::vector<int64_t> values;
    return walkShape(shapeOf(Table::Builtin, static_cast<uint8_t>(n)), *this, values);
}

bool TextReader::nestedRun() {
    if (!a_.peekWord("<<")) return true;
    ++a_.i;
    Assembler::DepthScope depth(a_);
    a_.out.push_back(33);
    a_.statements(true);
    return true;
}

// A member code: the member's name within its type, or a number.
bool TextReader::memberCode(uint8_t type, int64_t& value) {
    const Tok& t = a_.peek();
    if (t.kind == Tok::Word && !parseInt(t.text, value)) {
        const int code = memberByName(type, t.text);
        if (code < 0) a_.fail("object type " + std::to_string(type) + " has no member '" + t.text + "'");
        ++a_.i;
        value = code;
        a_.out.push_back(static_cast<uint8_t>(code));
        return true;
    }
    return number(Prim::Byte, value);
}

bool TextReader::unknown() {
    a_.fail("this assembler does not decode these operands yet; write them with db { }");
}

}  // namespace

std::vector<uint8_t> assemble(const std::string& text) { return Assembler(text).run(); }

}  // namespace ferry::listing
