// The statements the compiled path carries out, and their compiler. Each handler does what
// the statement loop does for its statement, in the same order, with the operands decoded
// once: assignments of numbers and texts to globals, jumps, counting loops, calls, the
// function result and the returns. Every other statement stays with the interpreter.
#include <cstring>
#include <string>
#include <string_view>

#include "expr/store_access.h"
#include "host/nesting_guard.h"
#include "host/runtime.h"
#include "interp/calls.h"
#include "interp/codes.h"
#include "interp/compiled/code_cache.h"
#include "interp/compiled/expression_nodes.h"
#include "interp/control_flow.h"
#include "interp/run.h"

namespace ferry::compiled {
namespace {

// --- handlers ---

template <uint8_t T>
const Statement* assignGlobalNumber(Runtime& rt, const Statement& s) {
    const double v = numberOf(rt, *s.e[0]);
    Bytes& pool = *s.pool;
    if constexpr (T == vtLong || T == vtDword) {
        if (s.offset + 4 <= pool.size()) [[likely]] {
            const int32_t x = trunc32(v);
            std::memcpy(pool.data() + s.offset, &x, 4);
            return goNext(rt, s);
        }
    } else if constexpr (T == vtDouble) {
        if (s.offset + 8 <= pool.size()) [[likely]] {
            std::memcpy(pool.data() + s.offset, &v, 8);
            return goNext(rt, s);
        }
    }
    storePoolScalar(pool, static_cast<int16_t>(s.index), s.type, v);
    return goNext(rt, s);
}

// A long or dword global from an expression computed as an integer: stored when it fits in
// 32 bits; otherwise the truncation raises, as it would for the same number as a double.
const Statement* assignGlobalExact(Runtime& rt, const Statement& s) {
    const int64_t v = exactOf(rt, *s.e[0]);
    if (v < INT32_MIN || v > INT32_MAX) [[unlikely]]
        trunc32(static_cast<double>(v));
    Bytes& pool = *s.pool;
    if (s.offset + 4 <= pool.size()) [[likely]] {
        const int32_t x = static_cast<int32_t>(v);
        std::memcpy(pool.data() + s.offset, &x, 4);
        return goNext(rt, s);
    }
    storePoolScalar(pool, static_cast<int16_t>(s.index), s.type, static_cast<double>(v));
    return goNext(rt, s);
}

template <uint8_t T>
const Statement* assignElementNumber(Runtime& rt, const Statement& s) {
    const int32_t pos = elementPositionOf(rt, *s.element);
    const double v = numberOf(rt, *s.e[0]);
    storeNumber(arrayPoolAt(*s.pool, pos, T), T, v);
    return goNext(rt, s);
}

const Statement* assignGlobalText(Runtime& rt, const Statement& s) {
    std::string v;
    textInto(rt, *s.e[0], v);
    listEntry(rt.store.strings, static_cast<int16_t>(s.index)).swap(v);
    return goNext(rt, s);
}

// A text that is no join (a variable, a literal, a cut): read as a view and copied into
// the target's own buffer, which keeps its capacity.
const Statement* assignGlobalTextView(Runtime& rt, const Statement& s) {
    std::string scratch;
    const std::string_view v = textView(rt, *s.e[0], scratch);
    listEntry(rt.store.strings, static_cast<int16_t>(s.index)).assign(v.data(), v.size());
    return goNext(rt, s);
}

// s = s + a + b ...: the pieces appended to the target in place. Nothing on the right reads
// the target or calls a routine, so each piece is what the interpreter would join; when one
// raises, the target gets back its old length, which is its old value.
const Statement* appendGlobalText(Runtime& rt, const Statement& s) {
    const Expression& e = *s.e[0];
    std::string& target = listEntry(rt.store.strings, static_cast<int16_t>(s.index));
    const size_t kept = target.size();
    struct Restore {
        std::string& target;
        size_t kept;
        bool done = false;
        ~Restore() {
            if (!done) target.resize(kept);
        }
    } restore{target, kept};
    if (e.guarded) {
        NestingGuard guard(rt);
        appendJoinPieces(rt, *e.textRoot, target);
    } else {
        appendJoinPieces(rt, *e.textRoot, target);
    }
    restore.done = true;
    return goNext(rt, s);
}

const Statement* jumpIfFalse(Runtime& rt, const Statement& s) {
    return numberOf(rt, *s.e[0]) == 0 ? goTarget(rt, s) : goNext(rt, s);
}

const Statement* jump(Runtime& rt, const Statement& s) {
    return goTarget(rt, s);
}

const Statement* forLoop(Runtime& rt, const Statement& s) {
    LoopRecord r;
    r.scope = s.scope;
    r.type = s.type;
    r.index = s.index;
    const double start = numberOf(rt, *s.e[0]);
    if (r.type >= vtByte && r.type <= vtDouble) storePoolScalar(loopVariablePool(rt, r.scope, r.type), r.index, r.type, start);
    r.limit = numberOf(rt, *s.e[1]);
    r.step = numberOf(rt, *s.e[2]);
    if ((r.step < 0 && start < r.limit) || (r.step > 0 && start > r.limit)) {
        return goTarget(rt, s);  // the loop does not run
    }
    rt.control.loops.push_back(r);
    return goNext(rt, s);
}

// The innermost loop's variable after its step; a long global takes the integer path.
[[gnu::always_inline]] inline double stepped(Runtime& rt, const LoopRecord& r) {
    if (r.scope == 1 && r.type == vtLong) {
        Bytes& pool = rt.store.scalars[vtLong];
        const size_t at = static_cast<size_t>(r.index) * 4;
        if (at + 4 <= pool.size()) [[likely]] {
            int32_t old;
            std::memcpy(&old, pool.data() + at, 4);
            const int32_t now = static_cast<int32_t>(static_cast<uint32_t>(old) + static_cast<uint32_t>(trunc32(r.step)));
            std::memcpy(pool.data() + at, &now, 4);
            return now;
        }
    }
    return stepLoopVariable(rt, r);
}

const Statement* nextLoop(Runtime& rt, const Statement& s) {
    auto& loops = rt.control.loops;
    if (loops.empty()) {  // no loop: an all-zero record, which ends at once
        return goNext(rt, s);
    }
    const LoopRecord& r = loops.back();
    const double now = stepped(rt, r);
    if ((r.step < 0 && now >= r.limit) || (r.step > 0 && now <= r.limit)) return goTarget(rt, s);
    loops.pop_back();
    return goNext(rt, s);
}

const Statement* callStatement(Runtime& rt, const Statement& s) {
    const CallSite& site = *s.call;
    fillArguments(rt, site);
    rt.code.pos = site.continuation;
    runRoutine(rt, site.address, true);
    applyNestedRunRule(rt);
    return nullptr;  // where a nested run after the call ended
}

const Statement* setResultNumber(Runtime& rt, const Statement& s) {
    const double v = numberOf(rt, *s.e[0]);
    CallState& cs = rt.calls;
    cs.resultKind = kindNumber;
    cs.resultNumber = v;
    return goNext(rt, s);
}

const Statement* setResultText(Runtime& rt, const Statement& s) {
    std::string v;
    textInto(rt, *s.e[0], v);
    CallState& cs = rt.calls;
    cs.resultKind = kindText;
    cs.resultText.swap(v);
    return goNext(rt, s);
}

// The statements that end the run leave the position after themselves, where a run
// started by the nested-run rule continues.
const Statement* returnStatement(Runtime& rt, const Statement& s) {
    rt.code.pos = s.next;
    execReturn(rt);
    return kEndOfRun;
}

const Statement* returnTo(Runtime& rt, const Statement& s) {
    rt.code.pos = s.next;
    execReturnTo(rt);
    return kEndOfRun;
}

const Statement* endRun(Runtime& rt, const Statement& s) {
    rt.code.pos = s.next;
    return kEndOfRun;
}

// The handlers whose first act is evaluating their numeric expression e[0].
bool evaluatesFirst(Handler h) {
    return h == setResultNumber || h == jumpIfFalse || h == assignGlobalNumber<vtLong> ||
           h == assignGlobalNumber<vtDword> || h == assignGlobalNumber<vtDouble> || h == assignGlobalNumber<vtByte>;
}

// --- the compiler ---

class StatementCompiler {
public:
    StatementCompiler(Runtime& rt, CodeCache& cache, uint32_t pos)
        : rt_(rt), cache_(cache), code_(rt.code.data()), size_(rt.code.size()), pos_(pos) {}

