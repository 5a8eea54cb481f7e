// The compiled-code table: one entry per code position, filled the first time a run reaches
// that position. An entry is either not seen yet, "interpret" (the statement there stays with
// the statement loop) or a compiled statement: the statement decoded once, with its
// operands resolved and its expressions as trees. The entries depend only on the bytes of
// the image, which never change while the program runs, so every way of arriving at a
// position (the next statement, a jump, a call, a return, a jump into the middle of another
// statement) finds the same entry.
#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <unordered_map>

#include "expr/store.h"
#include "interp/compiled/call_frames.h"
#include "interp/compiled/expression_tree.h"
#include "interp/compiled/native_routines.h"
#include "platform/executable_memory.h"

namespace ferry {

struct Runtime;

namespace compiled {

struct Statement;
struct CallStep;
// Carries out a compiled statement and leaves the code position at the statement to run
// next. Returns that statement when it is already known (the one after it or the jump
// target, once seen), null or &kUnlinked when the position is to be looked up, or kEndOfRun
// when the statement ended the run.
using Handler = const Statement* (*)(Runtime&, const Statement&);

// The jumps on a comparison of leaves A and B, one for each comparison token (the rows of
// FERRY_HOT_STATEMENTS below), so that the comparison is a single one.
#define FERRY_COMPARISON_JUMPS(X, name, A, B)                    \
    X(name##Equal, (jumpIfComparisonFalse<A, B, tkEqual>))         \
    X(name##NotEqual, (jumpIfComparisonFalse<A, B, tkNotEqual>))   \
    X(name##Greater, (jumpIfComparisonFalse<A, B, tkGreater>))     \
    X(name##Less, (jumpIfComparisonFalse<A, B, tkLess>))           \
    X(name##GreaterEqual, (jumpIfComparisonFalse<A, B, tkGreaterEqual>)) \
    X(name##LessEqual, (jumpIfComparisonFalse<A, B, tkLessEqual>))

// The handlers the compiled loop carries out in its own body (statement_handlers.h), one
// row each: the kind and the handler. The enum, the cache's handler-to-kind table and the
// loop's two switches are all made from this list; every other statement is called through its
// handler. A handler with template arguments is in parentheses (a macro argument).
#define FERRY_HOT_STATEMENTS(X)                                               \
    X(AssignLong, assignGlobalNumber<vtLong>)                                 \
    X(AssignDouble, assignGlobalNumber<vtDouble>)                             \
    X(AssignExact, assignGlobalExact)                                         \
    X(AccumulateExact, accumulateGlobalExact)                                 \
    X(AccumulateDouble, accumulateGlobalDouble<tkAdd>)                        \
    X(JumpIfFalse, jumpIfFalse)                                               \
    FERRY_COMPARISON_JUMPS(X, CompareParamWithWhole, Leaf::ParamLong, Leaf::Whole) \
    FERRY_COMPARISON_JUMPS(X, CompareLongWithWhole, Leaf::GlobalLong, Leaf::Whole)  \
    X(Jump, jump)                                                             \
    X(Next, nextLoop)                                                         \
    X(SetResult, setResultNumber)                                             \
    X(SetResultParam, setResultOperand<Leaf::ParamLong>)                      \
    X(Return, returnStatement)                                                \
    X(EndRun, endRun)                                                         \
    X(CallStep, callStep)                                                     \
    X(CallStepOneNumber, callStepOneNumber)                                   \
    X(OpeningCallStep, openingCallStep<>)                                     \
    X(OpeningCallStepOneNumber, openingCallStep<true>)                        \
    X(CallStatementStep, callStatementStep)                                   \
    X(AfterCallStatement, afterCallStatement)                                 \
    X(LastStep, lastStep)                                                     \
    X(LastStepResultSum, lastStepResultSum)

// Statements that set the function result, each with a kind of its own for when a return
// follows it: the loop then carries out the return in the same case, counted as a statement
// of its own, without dispatching on it (the statement's follow link is the return, linked
// when compiled). A row names the kind and the handler of the statement before the return.
#define FERRY_RETURNING_STATEMENTS(X)                          \
    X(SetResultReturn, setResultNumber)                        \
    X(SetResultParamReturn, setResultOperand<Leaf::ParamLong>) \
    X(LastStepResultSumReturn, lastStepResultSum)

enum class HotKind : uint8_t {
    None,
#define FERRY_HOT_KIND(kind, handler) kind,
    FERRY_HOT_STATEMENTS(FERRY_HOT_KIND)
    FERRY_RETURNING_STATEMENTS(FERRY_HOT_KIND)
#undef FERRY_HOT_KIND
    // Not statements: the two markers a handler returns instead of the statement to run next
    // (kUnlinked, kEndOfRun), kinds of their own so that the loop dispatches on them too.
    Unlinked,
    EndOfRun,
};

// What a handler returns when the statement it goes on with has not been looked up yet: the
// follow links start at it.
extern const Statement kUnlinked;

struct Statement {
    Handler handler = nullptr;
    HotKind hot = HotKind::None;  // set by the cache from the handler
    uint32_t pos = 0;     // where the statement starts
    uint32_t next = 0;    // the position after the statement
    uint32_t target = 0;  // jumps: where the jump lands (already limited to the code)
    uint8_t type = 0;     // variable type
    uint8_t scope = 0;    // counting loops: 1 global
    uint16_t index = 0;   // variable index
    Bytes* pool = nullptr;  // a numeric global's pool,
    uint8_t* at = nullptr;  // and its bytes once the pool holds it (see Leaf)
    const Expression* e[3] = {};
    const CallSite* call = nullptr;
    const ElementSite* element = nullptr;
    // Calls in one loop (compiled_calls.cpp): the call a step makes, the statement's own
    // handler that its last step runs, how many values it leaves on the value stack and
    // whether its expression counted a nested evaluation that the last step ends.
    const CallStep* step = nullptr;
    Handler inner = nullptr;
    uint8_t values = 0;
    bool closesEvaluation = false;
    // The compiled statements at `next` and `target`, linked on first arrival so that
    // straight-line code and loops chain without lookups.
    mutable const Statement* followNext = &kUnlinked;
    mutable const Statement* followTarget = &kUnlinked;
};

// One call of a statement whose calls run in the loop: the operands read into the value stack
// before it (in the order of the tokens), the call, and the step that takes its result.
struct CallStep {
    CacheVector<const NumNode*> before;
    const CallSite* site = nullptr;
    const Statement* resume = nullptr;
};

// A routine whose statements, from its first to every return they reach, are all compiled
// statements that go on to a statement of the routine or return (direct_routines.cpp). A
// call of a numeric function from a compiled expression runs it in a C++ call of its own,
// without a nested statement loop: its statements are chained by their follow links.
// A call in a direct routine's statements: a call node, or a call statement.
struct DirectCall {
    const NumNode* node = nullptr;
    Statement* statement = nullptr;
};

struct DirectRoutine {
    const Statement* first = nullptr;
    uint32_t start = 0;  // the position of its first statement
    CacheVector<DirectCall> calls;
    // Every call in its statements is a direct call of a closed routine: while it runs, no
    // other code does, so nothing can read the return-position stack. Its calls push no
    // return position and its returns pop none, which leaves the stack as the call machinery
    // leaves it; an error unwinding its calls puts back the positions they did not push.
    bool closed = false;
    // The entry of its machine code when it is a native routine (native_routines.h).
    NativeEntry native = nullptr;
};

// What a handler returns when its statement ended the run.
extern const Statement* const kEndOfRun;

[[gnu::always_inline]] inline const Statement* goNext(Runtime& rt, const Statement& s);
[[gnu::always_inline]] inline const Statement* goTarget(Runtime& rt, const Statement& s);

class CodeCache {
public:
    explicit CodeCache(uint32_t codeSize);
    CodeCache(const CodeCache&) = delete;
    CodeCache& operator=(const CodeCache&) = delete;
    // The table itself lives outside the program's region too (see cache_allocator.h).
    static void* operator new(size_t bytes) { return CacheAllocator<char>().allocate(bytes); }
    static void operator delete(void* p) { std::free(p); }

    // The compiled statement at `pos` (a position inside the code), compiling it on the
    // first arrival; null when the statement there is interpreted.
    [[gnu::always_inline]] const Statement* at(Runtime& rt, uint32_t pos) {
        const Statement* s = entries_[pos];
        if (s == nullptr) [[unlikely]]
            s = entries_[pos] = compileAt(rt, pos);
        return s == &interpreted_ ? nullptr : s;
    }

    // Storage for the compiled code; nothing is freed before the program ends.
    NumNode& newNumber() { return numbers_.emplace_back(); }
    TextNode& newText() { return texts_.emplace_back(); }
    Expression& newExpression() { return expressions_.emplace_back(); }
    CallSite& newCall() { return calls_.emplace_back(); }
    ElementSite& newElement() { return elements_.emplace_back(); }
    Statement& newStatement() { return statements_.emplace_back(); }
    CallStep& newCallStep() { return steps_.emplace_back(); }

    // The frame records and values of calls in progress in the loop.
    CallStack stack;
    // The return positions of closed routines' calls that an error is unwinding, innermost
    // first (direct_routines.cpp).
    CacheVector<int32_t> unwoundReturns;

    // Native routines (native_routines.h): whether they are made, their code, and the error
    // that left a native routine, until the C++ call that entered it raises it again.
    bool nativeEnabled = nativeRoutinesEnabled();
    CacheDeque<ExecutableCode> nativeCode;
    std::exception_ptr nativeError;

    // The routine at `address` as a direct routine, null when it cannot be one; decided on
    // the first call compiled to it. Its calls that can be direct are made direct.
    const DirectRoutine* directRoutine(Runtime& rt, int32_t address);
    // Makes every call of expression `e` a direct call and returns true when all of the
    // routines it calls are direct; otherwise changes nothing and returns false.
    bool callDirectly(Runtime& rt, const Expression& e);
    // Makes call statement `s` (one without a nested run after it) a direct call when its
    // routine is direct, and returns whether it did.
    bool callDirectly(Runtime& rt, Statement& s);

private:
    const Statement* compileAt(Runtime& rt, uint32_t pos);
    const DirectRoutine* analyse(Runtime& rt, int32_t address);
    const DirectRoutine* routineAt(Runtime& rt, int32_t address);
    void settleClosed(Runtime& rt);

    struct FreeEntries {
        void operator()(const Statement** p) const;
    };
    std::unique_ptr<const Statement*, FreeEntries> entriesOwner_;
    const Statement** entries_ = nullptr;
    Statement interpreted_;
    CacheDeque<NumNode> numbers_;
    CacheDeque<TextNode> texts_;
    CacheDeque<Expression> expressions_;
    CacheDeque<CallSite> calls_;
    CacheDeque<ElementSite> elements_;
    CacheDeque<Statement> statements_;
    CacheDeque<CallStep> steps_;
    // Direct routines by address (null: decided not to be one), and the calls of their
    // statements still to be made direct.
    std::unordered_map<int32_t, const DirectRoutine*, std::hash<int32_t>, std::equal_to<int32_t>,
                       CacheAllocator<std::pair<const int32_t, const DirectRoutine*>>>
        routines_;
    CacheDeque<DirectRoutine> directs_;
    CacheVector<DirectCall> pendingCalls_;
    // The routines decided since their closedness was last settled.
    CacheVector<DirectRoutine*> unsettled_;
};

// Runs compiled statements from the current position for as long as there are some; when
// an exception leaves it, `statementPos` holds the statement being carried out (for the
// error report); otherwise its value is left unspecified. Returns true
// when a statement ended the run, false with the position at a statement to interpret (or
// at the end of the code). A call's routine runs in the same loop; the run's own frame
// records are those above `base`. `resume`, when not null, is a caller's step to carry
// out first (returnToCaller's), before any statement.
bool runCompiled(Runtime& rt, uint32_t& statementPos, size_t base, const Statement* resume);

// A statement whose handler first evaluates its numeric expression e[0], split into steps so
// that the expression's calls run in the loop; the statement itself when it cannot be
// (compiled_calls.cpp).
const Statement* withCallsInLoop(Runtime& rt, CodeCache& cache, const Statement& s);
// The step that carries out a call statement (stCall not followed by a nested run) in the
// loop.
const Statement* callStatementInLoop(Runtime& rt, CodeCache& cache, const Statement& s);

// A call node of a direct routine, and a call statement of one (direct_routines.cpp).
double directCallNode(Runtime& rt, const NumNode& n);
const Statement* directCallStatement(Runtime& rt, const Statement& s);
// An error leaving a closed routine's call at `site`: keeps the return position the call did
// not push (see DirectRoutine::closed).
void keepUnwoundReturn(Runtime& rt, const CallSite& site);

// Where a statement with handler `h` goes on, through its follow links: to `next`, to
// `target` (a jump), to either (a conditional jump, a loop's start or end), out of the
// routine (a return), or elsewhere (the end of the run, a position looked up after a nested
// run, a call in the loop).
enum class Flow : uint8_t { Next, Jumps, Branches, Returns, Other };
Flow flowOf(Handler h);
// The plain numeric statements, told by their handlers (the statements native routines carry
// out, native_codegen.cpp): a jump, a return, a conditional jump on an expression's value or
// on a comparison of two operands it reads itself (the comparison's token is its root's), a
// function result of an expression or of one operand it reads itself (its root's first).
enum class PlainKind : uint8_t { None, Jump, Return, ConditionJump, ComparisonJump, Result, OperandResult };
PlainKind plainKindOf(const Statement& s);
// Compiles one statement as it stands, its calls nested (a call statement without a nested
// run after it goes on with the next statement); null when it must stay interpreted.
Statement* compilePlainStatement(Runtime& rt, CodeCache& cache, uint32_t pos);
// Compiles one statement or one expression; null when it must stay interpreted. Both read
// only the image's bytes (and the addresses of the runtime's stores).
const Statement* compileStatement(Runtime& rt, CodeCache& cache, uint32_t pos);
// `directReading`: the caller reads simple expressions directly (evalNumber and its kin),
// so such an expression is evaluated without a nested evaluation. `end` receives the
// position after the expression's end byte.
const Expression* compileExpression(Runtime& rt, CodeCache& cache, uint32_t pos, bool directReading, uint32_t& end);
// The array number and subscripts of a numeric array element at `pos` (after its type and
// array number); moves `pos` past them.
const ElementSite* compileElement(Runtime& rt, CodeCache& cache, uint8_t type, int16_t array, uint32_t& pos);
// A call's argument count, address and arguments at `pos` (statement or token alike); moves
// `pos` past them. Null when the call stays interpreted.
const CallSite* compileCallSite(Runtime& rt, CodeCache& cache, uint32_t& pos);

}  // namespace compiled
}  // namespace ferry

#include "host/runtime.h"

namespace ferry::compiled {

inline const Statement* goNext(Runtime& rt, const Statement& s) {
    rt.code.pos = s.next;
    return s.followNext;
}
inline const Statement* goTarget(Runtime& rt, const Statement& s) {
    rt.code.pos = s.target;
    return s.followTarget;
}

[[gnu::always_inline]] inline CallStackScope::CallStackScope(Runtime& rt)
    : rt_(rt), stack_(rt.codeCache ? &rt.codeCache->stack : nullptr), nesting_(rt.nesting) {
    if (stack_ != nullptr) {
        frames_ = stack_->frames.size();
        values_ = stack_->values.size();
    }
}

[[gnu::always_inline]] inline CallStackScope::~CallStackScope() {
    if (stack_ != nullptr) {
        if (stack_->frames.size() > frames_) [[unlikely]]
            stack_->frames.shrinkTo(frames_);
        if (stack_->values.size() > values_) [[unlikely]]
            stack_->values.shrinkTo(values_);
    }
    rt_.nesting = nesting_;
}

// returnToCaller, inline for the compiled loop.
[[gnu::always_inline]] inline const Statement* popCallFrame(Runtime& rt, size_t base, uint32_t& statementPos) {
    CallStack& stack = rt.codeCache->stack;
    if (stack.frames.size() <= base) return nullptr;
    const CallFrame& f = stack.frames.back();
    --rt.nesting;  // the routine's run is over
    rt.code.pos = f.continuation;  // a position inside the code
    if (f.delivers) {
        CallState& cs = rt.calls;
        stack.values.push_back(cs.resultNumber);
        cs.resultNumber = f.kept;
    }
    statementPos = f.statementPos;
    const Statement* resume = f.resume;
    stack.frames.pop_back();
    return resume;
}

}  // namespace ferry::compiled
