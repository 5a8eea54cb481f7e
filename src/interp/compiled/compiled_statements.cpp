// The statement compiler, and the handlers of the statements compiled code runs less often
// (texts, array elements, loop starts, call statements with a nested run after them); the
// frequent ones are in statement_handlers.h. Every statement the compiler does not take
// stays with the interpreter.
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "expr/number_operators.h"
#include "expr/store_access.h"
#include "host/nesting_guard.h"
#include "host/runtime.h"
#include "interp/calls.h"
#include "interp/codes.h"
#include "interp/compiled/code_cache.h"
#include "interp/compiled/code_reader.h"
#include "interp/compiled/expression_nodes.h"
#include "interp/compiled/operand_reads.h"
#include "interp/compiled/statement_handlers.h"
#include "interp/control_flow.h"
#include "interp/run.h"

namespace ferry::compiled {
namespace {

// --- handlers ---

template <uint8_t T>
const Statement* assignElementNumber(Runtime& rt, const Statement& s) {
    const int32_t pos = elementPositionOf(rt, *s.element);
    const double v = numberOf(rt, *s.e[0]);
    storeNumber(arrayPoolAt(*s.pool, pos, T), T, v);
    return goNext(rt, s);
}

const Statement* assignGlobalText(Runtime& rt, const Statement& s) {
    std::string v;
    textInto(rt, *s.e[0], v);
    listEntry(rt.store.strings, static_cast<int16_t>(s.index)).swap(v);
    return goNext(rt, s);
}

// A text that is no join (a variable, a literal, a cut): read as a view and copied into
// the target's own buffer, which keeps its capacity.
const Statement* assignGlobalTextView(Runtime& rt, const Statement& s) {
    std::string scratch;
    const std::string_view v = textView(rt, *s.e[0], scratch);
    listEntry(rt.store.strings, static_cast<int16_t>(s.index)).assign(v.data(), v.size());
    return goNext(rt, s);
}

// s = s + a + b ...: the pieces appended to the target in place. Nothing on the right reads
// the target or calls a routine, so each piece is what the interpreter would join; when one
// raises, the target gets back its old length, which is its old value.
const Statement* appendGlobalText(Runtime& rt, const Statement& s) {
    const Expression& e = *s.e[0];
    std::string& target = listEntry(rt.store.strings, static_cast<int16_t>(s.index));
    const size_t kept = target.size();
    struct Restore {
        std::string& target;
        size_t kept;
        bool done = false;
        ~Restore() {
            if (!done) target.resize(kept);
        }
    } restore{target, kept};
    if (e.guarded) {
        NestingGuard guard(rt);
        appendJoinPieces(rt, *e.textRoot, target);
    } else {
        appendJoinPieces(rt, *e.textRoot, target);
    }
    restore.done = true;
    return goNext(rt, s);
}

const Statement* forLoop(Runtime& rt, const Statement& s) {
    LoopRecord r;
    r.scope = s.scope;
    r.type = s.type;
    r.index = s.index;
    const double start = numberOf(rt, *s.e[0]);
    if (r.type >= vtByte && r.type <= vtDouble) storePoolScalar(loopVariablePool(rt, r.scope, r.type), r.index, r.type, start);
    r.limit = numberOf(rt, *s.e[1]);
    r.step = numberOf(rt, *s.e[2]);
    if ((r.step < 0 && start < r.limit) || (r.step > 0 && start > r.limit)) {
        return goTarget(rt, s);  // the loop does not run
    }
    prepareWholeLoop(r, rt.store.scalars[vtLong]);
    rt.control.loops.push_back(r);
    return goNext(rt, s);
}

// The call of a call statement, run nested; back at the continuation afterwards.
void runCallStatement(Runtime& rt, const CallSite& site) {
    fillArguments(rt, site);
    rt.code.pos = site.continuation;
    runRoutine(rt, site.address, true);
}

const Statement* callStatement(Runtime& rt, const Statement& s) {
    runCallStatement(rt, *s.call);
    applyNestedRunRule(rt);
    return nullptr;  // where a nested run after the call ended
}

// A call statement without a nested run after it: the statement after it comes next.
const Statement* callStatementThenNext(Runtime& rt, const Statement& s) {
    runCallStatement(rt, *s.call);
    return goNext(rt, s);
}

const Statement* setResultText(Runtime& rt, const Statement& s) {
    std::string v;
    textInto(rt, *s.e[0], v);
    CallState& cs = rt.calls;
    cs.resultKind = kindText;
    cs.resultText.swap(v);
    return goNext(rt, s);
}

const Statement* returnTo(Runtime& rt, const Statement& s) {
    rt.code.pos = s.next;
    execReturnTo(rt);
    return kEndOfRun;
}

// The handlers whose first act is evaluating their numeric expression e[0] (the fused forms
// only take expressions without calls). An integer root keeps its calls nested: the split
// expression's value nodes have no integer form.
bool evaluatesFirst(Handler h) {
    return h == setResultNumber || h == jumpIfFalse || h == assignGlobalNumber<vtLong> ||
           h == assignGlobalNumber<vtDword> || h == assignGlobalNumber<vtDouble> || h == assignGlobalNumber<vtByte>;
}

// --- choosing the fused handlers ---

// The jump on comparison `token` of leaves A and B. A long (parameter or global) against a
// whole constant, the pairs the loop carries out itself (FERRY_COMPARISON_JUMPS), has the
// token fixed when compiled; any other pair reads it at run time.
template <Leaf A, Leaf B>
Handler comparisonJump(uint8_t token) {
    if constexpr (B == Leaf::Whole && (A == Leaf::ParamLong || A == Leaf::GlobalLong)) {
        switch (token) {
        case tkEqual: return jumpIfComparisonFalse<A, B, tkEqual>;
        case tkNotEqual: return jumpIfComparisonFalse<A, B, tkNotEqual>;
        case tkGreater: return jumpIfComparisonFalse<A, B, tkGreater>;
        case tkLess: return jumpIfComparisonFalse<A, B, tkLess>;
        case tkGreaterEqual: return jumpIfComparisonFalse<A, B, tkGreaterEqual>;
        default: return jumpIfComparisonFalse<A, B, tkLessEqual>;
        }
    } else {
        return jumpIfComparisonFalse<A, B>;
    }
}

using ComparisonJumpChooser = Handler (*)(uint8_t token);

template <size_t... I>
constexpr std::array<ComparisonJumpChooser, kLeafKinds * kLeafKinds> comparisonJumps(std::index_sequence<I...>) {
    return {{&comparisonJump<static_cast<Leaf>(I / kLeafKinds), static_cast<Leaf>(I % kLeafKinds)>...}};
}

// Whether `h` is one of the jumps on a comparison of two operands read without a node.
bool isComparisonJump(Handler h) {
    static constexpr auto table = comparisonJumps(std::make_index_sequence<kLeafKinds * kLeafKinds>());
    for (const ComparisonJumpChooser choose : table)
        for (uint8_t token = tkEqual; token <= tkLessEqual; ++token)
            if (choose(token) == h) return true;
    return false;
}

// Whether the statement's expression may be read by a fused handler: nothing inside calls
// or opens a nested evaluation.
bool fusible(const Expression& e) { return !e.text && e.callFree && e.number != nullptr; }

bool isBinaryNode(const NumNode& n, uint8_t token) {
    return n.token == token && n.eval == binaryFunction(token, n.a.leaf, n.b.leaf);
}

// stJumpIfFalse whose condition is a comparison of two operands read without a node.
Handler conditionalJump(const Expression& e) {
    if (!fusible(e)) return jumpIfFalse;
    const NumNode& n = *e.number;
    if (!isComparison(n.token) || !isBinaryNode(n, n.token) || n.a.leaf == Leaf::Node || n.b.leaf == Leaf::Node)
        return jumpIfFalse;
    static constexpr auto table = comparisonJumps(std::make_index_sequence<kLeafKinds * kLeafKinds>());
    return table[static_cast<size_t>(n.a.leaf) * kLeafKinds + static_cast<size_t>(n.b.leaf)](n.token);
}

// Whether the root's left operand is the statement's own global.
bool leftIsTarget(const NumNode& n, const Statement& s) {
    return n.a.at == s.at && n.b.leaf == Leaf::Node;
}

// A numeric global's assignment: v = v + x and v = v - x fused for doubles, v = v + x for
// integers; the general handlers otherwise, and the general store for a variable that is
// not in its pool yet.
Handler globalAssignment(const Expression& e, const Statement& s) {
    const NumNode& n = *e.number;
    // The specialised stores write at the variable's address without a size test: only into a
    // pool that holds the variable already (pools only grow and never move).
    if (s.at == nullptr) return assignGlobalNumber<vtByte>;
    switch (s.type) {
    case vtLong:
    case vtDword:
        if (n.exact == nullptr) return s.type == vtLong ? assignGlobalNumber<vtLong> : assignGlobalNumber<vtDword>;
        if (fusible(e) && n.exact == integerFunction(tkAdd, Leaf::GlobalLong, Leaf::Node) && n.a.leaf == Leaf::GlobalLong &&
            leftIsTarget(n, s))
            return accumulateGlobalExact;
        return assignGlobalExact;
    case vtDouble:
        if (fusible(e) && n.a.leaf == Leaf::GlobalDouble && leftIsTarget(n, s)) {
            if (isBinaryNode(n, tkAdd)) return accumulateGlobalDouble<tkAdd>;
            if (isBinaryNode(n, tkSubtract)) return accumulateGlobalDouble<tkSubtract>;
        }
        return assignGlobalNumber<vtDouble>;
    default: return assignGlobalNumber<vtByte>;  // the general store
    }
}

// opSetResult of a number: a single operand is read by the handler itself.
Handler numberResult(const Expression& e) {
    if (fusible(e)) {
        const NumFn f = e.number->eval;
        if (f == leafFunction(Leaf::ParamLong)) return setResultOperand<Leaf::ParamLong>;
        if (f == leafFunction(Leaf::GlobalLong)) return setResultOperand<Leaf::GlobalLong>;
        if (f == leafFunction(Leaf::GlobalDouble)) return setResultOperand<Leaf::GlobalDouble>;
        if (f == leafFunction(Leaf::Const)) return setResultOperand<Leaf::Const>;
    }
    return setResultNumber;
}

// --- the compiler ---

class StatementCompiler : CodeReader {
public:
    StatementCompiler(Runtime& rt, CodeCache& cache, uint32_t pos)
        : CodeReader(rt.code.data(), rt.code.size(), pos), rt_(rt), cache_(cache) {}