    const Statement* compile() {
        const uint8_t op = code_[pos_++];
        // The statement loop carries out no statement whose opcode is the last byte.
        if (pos_ >= size_) return nullptr;
        switch (op) {
        case opAssignVar: return assignVar();
        case opAssignElement: return assignElement();
        case opSetResult: return setResult();
        case opReturn: return simple(returnStatement);
        case opEndRun: return simple(endRun);
        case opStatement: break;
        default: return nullptr;
        }
        const uint8_t code = code_[pos_++];
        switch (code) {
        case stJumpIfFalse: {
            Statement& s = cache_.newStatement();
            if (!(s.e[0] = expression(true)) || s.e[0]->text) return nullptr;  // a text condition: interpreted
            if (!jumpTarget(s)) return nullptr;
            s.handler = jumpIfFalse;
            return &s;
        }
        case stJump: {
            Statement& s = cache_.newStatement();
            if (!jumpTarget(s)) return nullptr;
            s.handler = jump;
            return &s;
        }
        case stFor: return forStatement();
        case stNext: {
            Statement& s = cache_.newStatement();
            if (!jumpTarget(s)) return nullptr;
            s.handler = nextLoop;
            return &s;
        }
        case stCall: return call();
        case stReturnTo: return simple(returnTo);
        default: return nullptr;
        }
    }

private:
    bool need(uint32_t n) const { return pos_ <= size_ && size_ - pos_ >= n; }
    uint8_t u8() { return code_[pos_++]; }
    uint16_t u16() {
        uint16_t v;
        std::memcpy(&v, code_ + pos_, 2);
        pos_ += 2;
        return v;
    }
    int32_t i32() {
        int32_t v;
        std::memcpy(&v, code_ + pos_, 4);
        pos_ += 4;
        return v;
    }

