// The disassembler: walks the image as the runtime reads it — sections, then statements,
// expressions and built-in operands by the shapes of the code tables — and prints each code
// by its name, object members by their names. Whatever it cannot decode (operands this
// version does not know, a statement cut off by the end of the image) is printed as raw bytes, so the listing always assembles
// back to the same image.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>

#include "interp/codes.h"
#include "objects/object_codes.h"
#include "listing/listing.h"
#include "listing/shape.h"

namespace ferry::listing {

std::string quoteText(const uint8_t* bytes, size_t n) {
    std::string out = "\"";
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = bytes[i];
        if (c >= 32 && c < 127 && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out + "\"";
}

namespace {

struct Section {
    enum Kind { Skip, Resource, Data } kind;
    uint8_t tag;
    size_t start, length;  // content
};

// The section scan of the loader, without errors: false when the image is malformed.
bool scanSections(const std::vector<uint8_t>& img, std::vector<Section>& sections, size_t& mainStart) {
    size_t pos = 0;
    auto readTag = [&](uint8_t& t) {
        if (pos >= img.size()) return false;
        t = img[pos++];
        return true;
    };
    auto readLength = [&](int64_t& l) {
        if (img.size() - pos < 4) return false;
        int32_t v;
        std::memcpy(&v, img.data() + pos, 4);
        pos += 4;
        l = v;
        return true;
    };
    uint8_t tag;
    int64_t l;
    if (!readTag(tag)) return false;
    while (tag == 10) {
        if (!readLength(l) || l < 4 || pos + static_cast<size_t>(l - 4) > img.size()) return false;
        sections.push_back({Section::Skip, tag, pos, static_cast<size_t>(l - 4)});
        pos += static_cast<size_t>(l - 4);
        if (!readTag(tag)) return false;
    }
    while (tag == 18) {
        if (!readLength(l) || l < 0 || pos + static_cast<size_t>(l) > img.size()) return false;
        sections.push_back({Section::Resource, tag, pos, static_cast<size_t>(l)});
        pos += static_cast<size_t>(l);
        if (!readTag(tag)) return false;
    }
    if (!readLength(l) || l < 4 || pos + static_cast<size_t>(l - 4) > img.size()) return false;
    sections.push_back({Section::Data, tag, pos, static_cast<size_t>(l - 4)});
    mainStart = pos + static_cast<size_t>(l - 4);
    return true;
}

std::string hexLabel(char prefix, size_t pos) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%c%04zX", prefix, pos);
    return buf;
}

void appendBytesBlock(std::string& out, const std::vector<uint8_t>& img, size_t start, size_t n, const char* indent) {
    for (size_t i = 0; i < n; ++i) {
        if (i % 16 == 0) out += std::string("\n") + indent;
        out += std::to_string(img[start + i]);
        out += ' ';
    }
}

// A float operand from its bits: the shortest decimal that reads back to the same bits, or
// 0x and the bits themselves (NaNs, and anything the decimal would not give back exactly).
template <typename F>
void appendFloat(std::string& out, uint64_t bits) {
    F f;
    std::memcpy(&f, &bits, sizeof f);
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    F back = 0;
    std::from_chars(buf, r.ptr, back);
    if (!std::isnan(f) && std::memcmp(&back, &f, sizeof f) == 0) {
        out.append(buf, r.ptr);
        return;
    }
    std::snprintf(buf, sizeof buf, "0x%0*llX", static_cast<int>(2 * sizeof f), static_cast<unsigned long long>(bits));
    out += buf;
}

class Disassembler;

// The disassembler's side of the operand walk: reads bytes and prints them.
class ByteReader final : public OperandIO {
public:
    ByteReader(Disassembler& d, std::string& out, int depth) : d_(d), out_(out), depth_(depth) {}
    bool number(Prim kind, int64_t& value) override;
    bool expression() override;
    bool builtin() override;
    bool nestedRun() override;
    bool unknown() override { return false; }
    bool atEnd() override;
    bool memberCode(uint8_t type, int64_t& value) override;

private:
    Disassembler& d_;
    std::string& out_;
    int depth_;
};

// Marks the start of a statement's first line while the listing is built; replaced by the
// position comment (or removed) at the end. Texts never contain it: quoteText escapes every
// control byte.
constexpr char kPositionMark = '\x01';

class Disassembler {
public:
    explicit Disassembler(const std::vector<uint8_t>& img) : img(img) {}

    const std::vector<uint8_t>& img;
    size_t pos = 0;
    int nesting = 0;  // expressions and nested runs open around the current byte
    // What the sweeps learn: jump targets, routine addresses, and the positions where a
    // statement (or routine header) starts.
    std::set<size_t> jumpTargets, routineTargets, boundaries, routinesEmitted;
    std::set<size_t> knownRoutines;  // routine headers the sweep consumes
    bool printing = false;
    bool tooDeep = false;  // the last statement failed because it nests too deeply

    // The mark that becomes a statement's position comment, and its position.
    static std::string positionMark(size_t position) {
        return std::string(1, kPositionMark) + std::to_string(position) + kPositionMark;
    }

    // A statement (or routine header) starts at `at`. Only the sweeps learn this: the print
    // pass decodes as the last sweep did, and its references use the sweep's starts, from which
    // the starts inside a statement that failed to decode were taken out again. A failed
    // attempt of the print pass must not add them back: a jump into such a statement would
    // be printed as a label that is never placed.
    void learnBoundary(size_t at) {
        if (!printing) boundaries.insert(at);
    }

    // Counts one level of nesting; false past the bound (the statement is then bytes).
    bool enter() {
        if (nesting >= kMaxListingNesting) {
            tooDeep = true;
            return false;
        }
        ++nesting;
        return true;
    }
    void leave() { --nesting; }

    // Decodes statements from pos; with untilRunEnd, stops after a statement that ends the
    // run (the nested run of a call in an expression).
    void statements(std::string& out, int depth, bool untilRunEnd, size_t end) {
        while (pos < end) {
            if (knownRoutines.count(pos) && end - pos >= 4 && !untilRunEnd) {
                if (printing && jumpTargets.count(pos)) out += hexLabel('L', pos) + ":\n";
                learnBoundary(pos);
                if (!printing) routinesEmitted.insert(pos);
                uint32_t header;
                std::memcpy(&header, img.data() + pos, 4);
                out += "\n" + positionMark(pos) + "routine " + hexLabel('R', pos);
                if (header) out += " " + std::to_string(header);
                out += '\n';
                pos += 4;
                continue;
            }
            learnBoundary(pos);
            if (printing && jumpTargets.count(pos)) out += hexLabel('L', pos) + ":\n";
            // The statement is written straight into `out` (nested runs inside it too, so deep
            // nesting costs no copying); a statement that cannot be decoded is cut off again
            // and written as bytes.
            const size_t start = pos;
            const size_t mark = out.size();
            bool endsRun = false;
            tooDeep = false;
            if (!statement(out, depth, endsRun)) {
                // Raw bytes up to the next routine header (or the end). Whatever the failed
                // attempt took for statement starts inside them is forgotten.
                if (!printing) {
                    boundaries.erase(boundaries.upper_bound(start), boundaries.end());
                    routinesEmitted.erase(routinesEmitted.upper_bound(start), routinesEmitted.end());
                }
                out.resize(mark);
                pos = start;
                size_t stop = end;
                auto next = knownRoutines.upper_bound(start);
                if (next != knownRoutines.end() && *next < stop) stop = *next;
                if (tooDeep)
                    out += std::string(depth * 4 + 4, ' ') + "; nested more than " +
                           std::to_string(kMaxListingNesting) + " deep: written as bytes\n";
                out += positionMark(start) + std::string(depth * 4 + 4, ' ') + "db {";
                appendBytesBlock(out, img, start, stop - start, "        ");
                out += "}";
                pos = stop;
            }
            out += '\n';
            if (untilRunEnd && endsRun) return;
        }
    }

    // One statement at pos; false when it cannot be decoded completely.
    bool statement(std::string& line, int depth, bool& endsRun) {
        line += positionMark(pos) + std::string(depth * 4 + 4, ' ');
        const uint8_t op = img[pos++];
        const CodeInfo& info = codeInfo(CodeKind::Opcode, op);
        std::vector<int64_t> values;
        ByteReader io(*this, line, depth);
        if (op == 0) {
            if (pos >= img.size()) return false;
            const uint8_t st = img[pos++];
            const CodeInfo& si = codeInfo(CodeKind::Statement, st);
            if (si.defined())
                line += si.name;
            else
                line += "opStatement " + std::to_string(st);
            endsRun = st == stReturnTo;
            return walkShape(shapeOf(Table::Statement, st), io, values);
        }
        if (info.defined())
            line += info.name;
        else
            line += "#" + std::to_string(op);
        endsRun = op == opEndRun || op == opReturn;
        return walkShape(shapeOf(Table::Opcode, op), io, values);
    }

    // Repeats the sweep until the routine headers it finds stop changing, then prints.
    std::string code(size_t mainStart) {
        std::string out;
        // The sweep: decode everything with the routine headers known so far, and learn the
        // routine addresses, jump targets and statement starts.
        auto sweep = [&] {
            jumpTargets.clear();
            routineTargets.clear();
            boundaries.clear();
            routinesEmitted.clear();
            pos = mainStart;
            out.clear();
            statements(out, 0, false, img.size());
        };
        for (int round = 0; round < 6; ++round) {
            sweep();
            std::set<size_t> next;
            for (size_t r : routineTargets)
                if (r >= mainStart && r + 4 <= img.size()) next.insert(r);
            if (next == knownRoutines) break;
            knownRoutines = next;
            // Not settled after the last round: one more sweep with the final headers, so the
            // labels printed below are exactly those the print pass emits.
            if (round == 5) sweep();
        }
        printing = true;
        std::set<size_t> targets = jumpTargets;
        pos = mainStart;
        out.clear();
        jumpTargets = targets;
        statements(out, 0, false, img.size());
        return out;
    }
};

bool ByteReader::atEnd() { return d_.pos >= d_.img.size(); }

// A member code by its name when the object type has that member.
bool ByteReader::memberCode(uint8_t type, int64_t& value) {
    if (d_.pos >= d_.img.size()) return false;
    value = d_.img[d_.pos++];
    const MemberInfo& info = memberInfo(type, static_cast<uint8_t>(value));
    out_ += ' ';
    out_ += info.defined() ? std::string(info.name) : std::to_string(value);
    return true;
}

bool ByteReader::number(Prim kind, int64_t& value) {
    const auto& img = d_.img;
    size_t& pos = d_.pos;
    auto need = [&](size_t n) { return img.size() - pos >= n; };
    auto le = [&](size_t n) {
        uint64_t v = 0;
        std::memcpy(&v, img.data() + pos, n);
        pos += n;
        return v;
    };
    out_ += ' ';
    switch (kind) {
    case Prim::Byte:
        if (!need(1)) return false;
        value = img[pos++];
        out_ += std::to_string(value);
        return true;
    case Prim::Half:
        if (!need(2)) return false;
        value = static_cast<uint16_t>(le(2));
        out_ += std::to_string(value);
        return true;
    case Prim::Dword:
        if (!need(4)) return false;
        value = static_cast<int32_t>(le(4));
        out_ += std::to_string(value);
        return true;
    case Prim::Jump: {
        if (!need(4)) return false;
        value = static_cast<int32_t>(le(4));
        const int64_t target = static_cast<int64_t>(pos) + value;
        if (target >= 0) d_.jumpTargets.insert(static_cast<size_t>(target));
        if (d_.printing && target >= 0 && d_.boundaries.count(static_cast<size_t>(target)))
            out_ += "@" + hexLabel('L', static_cast<size_t>(target));
        else
            out_ += std::to_string(value);
        return true;
    }
    case Prim::Address: {
        if (!need(4)) return false;
        value = static_cast<int32_t>(le(4));
        if (value >= 0) d_.routineTargets.insert(static_cast<size_t>(value));
        if (d_.printing && value >= 0 && d_.routinesEmitted.count(static_cast<size_t>(value)))
            out_ += "@" + hexLabel('R', static_cast<size_t>(value));
        else
            out_ += std::to_string(value);
        return true;
    }
    case Prim::Single:
        if (!need(4)) return false;
        appendFloat<float>(out_, le(4));
        value = 0;
        return true;
    case Prim::Double:
        if (!need(8)) return false;
        appendFloat<double>(out_, le(8));
        value = 0;
        return true;
    case Prim::Text: {
        if (!need(2)) return false;
        const int16_t len = static_cast<int16_t>(le(2));
        if (len < 0) {
            out_ += "!" + std::to_string(len);
            value = len;
            return true;
        }
        // A length running past the end: the runtime reads what is there, the listing
        // cannot say that; fall back to raw bytes.
        if (!need(static_cast<size_t>(len))) return false;
        out_ += quoteText(img.data() + pos, static_cast<size_t>(len));
        pos += static_cast<size_t>(len);
        value = len;
        return true;
    }
    default: return false;
    }
}

bool ByteReader::expression() {
    if (!d_.enter()) return false;
    struct Leave {
        Disassembler& d;
        ~Leave() { d.leave(); }
    } leave{d_};
    const auto& img = d_.img;
    size_t& pos = d_.pos;
    out_ += " [";
    for (;;) {
        if (pos >= img.size()) {
            out_ += " ]!";  // the end of the image ends the expression
            return true;
        }
        const uint8_t t = img[pos++];
        if (t == 11) {
            out_ += " ]";
            return true;
        }
        // A token that is the last byte is not carried out; it is still printed by name.
        const CodeInfo& info = codeInfo(CodeKind::Token, t);
        out_ += ' ';
        out_ += info.defined() ? std::string(info.name) : "#" + std::to_string(t);
        std::vector<int64_t> values;
        if (!walkShape(shapeOf(Table::Token, t), *this, values)) return false;
    }
}

bool ByteReader::builtin() {
    const auto& img = d_.img;
    size_t& pos = d_.pos;
    if (pos >= img.size()) return false;
    const uint8_t n = img[pos++];
    const CodeInfo& info = codeInfo(CodeKind::Builtin, n);
    out_ += ' ';
    out_ += info.defined() ? std::string(info.name) : "#" + std::to_string(n);
    std::vector<int64_t> values;
    return walkShape(shapeOf(Table::Builtin, n), *this, values);
}

bool ByteReader::nestedRun() {
    size_t& pos = d_.pos;
    if (pos >= d_.img.size() || d_.img[pos] != 33) return true;
    if (!d_.enter()) return false;
    ++pos;
    out_ += " <<\n";
    d_.statements(out_, depth_ + 1, true, d_.img.size());
    d_.leave();
    out_ += std::string(depth_ * 4 + 4, ' ') + ">>";
    return true;
}

// Turns the position marks into comments in a column of their own (or drops them), line by
// line. A mark stands at the start of the first line of each statement.
std::vector<ListingLine> finishLines(const std::string& text, bool positions) {
    constexpr size_t kCommentColumn = 48;
    std::vector<ListingLine> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        std::optional<size_t> position;
        const size_t mark = line.find(kPositionMark);
        if (mark != std::string::npos) {
            const size_t close = line.find(kPositionMark, mark + 1);
            position = std::stoull(line.substr(mark + 1, close - mark - 1));
            line.erase(mark, close - mark + 1);
            if (positions) {
                line.append(line.size() < kCommentColumn ? kCommentColumn - line.size() : 1, ' ');
                char where[48];
                std::snprintf(where, sizeof where, "; %zu 0x%zX", *position, *position);
                line += where;
            }
        }
        lines.push_back(ListingLine{std::move(line), position});
        at = end + 1;
    }
    return lines;
}

// The listing with position marks.
std::string markedListing(const std::vector<uint8_t>& img) {
    std::string out = "; Ferry listing\n";
    std::vector<Section> sections;
    size_t mainStart = 0;
    if (!scanSections(img, sections, mainStart)) {
        out += "; the sections of this image cannot be read: its bytes as they are\nraw {";
        appendBytesBlock(out, img, 0, img.size(), "    ");
        return out + "\n}\n";
    }
    for (const Section& s : sections) {
        if (s.kind == Section::Skip) out += "skip {";
        if (s.kind == Section::Resource) out += "resource {";
        if (s.kind == Section::Data) out += "data tag " + std::to_string(s.tag) + " {";
        appendBytesBlock(out, img, s.start, s.length, "    ");
        out += s.length ? "\n}\n" : " }\n";
    }
    out += "code\n";
    Disassembler d(img);
    out += d.code(mainStart);
    return out;
}

}  // namespace

