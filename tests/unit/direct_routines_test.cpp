// Direct calls leave the call state as the call machinery leaves it, also when an error
// unwinds them: a closed routine's calls push no return position, and the error puts back
// the ones they would have pushed. Compared with the interpreter alone on the same program,
// looking at the state an error handler that does not cut the stack back would find; once
// with the error in a compiled statement, once in the machine code of a native routine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/runtime.h"
#include "host/runtime_error.h"
#include "interp/compiled/code_cache.h"
#include "listing_helpers.h"

namespace ferry {
namespace {

// `outer` prints, so it is not direct; `down` calls only itself, so it is closed, and fails
// five calls deep in the result `bottom` sets.
std::string listingFailingWith(const std::string& bottom) {
    return R"(
code
    stDeclare 0 1 3 0
    stCall 0 @outer
    opEndRun
routine outer
    stPrint [ "outer" ] 0
    opAssignVar 3 0 [ tkCall 3 1 @down 3 [ tkLiteral 3 5 ] tkLiteral 3 1 tkAdd ]
    opReturn
    opEndRun
routine down
    stJumpIfFalse [ tkParameter 3 0 tkLiteral 3 1 tkEqual ] @deeper
    opSetResult [ )" + bottom + R"( ]
    opReturn
deeper:
    opSetResult [ tkCall 3 1 @down 3 [ tkParameter 3 0 tkLiteral 3 1 tkSubtract ] ]
    opReturn
    opEndRun
)";
}

// A remainder keeps `down` from being native; a product that overflows is native code.
const std::string kDivisionByZero = "tkLiteral 3 100 tkVariable 3 0 tkModulo";
const std::string kOverflow = "tkLiteral 7 1e300 tkLiteral 7 1e300 tkMultiply";

struct AfterError {
    std::string message;
    int64_t position = -1;
    int level = 0;
    std::vector<int32_t> returns;
    bool native = false;  // machine code was made
};

AfterError runUntilError(bool compile, const std::string& listing) {
    Runtime rt;
    rt.compile = compile;
    AfterError out;
    try {
        testing::runListing(rt, listing);
    } catch (const RuntimeError& e) {
        out.message = e.what();
        out.position = e.position;
    }
    out.level = rt.calls.level;
    out.native = rt.codeCache != nullptr && !rt.codeCache->nativeCode.empty();
    for (size_t i = 0; i < rt.calls.returnStack.size(); ++i) out.returns.push_back(rt.calls.returnStack[i]);
    return out;
}

void expectSameState(const std::string& listing, const char* message) {
    const AfterError interpreted = runUntilError(false, listing);
    const AfterError compiled = runUntilError(true, listing);
    ASSERT_EQ(interpreted.message, message);
    ASSERT_EQ(interpreted.returns.size(), 6u);  // outer's call and five calls of down
    EXPECT_EQ(compiled.message, interpreted.message);
    EXPECT_EQ(compiled.position, interpreted.position);
    EXPECT_EQ(compiled.level, interpreted.level);
    EXPECT_EQ(compiled.returns, interpreted.returns);
}

TEST(DirectRoutines, AnErrorLeavesTheCallStateOfTheCallsItUnwinds) {
    expectSameState(listingFailingWith(kDivisionByZero), "Division by zero");
}

TEST(DirectRoutines, AnErrorInNativeCodeLeavesTheSameCallState) {
    expectSameState(listingFailingWith(kOverflow), "Floating point overflow");
    if (compiled::nativeRoutinesEnabled()) {
        EXPECT_TRUE(runUntilError(true, listingFailingWith(kOverflow)).native);
    }
}

}  // namespace
}  // namespace ferry