    const Expression* expression(bool directReading) {
        uint32_t end = 0;
        const Expression* e = compileExpression(rt_, cache_, pos_, directReading, end);
        if (e != nullptr) pos_ = end;
        return e;
    }

    // A 4-byte jump offset, relative to the position after it; a target outside the code
    // is the end of the code, as the code stream's seek makes it.
    bool jumpTarget(Statement& s) {
        if (!need(4)) return false;
        const int32_t offset = i32();
        s.next = pos_;
        const int64_t t = static_cast<int64_t>(pos_) + offset;
        s.target = (t < 0 || t > size_) ? size_ : static_cast<uint32_t>(t);
        return true;
    }

    const Statement* simple(Handler h) {
        Statement& s = cache_.newStatement();
        s.handler = h;
        s.next = pos_;
        return &s;
    }

    const Statement* assignVar() {
        if (!need(3)) return nullptr;
        const uint8_t t = u8();
        const int16_t index = static_cast<int16_t>(u16());
        Statement& s = cache_.newStatement();
        s.type = t;
        s.index = static_cast<uint16_t>(index);
        if (t >= vtByte && t <= vtDouble) {
            if (!(s.e[0] = expression(true)) || s.e[0]->text) return nullptr;
            s.pool = &rt_.store.scalars[t];
            s.offset = index >= 0 ? static_cast<uint32_t>(index) * kTypeWidth[t] : 0xFFFFFFF0u;
            switch (t) {
            case vtLong:
            case vtDword:
                s.handler = s.e[0]->number->exact != nullptr ? assignGlobalExact
                            : t == vtLong                    ? assignGlobalNumber<vtLong>
                                                             : assignGlobalNumber<vtDword>;
                break;
            case vtDouble: s.handler = assignGlobalNumber<vtDouble>; break;
            default: s.handler = assignGlobalNumber<vtByte>; break;  // the general store
            }
        } else if (t == vtString) {
            if (!(s.e[0] = expression(false)) || !s.e[0]->text) return nullptr;
            s.handler = textAssignment(*s.e[0], index);
        } else {
            return nullptr;
        }
        s.next = pos_;
        return &s;
    }

