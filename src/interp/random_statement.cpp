// The reseeding statement of the random generator.
#include <chrono>
#include <cstdint>

#include "expr/evaluator.h"
#include "host/runtime.h"
#include "interp/codes.h"
#include "interp/statement_table.h"

namespace ferry {
namespace {

// Milliseconds since midnight of the current UTC time.
uint32_t millisecondsSinceMidnight() {
    using namespace std::chrono;
    const int64_t ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return static_cast<uint32_t>(ms % 86400000);
}

// stRandomize: a marker byte; unless it is 11, a seed expression follows. The clock seeds
// first, and a given seed (truncated) replaces it.
void execRandomize(Runtime& rt) {
    const uint8_t marker = rt.code.u8();
    rt.randomSeed = rt.sandboxed ? 0 : millisecondsSinceMidnight();  // sandboxed: the same every run
    if (marker != tkEnd) rt.randomSeed = static_cast<uint32_t>(evalTrunc(rt));
}

}  // namespace

void registerRandomStatements(StatementTable& t) { t[stRandomize] = execRandomize; }

}  // namespace ferry
