#include "interp/compiled/code_cache.h"

#include <cstdlib>
#include <new>

#include "host/runtime.h"
#include "interp/compiled/statement_handlers.h"
#include "interp/run.h"

namespace ferry::compiled {

void CodeCache::FreeEntries::operator()(const Statement** p) const { std::free(p); }

CodeCache::CodeCache(uint32_t codeSize) {
    // Zeroed by calloc: pages of the table that no run reaches are never touched.
    entries_ = static_cast<const Statement**>(std::calloc(static_cast<size_t>(codeSize) + 1, sizeof(Statement*)));
    if (entries_ == nullptr) throw std::bad_alloc();
    entriesOwner_.reset(entries_);
}

namespace {

// The kind a statement of kind `kind` takes when a return follows it; None for the others.
HotKind returningKind(HotKind kind) {
    static const struct {
        HotKind alone, returning;
    } kinds[] = {
#define FERRY_RETURNING_ROW(kind, handler) {hotKindOf(handler), HotKind::kind},
        FERRY_RETURNING_STATEMENTS(FERRY_RETURNING_ROW)
#undef FERRY_RETURNING_ROW
    };
    for (const auto& k : kinds)
        if (k.alone == kind) return k.returning;
    return HotKind::None;
}

}  // namespace

const Statement* CodeCache::compileAt(Runtime& rt, uint32_t pos) {
    const size_t made = statements_.size();
    const Statement* s = compileStatement(rt, *this, pos);
    // Every statement the compiler made (the statement, its call steps) learns whether the
    // loop carries it out in its own body.
    const size_t end = statements_.size();
    for (size_t i = made; i < end; ++i) statements_[i].hot = hotKindOf(statements_[i].handler);
    // A statement that sets the function result and is followed by a return takes its kind
    // that carries the return out too, linked to it already (compiling the return first,
    // which makes statements of its own).
    for (size_t i = made; i < end; ++i) {
        Statement& st = statements_[i];
        const HotKind fused = returningKind(st.hot);
        if (fused == HotKind::None || st.next >= rt.code.size()) continue;
        const Statement* after = at(rt, st.next);
        if (after == nullptr || after->hot != HotKind::Return) continue;
        st.followNext = after;
        st.hot = fused;
    }
    return s != nullptr ? s : &interpreted_;
}

HotKind hotKindOf(Handler h) {
    static const struct {
        Handler handler;
        HotKind kind;
    } kinds[] = {
#define FERRY_HOT_ROW(kind, handler) {handler, HotKind::kind},
        FERRY_HOT_STATEMENTS(FERRY_HOT_ROW)
#undef FERRY_HOT_ROW
    };
    for (const auto& k : kinds)
        if (k.handler == h) return k.kind;
    return HotKind::None;
}

// The markers are constants: where a handler returns one, the compiler knows its kind and
// goes straight to the loop's case for it.
namespace {
constexpr Statement marker(HotKind kind) {
    Statement s;
    s.hot = kind;
    return s;
}
constinit const Statement endOfRun = marker(HotKind::EndOfRun);
}  // namespace

constinit const Statement kUnlinked = marker(HotKind::Unlinked);
const Statement* const kEndOfRun = &endOfRun;

namespace {

// A caller's step after its routine's run: not a statement of its own, so nothing is counted.
// A step that sets the result before a return goes on with the return as a statement of its
// own (its follow link).
[[gnu::always_inline]] inline const Statement* carryStep(Runtime& rt, const Statement& s) {
    switch (s.hot) {
#define FERRY_HOT_CASE(kind, handler) \
    case HotKind::kind: return handler(rt, s);
        FERRY_HOT_STATEMENTS(FERRY_HOT_CASE)
        FERRY_RETURNING_STATEMENTS(FERRY_HOT_CASE)
#undef FERRY_HOT_CASE
    default: break;
    }
    const Statement* n = s.handler(rt, s);
    return n != nullptr ? n : &kUnlinked;
}

}  // namespace

// One switch on the kind of the statement to carry out next, the markers included. A
// statement of its own first does what the statement loop does at every statement: the poll
// countdown. Its position for the error report is not stored at every statement: `s` is the
// statement being carried out, and an exception leaving the loop sets `statementPos` from it
// (the unwinding costs nothing until something is thrown).
bool runCompiled(Runtime& rt, uint32_t& statementPos, size_t base, const Statement* resume) {
    CodeCache& cache = *rt.codeCache;
    CodeStream& c = rt.code;
    const uint32_t size = c.size();

    // The statement carried out last: the one a lookup links from, and the one an error
    // names. Null while the position in `statementPos` is the one to name (before the first
    // statement, and during a return carried out with the result before it).
    const Statement* s = nullptr;
    const Statement* n;  // the statement to carry out next
    try {
        if (resume != nullptr) {
            s = resume;
            n = carryStep(rt, *s);
        } else {
            if (c.pos >= size) return false;
            n = cache.at(rt, c.pos);
            if (n == nullptr) return false;
            s = n;
        }
#define FERRY_COUNT()                         \
    s = n;                                    \
    if (--rt.pollCountdown == 0) [[unlikely]] \
        pollStatementLoop(rt)
        for (;;) {
            switch (n->hot) {
#define FERRY_CASE(kind, handler) \
    case HotKind::kind:           \
        FERRY_COUNT();            \
        n = handler(rt, *s);      \
        continue;
                FERRY_HOT_STATEMENTS(FERRY_CASE)
#undef FERRY_CASE
#define FERRY_RETURNING_CASE(kind, handler) \
    case HotKind::kind:                     \
        FERRY_COUNT();                      \
        handler(rt, *s);                    \
        goto returnAfter;
// A caller's step (not counted, as in carryStep).
#define FERRY_RETURNING_CASE_UNCOUNTED(kind, handler) \
    case HotKind::kind:                               \
        handler(rt, *s);                              \
        goto returnAfter;
                FERRY_RETURNING_STATEMENTS(FERRY_RETURNING_CASE)
            case HotKind::None:
                FERRY_COUNT();
                n = s->handler(rt, *s);
                if (n == nullptr) n = &kUnlinked;
                continue;
            case HotKind::Unlinked: {
                // The position the last statement left: its successor, looked up once and linked.
                const uint32_t pos = c.pos;
                if (pos >= size) return false;
                n = cache.at(rt, pos);
                if (n == nullptr) return false;  // a statement to interpret
                if (pos == s->next)
                    s->followNext = n;
                else if (pos == s->target)
                    s->followTarget = n;
                continue;
            }
            case HotKind::EndOfRun:
            endOfRun:
                // The run ends; when it is a routine called in this loop, its caller goes on.
                s = popCallFrame(rt, base, statementPos);
                if (s == nullptr) return true;
                switch (s->hot) {
                    FERRY_RETURNING_STATEMENTS(FERRY_RETURNING_CASE_UNCOUNTED)
                default: n = carryStep(rt, *s); continue;
                }
            }
            __builtin_unreachable();
        returnAfter:
            // The function result is set (by statement s) and the return after it, its follow
            // link, comes next: counted as a statement, then carried out.
            {
                const Statement& r = *s->followNext;
                statementPos = r.pos;
                s = nullptr;
                if (--rt.pollCountdown == 0) [[unlikely]]
                    pollStatementLoop(rt);
                returnStatement(rt, r);
            }
            goto endOfRun;
        }
#undef FERRY_RETURNING_CASE
#undef FERRY_RETURNING_CASE_UNCOUNTED
#undef FERRY_COUNT
    } catch (...) {
        if (s != nullptr) statementPos = s->pos;
        throw;
    }
}

}  // namespace ferry::compiled
