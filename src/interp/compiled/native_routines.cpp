#include "interp/compiled/native_routines.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <utility>

#include "host/runtime.h"
#include "interp/compiled/code_cache.h"
#include "interp/compiled/native_codegen.h"

namespace ferry::compiled {

bool nativeRoutinesEnabled() {
#if defined(__x86_64__)
    // The developers' switch that leaves every routine to the compiled statements.
    static const bool enabled = [] {
        const char* off = std::getenv("FERRY_NO_NATIVE");
        return !(off != nullptr && std::strcmp(off, "1") == 0);
    }();
    return enabled;
#else
    return false;
#endif
}

void makeNativeRoutines(Runtime& rt, CodeCache& cache, const CacheVector<DirectRoutine*>& settled) {
    if (!cache.nativeEnabled || rt.code.size() > INT32_MAX) return;
    // The candidates: closed routines whose statements qualify, each with the routines it
    // calls. Those calling a routine that is neither native already nor a candidate drop
    // out until none does (routines calling each other stay together).
    CacheVector<const DirectRoutine*> group;
    CacheVector<CacheVector<const DirectRoutine*>> calls;
    for (const DirectRoutine* r : settled) {
        CacheVector<const DirectRoutine*> callees;
        if (!r->closed || r->native != nullptr || !nativeStatements(*r, callees)) continue;
        group.push_back(r);
        calls.push_back(std::move(callees));
    }
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < group.size(); ++i) {
            bool ready = true;
            for (const DirectRoutine* c : calls[i]) {
                bool inGroup = false;
                for (const DirectRoutine* g : group) inGroup = inGroup || g == c;
                if (c->native == nullptr && !inGroup) ready = false;
            }
            if (!ready) {
                group.erase(group.begin() + static_cast<ptrdiff_t>(i));
                calls.erase(calls.begin() + static_cast<ptrdiff_t>(i));
                changed = true;
                break;
            }
        }
    }
    if (group.empty()) return;
    CacheVector<uint8_t> code;
    CacheVector<size_t> entries;
    try {
        if (!emitNativeCode(rt, group, code, entries)) return;
    } catch (...) {
        return;  // the routines keep running as compiled statements
    }
    try {
        cache.nativeCode.emplace_back();
    } catch (...) {
        return;
    }
    ExecutableCode& pages = cache.nativeCode.back();
    if (!pages.load(code.data(), code.size())) return;
    for (size_t i = 0; i < group.size(); ++i)
        const_cast<DirectRoutine*>(group[i])->native = reinterpret_cast<NativeEntry>(pages.address() + entries[i]);
}

void raiseNativeError(Runtime& rt, const CallSite& site) {
    std::exception_ptr error = std::exchange(rt.codeCache->nativeError, nullptr);
    keepUnwoundReturn(rt, site);
    std::rethrow_exception(error);
}

}  // namespace ferry::compiled