    const Statement* compile() {
        const uint8_t op = u8();
        // The statement loop carries out no statement whose opcode is the last byte.
        if (pos_ >= size_) return nullptr;
        switch (op) {
        case opAssignVar: return assignVar();
        case opAssignElement: return assignElement();
        case opSetResult: return setResult();
        case opReturn: return simple(returnStatement);
        case opEndRun: return simple(endRun);
        case opStatement: break;
        default: return nullptr;
        }
        const uint8_t code = u8();
        switch (code) {
        case stJumpIfFalse: {
            Statement& s = cache_.newStatement();
            if (!(s.e[0] = expression(true)) || s.e[0]->text) return nullptr;  // a text condition: interpreted
            if (!jumpTarget(s)) return nullptr;
            s.handler = conditionalJump(*s.e[0]);
            return &s;
        }
        case stJump: {
            Statement& s = cache_.newStatement();
            if (!jumpTarget(s)) return nullptr;
            s.handler = jump;
            return &s;
        }
        case stFor: return forStatement();
        case stNext: {
            Statement& s = cache_.newStatement();
            if (!jumpTarget(s)) return nullptr;
            s.handler = nextLoop;
            return &s;
        }
        case stCall: return call();
        case stReturnTo: return simple(returnTo);
        default: return nullptr;
        }
    }

private:
    const Expression* expression(bool directReading) {
        uint32_t end = 0;
        const Expression* e = compileExpression(rt_, cache_, pos_, directReading, end);
        if (e != nullptr) pos_ = end;
        return e;
    }

