/*
 * Turns each rare or failing runtime operation that the machine code needs into a noexcept C entry
 * point, so no exception escapes into that code. guarded runs the operation and returns 0, or
 * hands any caught exception to keepError. keepError tags the exception with the statement
 * position and stores it in the code cache for the entering C++ call to raise again.
 */
#include "interp/compiled/native_helpers.h"

#include <exception>
#include <new>

#include "host/messages.h"
#include "host/nesting_guard.h"
#include "host/runtime.h"
#include "host/runtime_error.h"
#include "interp/calls.h"
#include "interp/compiled/code_cache.h"
#include "interp/compiled/operand_reads.h"
#include "interp/run.h"

namespace ferry::compiled {
namespace {

// Keeps the exception being handled, named by the statement at `pos` as the statement
// loop's handler would name it. Called only from a catch block.
int keepError(Runtime& rt, int pos) noexcept {
    // Taken before the rethrow so that the original exception is what gets stored, unless an
    // out-of-memory error replaces it below.
    std::exception_ptr error = std::current_exception();
    if (pos >= 0) {
        try {
            // Rethrown only to sort the exception by type. With pos -1 it is stored untouched, so
            // the calling statement names it later.
            throw;
        } catch (RuntimeError& e) {
            // An error that already names a statement keeps that name.
            if (e.position < 0) e.position = pos;
        } catch (const std::bad_alloc&) {
            try {
                // bad_alloc carries no position, so it is swapped for the runtime's out-of-memory
                // error at pos, which is caught at once and stored instead.
                raiseOutOfMemoryAt(static_cast<uint32_t>(pos));
            } catch (...) {
                error = std::current_exception();
            }
        } catch (...) {
        }
    }
    rt.codeCache->nativeError = error;
    return 1;
}

// Runs `f`; 0 when it returns, the kept error's 1 when it raises.
template <typename F>
int guarded(Runtime& rt, int pos, F&& f) noexcept {
    try {
        f();
        return 0;
    } catch (...) {
        return keepError(rt, pos);
    }
}

}  // namespace

extern "C" {

int nativeGrowFrames(Runtime* rt, int level) noexcept {
    // Routine entry passes -1, so a failure here names the calling statement.
    return guarded(*rt, -1, [&] { growFrameStores(rt->calls, level); });
}

int nativeEnsureLocals(Runtime* rt) noexcept {
    return guarded(*rt, -1, [&] { ensureLocalRecords(*rt); });
}

int nativeNestingTooDeep(Runtime* rt, int pos) noexcept {
    return guarded(*rt, pos, [&] { raiseNestingTooDeep(*rt); });
}

int nativePoll(Runtime* rt, int pos) noexcept {
    return guarded(*rt, pos, [&] { pollStatementLoop(*rt); });
}

int nativeReturnAtLevel0(Runtime* rt, int pos) noexcept {
    return guarded(*rt, pos, [] { raise(msg::kReturnAtLevel0); });
}

int nativeInvalidFloatOp(Runtime* rt, int pos) noexcept {
    return guarded(*rt, pos, [] { raiseInvalidFloatOp(); });
}

int nativeCheckResult(Runtime* rt, int pos, double a, double b, double r) noexcept {
    return guarded(*rt, pos, [&] { checkedOp(r, a, b); });
}

int nativeNaNComparison(Runtime* rt, int pos, const NumNode* n) noexcept {
    return guarded(*rt, pos, [&] { raiseNaNComparison(*rt, *n); });
}

int nativeSlotWrite(Runtime* rt, int index, int pos, double v) noexcept {
    return guarded(*rt, pos, [&] { slotForWrite(rt->calls.numSlots, index) = v; });
}

void nativeCallUnwound(Runtime* rt, const CallSite* site, int pos) noexcept {
    CodeCache& cache = *rt->codeCache;
    try {
        keepUnwoundReturn(*rt, *site);
    } catch (...) {
        // The kept position could not be stored: that error replaces the call's.
        keepError(*rt, pos);
        return;
    }
    try {
        // Rethrows the call's stored error so that keepError can give it pos when it names no
        // statement yet.
        std::rethrow_exception(cache.nativeError);
    } catch (...) {
        keepError(*rt, pos);
    }
}

}  // extern "C"

}  // namespace ferry::compiled
