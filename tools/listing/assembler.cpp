// The assembler: reads a listing and writes the image. Sections first (skip, resource,
// data, raw), then `code` and the statements, each walked by the shape of its code table
// entry, so the operands a listing must give are exactly those the runtime reads.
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
    int line = 0;
};

// Splits a listing into words and strings; ';' starts a comment to the end of the line.
std::vector<Tok> tokenize(const std::string& src) {
    std::vector<Tok> out;
    int line = 1;
    size_t i = 0;
    auto fail = [&](const std::string& what) {
        throw AssemblyError("line " + std::to_string(line) + ": " + what);
    };
    while (i < src.size()) {
        const char c = src[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == ';') {
            while (i < src.size() && src[i] != '\n') ++i;
        } else if (c == '"') {
            Tok t{Tok::String, "", line};
            ++i;
            while (i < src.size() && src[i] != '"') {
                if (src[i] == '\n') fail("a text runs past the end of its line");
                if (src[i] == '\\') {
                    if (i + 1 >= src.size()) fail("a text ends in a backslash");
                    const char e = src[i + 1];
                    if (e == 'x' && i + 3 < src.size()) {
                        int v = 0;
                        auto r = std::from_chars(src.data() + i + 2, src.data() + i + 4, v, 16);
                        if (r.ptr != src.data() + i + 4) fail("\\x needs two hexadecimal digits");
                        t.text += static_cast<char>(v);
                        i += 4;
                    } else if (e == 'n' || e == 'r' || e == 't' || e == '"' || e == '\\' || e == '0') {
                        t.text += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e == '0' ? '\0' : e;
                        i += 2;
                    } else {
                        fail(std::string("unknown escape \\") + e);
                    }
                } else {
                    t.text += src[i++];
                }
            }
            if (i >= src.size()) fail("a text is not closed");
            ++i;
            out.push_back(t);
        } else {
            Tok t{Tok::Word, "", line};
            while (i < src.size() && src[i] != ' ' && src[i] != '\t' && src[i] != '\n' && src[i] != '\r' &&
                   src[i] != ';' && src[i] != '"')
                t.text += src[i++];
            out.push_back(t);
        }
    }
    out.push_back(Tok{Tok::End, "", line});
    return out;
}

class Assembler;

// The assembler's side of the operand walk: reads listing words and writes bytes.
class TextReader final : public OperandIO {
public:
    explicit TextReader(Assembler& a) : a_(a) {}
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
    std::map<std::string, size_t> labels;
    struct Fixup {
        size_t at;
        std::string label;
        bool relative;
        int line;
    };
    std::vector<Fixup> fixups;

    [[noreturn]] void fail(const std::string& what) {
        throw AssemblyError("line " + std::to_string(toks[i].line) + ": " + what);
    }
    const Tok& peek() const { return toks[i]; }
    bool peekWord(const char* w) const { return toks[i].kind == Tok::Word && toks[i].text == w; }
    const Tok& next() {
        if (toks[i].kind == Tok::End) fail("the listing ends too early");
        return toks[i++];
    }
    void expect(const char* w) {
        if (!peekWord(w)) fail(std::string("'") + w + "' expected, found '" + peek().text + "'");
        ++i;
    }