    // A 4-byte jump offset, relative to the position after it; a target outside the code
    // is the end of the code, as the code stream's seek makes it.
    bool jumpTarget(Statement& s) {
        if (!need(4)) return false;
        const int32_t offset = i32();
        s.next = pos_;
        const int64_t t = static_cast<int64_t>(pos_) + offset;
        s.target = (t < 0 || t > size_) ? size_ : static_cast<uint32_t>(t);
        return true;
    }

    const Statement* simple(Handler h) {
        Statement& s = cache_.newStatement();
        s.handler = h;
        s.next = pos_;
        return &s;
    }

    const Statement* assignVar() {
        if (!need(3)) return nullptr;
        const uint8_t t = u8();
        const int16_t index = static_cast<int16_t>(u16());
        Statement& s = cache_.newStatement();
        s.type = t;
        s.index = static_cast<uint16_t>(index);
        if (t >= vtByte && t <= vtDouble) {
            if (!(s.e[0] = expression(true)) || s.e[0]->text) return nullptr;
            s.pool = &rt_.store.scalars[t];
            s.at = heldScalar(*s.pool, index, t);
            s.handler = globalAssignment(*s.e[0], s);
        } else if (t == vtString) {
            if (!(s.e[0] = expression(false)) || !s.e[0]->text) return nullptr;
            s.handler = textAssignment(*s.e[0], index);
        } else {
            return nullptr;
        }
        s.next = pos_;
        return &s;
    }

