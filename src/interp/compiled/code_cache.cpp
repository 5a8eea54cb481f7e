#include "interp/compiled/code_cache.h"

#include <cstdlib>
#include <new>

#include "host/runtime.h"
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
    const Statement* s = compileStatement(rt, *this, pos);
    return s != nullptr ? s : &interpreted_;
}

namespace {
const Statement endOfRun;
}  // namespace

const Statement* const kEndOfRun = &endOfRun;

bool runCompiled(Runtime& rt, uint32_t& statementPos) {
    CodeCache& cache = *rt.codeCache;
    CodeStream& c = rt.code;
    const uint32_t size = c.size();
    if (c.pos >= size) return false;
    const Statement* s = cache.at(rt, c.pos);
    if (s == nullptr) return false;
    for (;;) {
        // What the statement loop does at every statement, done here the same way.
        statementPos = s->pos;
        if (--rt.pollCountdown == 0) [[unlikely]]
            pollStatementLoop(rt);
        const Statement* n = s->handler(rt, *s);
        if (n == nullptr) {
            const uint32_t pos = c.pos;
            if (pos >= size) return false;
            n = cache.at(rt, pos);
            if (n == nullptr) return false;  // a statement to interpret
            if (pos == s->next)
                s->followNext = n;
            else if (pos == s->target)
                s->followTarget = n;
        } else if (n == kEndOfRun) {
            return true;
        }
        s = n;
    }
}

}  // namespace ferry::compiled
