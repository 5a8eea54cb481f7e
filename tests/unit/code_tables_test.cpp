// The code tables against the interpreter: every statement, token and built-in that this
// version carries out consumes exactly the operand bytes its table shape describes. Samples
// are generated from the shapes themselves (all byte operands one value, indexes 0, empty
// expressions) and run in a runtime with variables 0 of every type declared.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <string>
#include <vector>

#include "expr/evaluator.h"
#include "interp/codes.h"
#include "listing/shape.h"
#include "listing_helpers.h"
#include "objects/object_codes.h"
#include "objects/object_registry.h"
#include "services/streams.h"

namespace ferry {
namespace {

using listing::OperandIO;
using listing::Prim;

// Writes operands for a shape: every byte operand takes `byteValue`, every other number 0,
// every expression is empty.
class SampleWriter final : public OperandIO {
public:
    SampleWriter(std::vector<uint8_t>& out, uint8_t byteValue) : out_(out), byte_(byteValue) {}
    bool number(Prim kind, int64_t& value) override {
        if (++operands_ > 200) return false;  // a marker list that never ends
        value = 0;
        switch (kind) {
        case Prim::Byte: value = byte_; out_.push_back(byte_); return true;
        case Prim::Half: out_.insert(out_.end(), 2, 0); return true;
        case Prim::Dword: case Prim::Jump: case Prim::Single: out_.insert(out_.end(), 4, 0); return true;
        case Prim::Double: out_.insert(out_.end(), 8, 0); return true;
        case Prim::Text: out_.insert(out_.end(), 2, 0); return true;
        default: return false;  // code addresses: the sample would need a routine
        }
    }
    bool expression() override { out_.push_back(11); return true; }
    bool builtin() override { return false; }
    bool nestedRun() override { return true; }
    bool unknown() override { return false; }
    bool atEnd() override { return false; }

private:
    std::vector<uint8_t>& out_;
    uint8_t byte_;
    int operands_ = 0;
};

const uint8_t kByteValues[] = {11, 0, 1, 2, 3, 7, 8, 9, 13, 19, 29, 37, 63};

// A runtime at call level 1 with variable, array and local 0 of every type.
void prepare(Runtime& rt) {
    rt.sandboxed = true;
    rt.stepBudget = 1000;
    std::string setup = "code ";
    // Record 0 and record array 0: a long, a long array field and a fixed string of 3.
    setup += "opRecord 0 0 1 0 3 7 0 [ 2 ] 0 11 16 0 8 [ 3 ] 11 ";
    setup += "opRecord 0 0 2 [ 20 ] 0 11 0 3 7 0 [ 2 ] 0 11 16 0 8 [ 3 ] 11 ";
    for (int t = 0; t <= 9; ++t) {
        setup += "stDeclare 0 1 " + std::to_string(t) + " 0" + (t == 8 ? " [ 3 ] " : " ");
        setup += "stDeclare 0 3 [ 20 ] 0 11 " + std::to_string(t) + " 0" + (t == 8 ? " [ 3 ] " : " ");
    }
    // Object 0 of the stream, registry and string-list types, and a file stream in slot 0
    // (on an anonymous file: a sandboxed run opens no named files).
    setup += "stDeclare 0 1 47 0 stDeclare 0 1 72 0 stDeclare 0 1 74 0 ";
    setup += "opEndRun opEndRun";
    testing::runListing(rt, setup);
    TypeStorage& files = typeStorage(rt, 46);
    files.owned.push_back(std::make_unique<TFileStream>(memfd_create("file stream 0", MFD_CLOEXEC)));
    files.entries[0] = files.owned.back().get();
    auto local = std::make_unique<LocalRecord>();
    for (int t = 1; t <= 7; ++t) local->pools[t].assign(8, 0);
    local->strings.resize(1);
    local->fixed.resize(1);
    rt.store.locals.push_back(std::move(local));
    rt.calls.level = 1;
}

// Runs `code` (one statement, then opEndRun and a spare byte) or evaluates it (an
// expression); returns the position where it stopped, or -1 when it raised an error.
int64_t consumed(const std::vector<uint8_t>& sample, bool expression, std::string& error) {
    Runtime rt;
    prepare(rt);
    // An empty data section, the sample, and the end statement with one spare byte after it.
    const size_t start = 5;
    std::vector<uint8_t> image(start + sample.size() + 2, 34);
    image[0] = 0;
    image[1] = 4;
    image[2] = image[3] = image[4] = 0;
    std::copy(sample.begin(), sample.end(), image.begin() + start);
    rt.code.load(image);
    rt.code.pos = static_cast<uint32_t>(start);
    try {
        if (expression) {
            evalExpression(rt);
            return static_cast<int64_t>(rt.code.pos - start);
        }
        rt.layout.mainStart = static_cast<uint32_t>(start);
        runMainCode(rt);
        return static_cast<int64_t>(rt.code.pos - start) - 1;  // the end statement was read too
    } catch (const RuntimeError& e) {
        error = e.what();
        return -1;
    }
}

struct Coverage {
    int checked = 0;
    std::vector<std::string> unchecked;
};

// Generates samples of one code for every byte value and checks the consumption of those
// that run cleanly.
void checkCode(const std::string& name, std::vector<uint8_t> prefix, const listing::ShapeNode& shape,
               bool expression, Coverage& cov) {
    bool clean = false;
    std::string lastError = "no sample could be generated";
    for (uint8_t v : kByteValues) {
        std::vector<uint8_t> sample = prefix;
        SampleWriter w(sample, v);
        std::vector<int64_t> values;
        if (!listing::walkShape(shape, w, values)) continue;
        if (expression) sample.push_back(11);
        std::string error;
        const int64_t used = consumed(sample, expression, error);
        if (used < 0) {
            lastError = error;
            continue;
        }
        EXPECT_EQ(used, static_cast<int64_t>(sample.size())) << name << " with byte operands " << int(v);
        clean = true;
    }
    if (clean)
        ++cov.checked;
    else
        cov.unchecked.push_back(name + " (" + lastError + ")");
}

TEST(CodeTables, EveryShapeParses) {
    for (int n = 0; n < 256; ++n)
        for (auto t : {listing::Table::Opcode, listing::Table::Statement, listing::Table::Token, listing::Table::Builtin})
            EXPECT_NO_THROW(listing::shapeOf(t, static_cast<uint8_t>(n))) << n;
}

TEST(CodeTables, StatementsConsumeExactlyTheirShapes) {
    Coverage cov;
    for (int n = 0; n < 256; ++n) {
        const CodeInfo& info = codeInfo(CodeKind::Statement, static_cast<uint8_t>(n));
        // Returns and local-subroutine returns move to stored positions; the call statements
        // need a routine at their address.
        if (n == stReturnTo || n == stGosubReturn || n == stTerminate) continue;
        checkCode(info.defined() ? std::string(info.name) : "statement " + std::to_string(n),
                  {0, static_cast<uint8_t>(n)}, listing::shapeOf(listing::Table::Statement, static_cast<uint8_t>(n)),
                  false, cov);
    }
    for (int n = 1; n < 256; ++n) {
        const CodeInfo& info = codeInfo(CodeKind::Opcode, static_cast<uint8_t>(n));
        if (n == opReturn || n == opEndRun) continue;
        checkCode(info.defined() ? std::string(info.name) : "opcode " + std::to_string(n), {static_cast<uint8_t>(n)},
                  listing::shapeOf(listing::Table::Opcode, static_cast<uint8_t>(n)), false, cov);
    }
    EXPECT_GT(cov.checked, 250);
    for (const auto& u : cov.unchecked) std::printf("not checked: %s\n", u.c_str());
}

TEST(CodeTables, TokensAndBuiltinsConsumeExactlyTheirShapes) {
    Coverage cov;
    for (int n = 0; n < 256; ++n) {
        if (n == tkEnd || n == tkBuiltin) continue;
        const CodeInfo& info = codeInfo(CodeKind::Token, static_cast<uint8_t>(n));
        checkCode(info.defined() ? std::string(info.name) : "token " + std::to_string(n), {static_cast<uint8_t>(n)},
                  listing::shapeOf(listing::Table::Token, static_cast<uint8_t>(n)), true, cov);
    }
    for (int n = 0; n < 256; ++n) {
        const CodeInfo& info = codeInfo(CodeKind::Builtin, static_cast<uint8_t>(n));
        checkCode(info.defined() ? std::string(info.name) : "built-in " + std::to_string(n),
                  {tkBuiltin, static_cast<uint8_t>(n)}, listing::shapeOf(listing::Table::Builtin, static_cast<uint8_t>(n)),
                  true, cov);
    }
    EXPECT_GT(cov.checked, 200);
    for (const auto& u : cov.unchecked) std::printf("not checked: %s\n", u.c_str());
}

// Every member of every catalogued object type, on both sides, as object 0 of its type.
TEST(CodeTables, ObjectMembersConsumeExactlyTheirRows) {
    Coverage cov;
    int catalogued = 0;
    for (int type = 30; type <= 115; ++type) {
        if (!hasMemberTable(static_cast<uint8_t>(type))) continue;
        for (int code = 0; code < 256; ++code) {
            const MemberInfo& m = memberInfo(static_cast<uint8_t>(type), static_cast<uint8_t>(code));
            if (!m.defined()) continue;
            ++catalogued;
            const std::string name = std::string(objectTypeInfo(static_cast<uint8_t>(type)).className) + "." + std::string(m.name);
            const auto t = static_cast<uint8_t>(type), c = static_cast<uint8_t>(code);
            if (const listing::ShapeNode* s = listing::memberShapeOf(t, c, false))
                checkCode(name + " statement", {opObject, t, 0, 0, c}, *s, false, cov);
            if (const listing::ShapeNode* s = listing::memberShapeOf(t, c, true))
                checkCode(name + " expression", {tkMember, t, 0, 0, c}, *s, true, cov);
        }
    }
    EXPECT_GT(cov.checked, catalogued / 2);
    for (const auto& u : cov.unchecked) std::printf("not checked: %s\n", u.c_str());
}

}  // namespace
}  // namespace ferry