    // How a text is assigned to string global `index`: appended in place when it is the
    // target joined with pieces that neither read it nor call anything, copied from a view
    // when it is no join, else built in a buffer of its own that is swapped in.
    static Handler textAssignment(const Expression& e, int16_t index) {
        const TextNode& root = *e.textRoot;
        if (root.view != kNodes.textJoin.view) return assignGlobalTextView;
        const TextNode* left = &root;
        while (left->view == kNodes.textJoin.view) {
            if (readsTextGlobal(*left->b, index)) return assignGlobalText;
            left = left->a;
        }
        if (left->view == kNodes.textGlobal.view && left->index == index && index >= 0) return appendGlobalText;
        return assignGlobalText;
    }

    // opAssignElement of a numeric array: [type] [array] [subscripts] [expression].
    const Statement* assignElement() {
        if (!need(3)) return nullptr;
        const uint8_t t = u8();
        const int16_t array = static_cast<int16_t>(u16());
        if (t < vtByte || t > vtDouble) return nullptr;
        Statement& s = cache_.newStatement();
        if (!(s.element = compileElement(rt_, cache_, t, array, pos_))) return nullptr;
        if (!(s.e[0] = expression(true)) || s.e[0]->text) return nullptr;
        s.pool = &rt_.store.arrayPools[t];
        static constexpr Handler handlers[8] = {nullptr, assignElementNumber<1>, assignElementNumber<2>,
                                                assignElementNumber<3>, assignElementNumber<4>, assignElementNumber<5>,
                                                assignElementNumber<6>, assignElementNumber<7>};
        s.handler = handlers[t];
        s.next = pos_;
        return &s;
    }

    const Statement* setResult() {
        Statement& s = cache_.newStatement();
        if (!(s.e[0] = expression(true))) return nullptr;
        s.handler = s.e[0]->text ? setResultText : numberResult(*s.e[0]);
        s.next = pos_;
        return &s;
    }

    const Statement* forStatement() {
        if (!need(4)) return nullptr;
        Statement& s = cache_.newStatement();
        s.scope = u8();
        s.type = u8();
        s.index = u16();
        for (int i = 0; i < 3; ++i)
            if (!(s.e[i] = expression(true)) || s.e[i]->text) return nullptr;
        if (!jumpTarget(s)) return nullptr;
        s.handler = forLoop;
        return &s;
    }

    // stCall: [n] [address] arguments; the nested-run rule is applied when it runs.
    const Statement* call() {
        const CallSite* site = compileCallSite(rt_, cache_, pos_);
        if (site == nullptr) return nullptr;
        Statement& s = cache_.newStatement();
        s.call = site;
        s.next = pos_;
        s.handler = callStatement;
        return &s;
    }