std::vector<ListingLine> disassembleLines(const std::vector<uint8_t>& img) {
    return finishLines(markedListing(img), true);
}

std::string disassemble(const std::vector<uint8_t>& img, const DisassemblyOptions& options) {
    std::string out;
    for (const ListingLine& line : finishLines(markedListing(img), options.positions)) out += line.text + '\n';
    return out;
}

std::optional<std::string> statementsAround(const std::vector<uint8_t>& img, size_t position, int context) {
    const std::vector<ListingLine> lines = disassembleLines(img);
    // The statements in order: the index of each one's first line, and the one that holds
    // the position (the last to start at or before it).
    std::vector<size_t> starts;
    std::optional<size_t> holder;
    for (size_t k = 0; k < lines.size(); ++k) {
        if (!lines[k].position) continue;
        if (*lines[k].position <= position) holder = starts.size();
        starts.push_back(k);
    }
    if (!holder || position >= img.size()) return std::nullopt;
    const size_t first = *holder > static_cast<size_t>(context) ? *holder - static_cast<size_t>(context) : 0;
    const size_t last = std::min(starts.size(), *holder + static_cast<size_t>(context) + 1);
    const size_t endLine = last < starts.size() ? starts[last] : lines.size();
    // The holder's lines: its first, and what continues it (raw bytes, a nested run's
    // brackets) up to the next statement, label or blank line.
    std::string out;
    bool marking = false;
    for (size_t k = starts[first]; k < endLine; ++k) {
        const std::string& text = lines[k].text;
        if (k == starts[*holder])
            marking = true;
        else if (lines[k].position || text.empty() || text.back() == ':')
            marking = false;
        out += (marking ? "=> " : "   ") + text + '\n';
    }
    return out;
}

}  // namespace ferry::listing