    void put(uint64_t v, int n) {
        for (int k = 0; k < n; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
    }

    static bool parseInt(const std::string& s, int64_t& v) {
        const char* b = s.data();
        const char* e = b + s.size();
        bool neg = false;
        if (b < e && *b == '-') neg = true, ++b;
        int base = 10;
        if (e - b > 2 && b[0] == '0' && (b[1] == 'x' || b[1] == 'X')) base = 16, b += 2;
        uint64_t u = 0;
        auto r = std::from_chars(b, e, u, base);
        if (r.ec != std::errc() || r.ptr != e) return false;
        v = neg ? -static_cast<int64_t>(u) : static_cast<int64_t>(u);
        return true;
    }

    int64_t integer(int64_t lo, int64_t hi) {
        const Tok& t = next();
        int64_t v;
        if (t.kind != Tok::Word || !parseInt(t.text, v)) fail("a number expected, found '" + t.text + "'");
        if (v < lo || v > hi) fail("the number " + t.text + " does not fit its operand");
        return v;
    }

    // A float operand: decimal, or 0x and the raw bits.
    uint64_t floatBits(bool single) {
        const Tok& t = next();
        if (t.text.size() > 2 && t.text[0] == '0' && (t.text[1] == 'x' || t.text[1] == 'X')) {
            int64_t v;
            if (!parseInt(t.text, v)) fail("bad float bits '" + t.text + "'");
            return static_cast<uint64_t>(v);
        }
        double d;
        auto r = std::from_chars(t.text.data(), t.text.data() + t.text.size(), d);
        if (r.ec != std::errc() || r.ptr != t.text.data() + t.text.size()) {
            if (t.text == "inf" || t.text == "-inf") {
                d = t.text[0] == '-' ? -HUGE_VAL : HUGE_VAL;
            } else {
                fail("a number expected, found '" + t.text + "'");
            }
        }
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
            if (!parseInt(t.text.substr(1), v) || v < 0 || v > 255) fail("bad code byte '" + t.text + "'");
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
            const Tok& t = next();
            if (t.kind == Tok::String) {
                out.insert(out.end(), t.text.begin(), t.text.end());
            } else if (t.text == "w") {
                put(static_cast<uint64_t>(integer(-32768, 65535)), 2);
            } else if (t.text == "d") {
                put(static_cast<uint64_t>(integer(INT32_MIN, UINT32_MAX)), 4);
            } else if (t.text == "f") {
                put(floatBits(true), 4);
            } else if (t.text == "F") {
                put(floatBits(false), 8);
            } else {
                int64_t v;
                if (!parseInt(t.text, v) || v < -128 || v > 255) fail("a byte expected, found '" + t.text + "'");
                out.push_back(static_cast<uint8_t>(v));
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

    void defineLabel(const std::string& name) {
        if (!labels.emplace(name, out.size()).second) fail("label '" + name + "' is defined twice");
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
        if (nested) fail("'>>' expected before the end of the listing");
    }

    void statement() {
        const Tok& t = peek();
        if (t.kind != Tok::Word) fail("a statement expected, found a text");
        if (t.text.size() > 1 && t.text.back() == ':') {
            defineLabel(t.text.substr(0, t.text.size() - 1));
            ++i;
            return;
        }
        if (t.text == "routine") {
            ++i;
            const Tok& name = next();
            defineLabel(name.text);
            int64_t header = 0;
            int64_t v;
            if (peek().kind == Tok::Word && parseInt(peek().text, v)) header = integer(INT32_MIN, UINT32_MAX);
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
                out.push_back(static_cast<uint8_t>(integer(0, 255)));
                return;
            }
            out.push_back(static_cast<uint8_t>(st));
            if (!walkShape(shapeOf(Table::Statement, static_cast<uint8_t>(st)), io, values)) fail("bad operands");
            return;
        }
        const int st = codeByName(CodeKind::Statement, t.text);
        if (st >= 0) {
            ++i;
            out.push_back(0);
            out.push_back(static_cast<uint8_t>(st));
            if (!walkShape(shapeOf(Table::Statement, static_cast<uint8_t>(st)), io, values))
                fail("bad operands for " + t.text);
            return;
        }
        const int op = codeNumber(CodeKind::Opcode);
        if (op < 0) fail("unknown statement '" + t.text + "'");
        out.push_back(static_cast<uint8_t>(op));
        if (!walkShape(shapeOf(Table::Opcode, static_cast<uint8_t>(op)), io, values)) fail("bad operands");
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
                    tag = static_cast<uint8_t>(integer(0, 255));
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
                fail("skip, resource, data, raw or code expected, found '" + peek().text + "'");
            }
        }
        for (const Fixup& f : fixups) {
            auto it = labels.find(f.label);
            if (it == labels.end()) throw AssemblyError("line " + std::to_string(f.line) + ": unknown label '" + f.label + "'");
            const int64_t v = f.relative ? static_cast<int64_t>(it->second) - static_cast<int64_t>(f.at + 4)
                                         : static_cast<int64_t>(it->second);
            const uint32_t u = static_cast<uint32_t>(v);
            std::memcpy(out.data() + f.at, &u, 4);
        }
        return out;
    }
};

