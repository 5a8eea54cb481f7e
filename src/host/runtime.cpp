#include "host/runtime.h"

#include <algorithm>
#include <cmath>

#include "expr/convert.h"
#include "expr/native_state.h"
#include "host/format_message.h"
#include "host/nesting_guard.h"
#include "interp/compiled/code_cache.h"
#include "services/registry_store.h"

namespace ferry {

void raise(const std::string& message) { throw RuntimeError(message); }

void raiseInvalidFloatOp() { raise(msg::kInvalidFloatOp); }

void raiseFloatResult(double result) {
    raise(std::isnan(result) ? msg::kInvalidFloatOp : msg::kFloatOverflow);
}

void raiseNestingTooDeep(Runtime& rt) { raise(formatMessage(msg::kNestingTooDeep, rt.maxNesting)); }

Runtime::Runtime() : maxNesting(kMaxNesting) {
    // The stack bound is set by whoever runs the program (it depends on the thread); until
    // then only the nesting count guards.
    evalFrames.reserve(64);
    connectDesktop();
}

Runtime::~Runtime() { out.flush(); }

void fetchResource(Runtime& rt, int k) {
    if (k < 0 || static_cast<size_t>(k) >= rt.layout.resources.size())
        raise(formatMessage(msg::kBadIndex, "Resource", k));
    CodeStream& c = rt.code;
    const uint32_t remembered = c.pos;
    c.seek(rt.layout.resources[static_cast<size_t>(k)]);
    const int32_t length = c.i32();
    // A length past the end of the image copies what is there (never more than the image).
    const uint32_t available = c.size() - c.pos;
    rt.scratch.assign(length > 0 ? std::min(static_cast<uint32_t>(length), available) : 0, 0);
    rt.scratch.resize(c.read(rt.scratch.data(), static_cast<uint32_t>(rt.scratch.size())));
    c.pos = remembered;
}

}  // namespace ferry