    Runtime& rt_;
    CodeCache& cache_;
};

}  // namespace

PlainKind plainKindOf(const Statement& s) {
    const Handler h = s.handler;
    if (h == jump) return PlainKind::Jump;
    if (h == returnStatement) return PlainKind::Return;
    const Expression* e = s.e[0];
    if (e == nullptr || e->text || e->number == nullptr) return PlainKind::None;
    if (h == jumpIfFalse) return PlainKind::ConditionJump;
    if (h == setResultNumber) return PlainKind::Result;
    // The handlers the compiler picks for the statement's expression when it reads the
    // operands itself.
    if (h == conditionalJump(*e)) return PlainKind::ComparisonJump;
    if (h == numberResult(*e)) return PlainKind::OperandResult;
    return PlainKind::None;
}

Flow flowOf(Handler h) {
    switch (hotKindOf(h)) {
    case HotKind::Return: return Flow::Returns;
    case HotKind::Jump: return Flow::Jumps;
    case HotKind::JumpIfFalse: case HotKind::Next: return Flow::Branches;
#define FERRY_COMPARISON_FLOW(kind, handler) case HotKind::kind: return Flow::Branches;
        FERRY_COMPARISON_JUMPS(FERRY_COMPARISON_FLOW, CompareParamWithWhole, Leaf::ParamLong, Leaf::Whole)
        FERRY_COMPARISON_JUMPS(FERRY_COMPARISON_FLOW, CompareLongWithWhole, Leaf::GlobalLong, Leaf::Whole)
#undef FERRY_COMPARISON_FLOW
    case HotKind::AssignLong: case HotKind::AssignDouble: case HotKind::AssignExact:
    case HotKind::AccumulateExact: case HotKind::AccumulateDouble: case HotKind::SetResult:
    case HotKind::SetResultParam:
        return Flow::Next;
    case HotKind::None: break;
    default: return Flow::Other;
    }
    if (h == forLoop || isComparisonJump(h)) return Flow::Branches;
    if (h == callStatementThenNext || h == directCallStatement) return Flow::Next;
    static constexpr Handler others[] = {
        assignElementNumber<1>, assignElementNumber<2>, assignElementNumber<3>, assignElementNumber<4>,
        assignElementNumber<5>, assignElementNumber<6>, assignElementNumber<7>, assignGlobalText,
        assignGlobalTextView, appendGlobalText, setResultText, assignGlobalNumber<vtByte>,
        setResultOperand<Leaf::GlobalLong>, setResultOperand<Leaf::GlobalDouble>, setResultOperand<Leaf::Const>,
    };
    for (Handler o : others)
        if (o == h) return Flow::Next;
    return Flow::Other;
}

Statement* compilePlainStatement(Runtime& rt, CodeCache& cache, uint32_t pos) {
    StatementCompiler c(rt, cache, pos);
    Statement* s = const_cast<Statement*>(c.compile());
    if (s == nullptr) return nullptr;
    s->pos = pos;
    // A call statement without a nested run after it goes on with the next statement.
    if (s->handler == callStatement && (s->next >= rt.code.size() || rt.code.data()[s->next] != 33))
        s->handler = callStatementThenNext;
    return s;
}

const Statement* compileStatement(Runtime& rt, CodeCache& cache, uint32_t pos) {
    Statement* s = compilePlainStatement(rt, cache, pos);
    if (s == nullptr) return nullptr;
    // Calls of direct routines run as C++ calls; other calls run in the loop where nothing
    // irregular follows: a call statement without a nested run after it, and the calls of an
    // expression that the statement evaluates first.
    if (s->handler == callStatementThenNext) {
        if (cache.callDirectly(rt, *s)) return s;
        return callStatementInLoop(rt, cache, *s);
    }
    if (evaluatesFirst(s->handler) && !s->e[0]->callFree) {
        if (cache.callDirectly(rt, *s->e[0])) return s;
        return withCallsInLoop(rt, cache, *s);
    }
    return s;
}

}  // namespace ferry::compiled