bool TextReader::atEnd() { return a_.peek().kind == Tok::End; }

bool TextReader::number(Prim kind, int64_t& value) {
    Assembler& a = a_;
    value = 0;
    switch (kind) {
    case Prim::Byte: value = a.integer(-128, 255) & 0xFF; a.put(static_cast<uint64_t>(value), 1); return true;
    case Prim::Half: value = a.integer(-32768, 65535) & 0xFFFF; a.put(static_cast<uint64_t>(value), 2); return true;
    case Prim::Dword: value = a.integer(INT32_MIN, UINT32_MAX); a.put(static_cast<uint64_t>(value), 4); return true;
    case Prim::Jump:
    case Prim::Address:
        if (a.peek().kind == Tok::Word && a.peek().text.size() > 1 && a.peek().text[0] == '@') {
            a.fixups.push_back({a.out.size(), a.peek().text.substr(1), kind == Prim::Jump, a.peek().line});
            ++a.i;
            a.put(0, 4);
        } else {
            value = a.integer(INT32_MIN, UINT32_MAX);
            a.put(static_cast<uint64_t>(value), 4);
        }
        return true;
    case Prim::Single: a.put(a.floatBits(true), 4); return true;
    case Prim::Double: a.put(a.floatBits(false), 8); return true;
    case Prim::Text: {
        const Tok& t = a.next();
        if (t.kind == Tok::String) {
            if (t.text.size() > 32767) a.fail("a literal text is longer than 32767 bytes");
            value = static_cast<int64_t>(t.text.size());
            a.put(static_cast<uint64_t>(value), 2);
            a.out.insert(a.out.end(), t.text.begin(), t.text.end());
            return true;
        }
        if (t.text.size() > 1 && t.text[0] == '!' && Assembler::parseInt(t.text.substr(1), value) &&
            value >= -32768 && value <= 32767) {
            a.put(static_cast<uint64_t>(value), 2);  // a bare length, no bytes
            return true;
        }
        a.fail("a text expected, found '" + t.text + "'");
    }
    default: return false;
    }
}

bool TextReader::expression() {
    Assembler& a = a_;
    a.expect("[");
    for (;;) {
        const Tok& t = a.peek();
        if (t.kind == Tok::End) a.fail("']' expected before the end of the listing");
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
        int64_t v;
        if (Assembler::parseInt(t.text, v) || (!t.text.empty() && (std::isdigit(static_cast<unsigned char>(t.text[0])) ||
                                                                  (t.text[0] == '-' && t.text.size() > 1)))) {
            a.out.push_back(tkLiteral);
            a.out.push_back(7);
            a.put(a.floatBits(false), 8);
            continue;
        }
        const int tk = a.codeNumber(CodeKind::Token);
        if (tk < 0) a.fail("unknown expression token '" + t.text + "'");
        a.out.push_back(static_cast<uint8_t>(tk));
        std::vector<int64_t> values;
        if (!walkShape(shapeOf(Table::Token, static_cast<uint8_t>(tk)), *this, values)) return false;
    }
}

bool TextReader::builtin() {
    const int n = a_.codeNumber(CodeKind::Builtin);
    if (n < 0) a_.fail("unknown built-in function '" + a_.peek().text + "'");
    a_.out.push_back(static_cast<uint8_t>(n));
    std::vector<int64_t> values;
    return walkShape(shapeOf(Table::Builtin, static_cast<uint8_t>(n)), *this, values);
}

bool TextReader::nestedRun() {
    if (!a_.peekWord("<<")) return true;
    ++a_.i;
    a_.out.push_back(33);
    a_.statements(true);
    return true;
}

// A member code: the member's name within its type, or a number.
bool TextReader::memberCode(uint8_t type, int64_t& value) {
    const Tok& t = a_.peek();
    if (t.kind == Tok::Word && !Assembler::parseInt(t.text, value)) {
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