    // How a text is assigned to string global `index`: appended in place when it is the
    // target joined with pieces that neither read it nor call anything, copied from a view
    // when it is no join, else built in a buffer of its own that is swapped in.
    static Handler textAssignment(const Expression& e, int16_t index) {
        const TextNode& root = *e.textRoot;
        if (root.view != kNodes.textJoin.view) return assignGlobalTextView;
        const TextNode* left = &root;
        while (left->view == kNodes.textJoin.view) {
            if (readsTextGlobal(*left->b, index)) return assignGlobalText;
            left = left->a;
        }
        if (left->view == kNodes.textGlobal.view && left->index == index && index >= 0) return appendGlobalText;
        return assignGlobalText;
    }

    // opAssignElement of a numeric array: [type] [array] [subscripts] [expression].
    const Statement* assignElement() {
        if (!need(3)) return nullptr;
        const uint8_t t = u8();
        const int16_t array = static_cast<int16_t>(u16());
        if (t < vtByte || t > vtDouble) return nullptr;
        Statement& s = cache_.newStatement();
        if (!(s.element = compileElement(rt_, cache_, t, array, pos_))) return nullptr;
        if (!(s.e[0] = expression(true)) || s.e[0]->text) return nullptr;
        s.pool = &rt_.store.arrayPools[t];
        static constexpr Handler handlers[8] = {nullptr, assignElementNumber<1>, assignElementNumber<2>,
                                                assignElementNumber<3>, assignElementNumber<4>, assignElementNumber<5>,
                                                assignElementNumber<6>, assignElementNumber<7>};
        s.handler = handlers[t];
        s.next = pos_;
        return &s;
    }

    const Statement* setResult() {
        Statement& s = cache_.newStatement();
        if (!(s.e[0] = expression(true))) return nullptr;
        s.handler = s.e[0]->text ? setResultText : setResultNumber;
        s.next = pos_;
        return &s;
    }

    const Statement* forStatement() {
        if (!need(4)) return nullptr;
        Statement& s = cache_.newStatement();
        s.scope = u8();
        s.type = u8();
        s.index = u16();
        for (int i = 0; i < 3; ++i)
            if (!(s.e[i] = expression(true)) || s.e[i]->text) return nullptr;
        if (!jumpTarget(s)) return nullptr;
        s.handler = forLoop;
        return &s;
    }

    // stCall: [n] [address] arguments; the nested-run rule is applied when it runs.
    const Statement* call() {
        const CallSite* site = compileCallSite(rt_, cache_, pos_);
        if (site == nullptr) return nullptr;
        Statement& s = cache_.newStatement();
        s.call = site;
        s.next = pos_;
        s.handler = callStatement;
        return &s;
    }

    Runtime& rt_;
    CodeCache& cache_;
    const uint8_t* code_;
    uint32_t size_;
    uint32_t pos_;
};

}  // namespace

const Statement* compileStatement(Runtime& rt, CodeCache& cache, uint32_t pos) {
    StatementCompiler c(rt, cache, pos);
    Statement* s = const_cast<Statement*>(c.compile());
    if (s == nullptr) return nullptr;
    s->pos = pos;
    // Calls run in the loop where nothing irregular follows: a call statement without a
    // nested run after it, and the calls of an expression that the statement evaluates first.
    if (s->handler == callStatement) {
        const uint32_t after = s->next;
        if (after >= rt.code.size() || rt.code.data()[after] != 33) return callStatementInLoop(rt, cache, *s);
    } else if (evaluatesFirst(s->handler) && !s->e[0]->callFree) {
        return withCallsInLoop(rt, cache, *s);
    }
    return s;
}

}  // namespace ferry::compiled
