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

const Statement* CodeCache::compileAt(Runtime& rt, uint32_t pos) {
    const size_t made = statements_.size();
    const Statement* s = compileStatement(rt, *this, pos);
    // Every statement the compiler made (the statement, its call steps) learns whether the
    // loop carries it out in its own body.
    for (size_t i = made; i < statements_.size(); ++i) statements_[i].hot = hotKindOf(statements_[i].handler);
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

namespace {
const Statement endOfRun;
}  // namespace

const Statement* const kEndOfRun = &endOfRun;

bool runCompiled(Runtime& rt, uint32_t& statementPos, size_t base, const Statement* resume) {
    CodeCache& cache = *rt.codeCache;
    CodeStream& c = rt.code;
    const uint32_t size = c.size();
    const Statement* s;
    const Statement* n;
    if (resume != nullptr) {
        // A caller's step after its routine's run ended on the interpreter: not a statement
        // of its own, so nothing is counted.
        s = resume;
        n = carryOut(rt, *s);
    } else {
        if (c.pos >= size) return false;
        s = cache.at(rt, c.pos);
        if (s == nullptr) return false;
        // What the statement loop does at every statement, done here the same way.
        statementPos = s->pos;
        if (--rt.pollCountdown == 0) [[unlikely]]
            pollStatementLoop(rt);
        n = carryOut(rt, *s);
    }
    for (;;) {
        if (n == nullptr) {
            const uint32_t pos = c.pos;
            if (pos >= size) return false;
            n = cache.at(rt, pos);
            if (n == nullptr) return false;  // a statement to interpret
            if (pos == s->next)
                s->followNext = n;
            else if (pos == s->target)
                s->followTarget = n;
        } else if (n == kEndOfRun) [[unlikely]] {
            // The run ends; when it is a routine called in this loop, its caller goes on.
            s = popCallFrame(rt, base, statementPos);
            if (s == nullptr) return true;
            n = carryOut(rt, *s);
            continue;
        }
        s = n;
        statementPos = s->pos;
        if (--rt.pollCountdown == 0) [[unlikely]]
            pollStatementLoop(rt);
        n = carryOut(rt, *s);
    }
}

}  // namespace ferry::compiled
