// Direct routines: a routine whose statements are all compiled statements that go on within
// the routine, up to its returns, runs from a compiled expression or call statement as a C++
// call. The call does everything the call machinery does that a program can see, in the
// same order: the arguments into the new frame, the continuation pushed, the call level
// raised, the frame stores kept, the run counted against the nesting limit, the local
// records, the poll countdown and the code position at every statement, the return popping
// the level, the result holder kept around a function's call. What it leaves out is the
// machinery of the statement loop itself: no nested loop, no frame records and no position
// lookups, since the routine's statements are chained by their follow links when it is
// decided that the routine is direct. A run-time error names the statement that failed, as
// the innermost run does. A closed routine (DirectRoutine::closed) also leaves out the
// return position, which nothing can read while it runs.
#include <cstdint>
#include <new>

#include "host/nesting_guard.h"
#include "host/runtime.h"
#include "interp/calls.h"
#include "interp/compiled/code_cache.h"
#include "interp/compiled/expression_nodes.h"
#include "interp/compiled/operand_reads.h"
#include "interp/compiled/statement_handlers.h"
#include "interp/run.h"

namespace ferry::compiled {
namespace {

// The most statements a routine may have to be direct: deciding reads them all.
constexpr size_t kMaxDirectStatements = 4096;

// Calls `f` on every call node of the tree below `n`, its arguments' and subscripts' trees
// included. Text nodes hold no calls (see TextViewFn), nor do built-ins' arguments.
template <typename F>
void forEachCall(const NumNode& n, F&& f);

template <typename F>
void forEachCall(const Expression* e, F&& f) {
    if (e != nullptr && !e->text && e->number != nullptr) forEachCall(*e->number, f);
}

template <typename F>
void forEachCall(const NumNode& n, F&& f) {
    if (n.call != nullptr && (n.eval == kNodes.call || n.eval == directCallNode)) {
        for (const Argument& a : n.call->args) forEachCall(a.value, f);
        f(n);
        return;
    }
    if (n.a.leaf == Leaf::Node && n.a.node != nullptr) forEachCall(*n.a.node, f);
    if (n.b.leaf == Leaf::Node && n.b.node != nullptr) forEachCall(*n.b.node, f);
    if (n.element != nullptr)
        for (const Expression* s : n.element->subscripts) forEachCall(s, f);
}

template <typename F>
void forEachCall(const Statement& s, F&& f) {
    for (const Expression* e : s.e) forEachCall(e, f);
    if (s.call != nullptr)
        for (const Argument& a : s.call->args) forEachCall(a.value, f);
    if (s.element != nullptr)
        for (const Expression* e : s.element->subscripts) forEachCall(e, f);
}

// A call node or call statement made direct: its function and its site's routine.
void makeDirect(const NumNode& n, const DirectRoutine& r) {
    const_cast<NumNode&>(n).eval = directCallNode;
    const_cast<CallSite&>(*n.call).direct = &r;
}
void makeDirect(Statement& s, const DirectRoutine& r) {
    s.handler = directCallStatement;
    s.hot = HotKind::None;
    const_cast<CallSite&>(*s.call).direct = &r;
}

// The nesting guard, always inline in the direct calls' own code (elsewhere the inliner
// decides, and inlining it everywhere made the compiled loop slower).
struct InlineNestingGuard {
    Runtime& rt;
    [[gnu::always_inline]] explicit InlineNestingGuard(Runtime& r) : rt(r) { enterNestingLevel(rt); }
    [[gnu::always_inline]] ~InlineNestingGuard() { --rt.nesting; }
    InlineNestingGuard(const InlineNestingGuard&) = delete;
    InlineNestingGuard& operator=(const InlineNestingGuard&) = delete;
};

// setResultNumber, with the nested evaluation of an expression holding calls counted by the
// inline guard.
[[gnu::always_inline]] inline const Statement* setResultInDirect(Runtime& rt, const Statement& s) {
    const Expression& e = *s.e[0];
    if (!e.guarded || e.callFree) return setResultNumber(rt, s);
    double v;
    {
        InlineNestingGuard guard(rt);
        v = e.number->eval(rt, *e.number);
    }
    holdNumberResult(rt, v);
    return goNext(rt, s);
}

// A return of a direct routine: as returnStatement, except that a closed routine's call
// pushed no return position, so none is popped.
template <bool Closed>
[[gnu::always_inline]] inline void returnFromDirect(Runtime& rt, const Statement& s) {
    if constexpr (!Closed) {
        returnStatement(rt, s);
        return;
    }
    rt.code.pos = s.next;
    CallState& cs = rt.calls;
    if (cs.level <= 0) [[unlikely]]
        raise(msg::kReturnAtLevel0);
    --cs.level;
}

// Carries out the routine's statements from `s` to the return that ends its run. An error
// leaving a statement names it, as the innermost run does.
template <bool Closed>
[[gnu::always_inline]] inline void runDirect(Runtime& rt, const Statement* s) {
    try {
        for (;;) {
            if (--rt.pollCountdown == 0) [[unlikely]]
                pollStatementLoop(rt);
            switch (s->hot) {
#define FERRY_DIRECT_CASE(kind, handler)                         \
    case HotKind::kind:                                          \
        if constexpr (HotKind::kind == HotKind::Return) {        \
            returnFromDirect<Closed>(rt, *s);                    \
            return;                                              \
        } else if constexpr (HotKind::kind == HotKind::SetResult) { \
            s = setResultInDirect(rt, *s);                       \
            continue;                                            \
        } else {                                                 \
            s = handler(rt, *s);                                 \
            continue;                                            \
        }
                FERRY_HOT_STATEMENTS(FERRY_DIRECT_CASE)
#undef FERRY_DIRECT_CASE
            // A result set before a return (its follow link): the return is counted as a
            // statement of its own and carried out without a dispatch.
#define FERRY_DIRECT_RETURNING(kind, handler)                    \
    case HotKind::kind:                                          \
        if constexpr (HotKind::kind == HotKind::SetResultReturn) \
            setResultInDirect(rt, *s);                           \
        else                                                     \
            handler(rt, *s);                                     \
        s = s->followNext;                        \
        if (--rt.pollCountdown == 0) [[unlikely]] \
            pollStatementLoop(rt);                \
        returnFromDirect<Closed>(rt, *s);         \
        return;
                FERRY_RETURNING_STATEMENTS(FERRY_DIRECT_RETURNING)
#undef FERRY_DIRECT_RETURNING
            default: s = s->handler(rt, *s); continue;
            }
        }
    } catch (RuntimeError& e) {
        if (e.position < 0) e.position = s->pos;
        throw;
    } catch (const std::bad_alloc&) {
        raiseOutOfMemoryAt(s->pos);
    }
}

// The routine's run, entered as enterRoutine enters it and counted as the statement loop
// counts a run; back at the continuation afterwards.
template <bool Closed>
[[gnu::always_inline]] inline void runEntered(Runtime& rt, const CallSite& site) {
    CallState& cs = rt.calls;
    const DirectRoutine& r = *site.direct;
    const int level = ++cs.level;
    keepFrame(cs, level);
    rt.code.pos = r.start;
    {
        InlineNestingGuard guard(rt);
        if (static_cast<int64_t>(rt.store.locals.size()) < level) [[unlikely]]
            ensureLocalRecords(rt);
        runDirect<Closed>(rt, r.first);
    }
    rt.code.pos = site.continuation;
}

template <bool Closed>
[[gnu::always_inline]] inline void enterDirect(Runtime& rt, const CallSite& site) {
    if constexpr (!Closed) {
        rt.calls.returnStack.push_back(static_cast<int32_t>(site.continuation));
        runEntered<false>(rt, site);
    } else {
        try {
            runEntered<true>(rt, site);
        } catch (...) {
            keepUnwoundReturn(rt, site);
            throw;
        }
    }
}

[[gnu::always_inline]] inline void runDirectRoutine(Runtime& rt, const CallSite& site) {
    if (site.direct->closed)
        enterDirect<true>(rt, site);
    else
        enterDirect<false>(rt, site);
}

}  // namespace

// The return position its call did not push is kept, and where the closed calls were
// entered (a call from outside a closed routine), all of them go onto the stack, the
// outermost first, as the call machinery would have left them.
[[gnu::cold, gnu::noinline]] void keepUnwoundReturn(Runtime& rt, const CallSite& site) {
    auto& unwound = rt.codeCache->unwoundReturns;
    unwound.push_back(static_cast<int32_t>(site.continuation));
    if (site.inClosedRoutine) return;
    for (auto p = unwound.rbegin(); p != unwound.rend(); ++p) rt.calls.returnStack.push_back(*p);
    unwound.clear();
}

double directCallNode(Runtime& rt, const NumNode& n) {
    const CallSite& site = *n.call;
    fillCallArguments(rt, site);
    CallState& cs = rt.calls;
    const double kept = cs.resultNumber;
    if (const NativeEntry code = site.direct->native) {
        if (code(&rt) != 0) [[unlikely]]
            raiseNativeError(rt, site);
        rt.code.pos = site.continuation;
    } else {
        runDirectRoutine(rt, site);
    }
    const double v = cs.resultNumber;
    cs.resultNumber = kept;
    return v;
}

const Statement* directCallStatement(Runtime& rt, const Statement& s) {
    fillCallArguments(rt, *s.call);
    runDirectRoutine(rt, *s.call);
    return goNext(rt, s);
}

const DirectRoutine* CodeCache::routineAt(Runtime& rt, int32_t address) {
    const auto found = routines_.find(address);
    if (found != routines_.end()) return found->second;
    const DirectRoutine* r = analyse(rt, address);
    routines_[address] = r;
    return r;
}

const DirectRoutine* CodeCache::directRoutine(Runtime& rt, int32_t address) {
    const DirectRoutine* r = routineAt(rt, address);
    // The calls inside the routines decided now: direct where their routines are. Deciding
    // a routine never depends on its callees (a call that is not direct is a nested run,
    // which a direct routine may hold), so this needs no fixed point.
    while (!pendingCalls_.empty()) {
        const DirectCall call = pendingCalls_.back();
        pendingCalls_.pop_back();
        if (call.node != nullptr) {
            if (const DirectRoutine* callee = routineAt(rt, call.node->call->address)) makeDirect(*call.node, *callee);
        } else if (const DirectRoutine* callee = routineAt(rt, call.statement->call->address)) {
            makeDirect(*call.statement, *callee);
        }
    }
    settleClosed(rt);
    return r;
}

// Every routine decided since the last time has all of its calls decided now. The closed
// ones are the greatest set whose calls are all direct calls of routines in the set or
// closed before (routines calling each other are closed together); routines decided earlier
// never call these, so what they are is final.
void CodeCache::settleClosed(Runtime& rt) {
    const auto direct = [](const DirectCall& c) {
        return c.node != nullptr ? c.node->eval == directCallNode : c.statement->handler == directCallStatement;
    };
    const auto callee = [](const DirectCall& c) {
        return c.node != nullptr ? c.node->call->direct : c.statement->call->direct;
    };
    const auto site = [](const DirectCall& c) -> CallSite& {
        return const_cast<CallSite&>(c.node != nullptr ? *c.node->call : *c.statement->call);
    };
    for (DirectRoutine* r : unsettled_) {
        r->closed = true;
        for (const DirectCall& c : r->calls)
            if (!direct(c)) r->closed = false;
    }
    for (bool changed = true; changed;) {
        changed = false;
        for (DirectRoutine* r : unsettled_) {
            if (!r->closed) continue;
            for (const DirectCall& c : r->calls)
                if (!callee(c)->closed) {
                    r->closed = false;
                    changed = true;
                    break;
                }
        }
    }
    for (DirectRoutine* r : unsettled_)
        for (const DirectCall& c : r->calls) site(c).inClosedRoutine = r->closed;
    makeNativeRoutines(rt, *this, unsettled_);
    unsettled_.clear();
}

bool CodeCache::callDirectly(Runtime& rt, const Expression& e) {
    bool all = true;
    forEachCall(&e, [&](const NumNode& n) {
        if (all && directRoutine(rt, n.call->address) == nullptr) all = false;
    });
    if (!all) return false;
    forEachCall(&e, [&](const NumNode& n) { makeDirect(n, *directRoutine(rt, n.call->address)); });
    return true;
}

bool CodeCache::callDirectly(Runtime& rt, Statement& s) {
    const DirectRoutine* r = directRoutine(rt, s.call->address);
    if (r == nullptr) return false;
    // The arguments are evaluated before the call either way: each call in them is direct
    // when its own routine is.
    for (const Argument& a : s.call->args)
        forEachCall(a.value, [&](const NumNode& n) {
            if (const DirectRoutine* callee = directRoutine(rt, n.call->address)) makeDirect(n, *callee);
        });
    makeDirect(s, *r);
    return true;
}

// Compiles the statements reachable from the routine's first one; the routine is direct
// when every one of them is compiled and either goes on within the routine or returns.
const DirectRoutine* CodeCache::analyse(Runtime& rt, int32_t address) {
    const int64_t start = static_cast<int64_t>(address) + 4;
    const uint32_t size = rt.code.size();
    if (start < 0 || start >= size) return nullptr;
    std::unordered_map<uint32_t, Statement*, std::hash<uint32_t>, std::equal_to<uint32_t>,
                       CacheAllocator<std::pair<const uint32_t, Statement*>>>
        made;
    CacheVector<uint32_t> todo{static_cast<uint32_t>(start)};
    CacheVector<DirectCall> calls;
    while (!todo.empty()) {
        const uint32_t pos = todo.back();
        todo.pop_back();
        if (made.count(pos) != 0) continue;
        if (pos >= size || made.size() >= kMaxDirectStatements) return nullptr;
        Statement* s = compilePlainStatement(rt, *this, pos);
        if (s == nullptr) return nullptr;
        s->hot = hotKindOf(s->handler);
        made[pos] = s;
        const Flow flow = flowOf(s->handler);
        if (flow == Flow::Other) return nullptr;
        forEachCall(*s, [&](const NumNode& n) { calls.push_back({&n, nullptr}); });
        if (s->call != nullptr) calls.push_back({nullptr, s});
        if (flow == Flow::Next || flow == Flow::Branches) todo.push_back(s->next);
        if (flow == Flow::Jumps || flow == Flow::Branches) todo.push_back(s->target);
    }
    // Every statement linked to those it goes on with, all of them compiled above.
    const auto statementAt = [&](uint32_t pos) -> const Statement* {
        const auto found = made.find(pos);
        return found != made.end() ? found->second : nullptr;
    };
    for (auto& [pos, s] : made) {
        const Flow flow = flowOf(s->handler);
        if (flow == Flow::Next || flow == Flow::Branches) s->followNext = statementAt(s->next);
        if (flow == Flow::Jumps || flow == Flow::Branches) s->followTarget = statementAt(s->target);
        if (s->followNext == nullptr || s->followTarget == nullptr) return nullptr;
    }
    DirectRoutine& r = directs_.emplace_back();
    r.first = made[static_cast<uint32_t>(start)];
    r.start = static_cast<uint32_t>(start);
    pendingCalls_.insert(pendingCalls_.end(), calls.begin(), calls.end());
    r.calls = std::move(calls);
    unsettled_.push_back(&r);
    return &r;
}

}  // namespace ferry::compiled
