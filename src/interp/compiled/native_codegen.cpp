#include "interp/compiled/native_codegen.h"

#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <unordered_map>
#include <unordered_set>

#include "expr/eval_frame.h"
#include "host/runtime.h"
#include "interp/codes.h"
#include "interp/compiled/code_cache.h"
#include "interp/compiled/expression_nodes.h"
#include "interp/compiled/native_helpers.h"
#include "interp/compiled/x64_assembler.h"

namespace ferry::compiled {
namespace {

using namespace x64;

template <typename K, typename V>
using CacheMap = std::unordered_map<K, V, std::hash<K>, std::equal_to<K>, CacheAllocator<std::pair<const K, V>>>;
template <typename K>
using CacheSet = std::unordered_set<K, std::hash<K>, std::equal_to<K>, CacheAllocator<K>>;

// A piece of code emitted later, after the routine's body: its label and what emits it (a
// callable kept in the compiled code's memory, not the program's).
class ColdCode {
public:
    template <typename F>
    ColdCode(Label label, F emit) : label_(label) {
        void* p = CacheAllocator<F>().allocate(1);
        callable_ = new (p) F(std::move(emit));
        run_ = [](void* c) { (*static_cast<F*>(c))(); };
        free_ = [](void* c) {
            static_cast<F*>(c)->~F();
            CacheAllocator<F>().deallocate(static_cast<F*>(c), 1);
        };
    }
    ColdCode(ColdCode&& o) noexcept : label_(o.label_), callable_(std::exchange(o.callable_, nullptr)), run_(o.run_), free_(o.free_) {}
    ColdCode(const ColdCode&) = delete;
    ColdCode& operator=(const ColdCode&) = delete;
    ColdCode& operator=(ColdCode&&) = delete;
    ~ColdCode() {
        if (callable_ != nullptr) free_(callable_);
    }
    // Emitting may add more pieces to the list that holds this one (which may then move):
    // nothing of it is read after the callable starts.
    void emit(Assembler& a) const {
        void* const callable = callable_;
        void (*const run)(void*) = run_;
        a.bind(label_);
        run(callable);
    }

private:
    Label label_;
    void* callable_ = nullptr;
    void (*run_)(void*) = nullptr;
    void (*free_)(void*) = nullptr;
};

// --- which statements and expressions qualify ---

enum class Shape : uint8_t { Leaf, Binary, Call, Other };

constexpr uint8_t kOperators[] = {tkAdd,  tkSubtract,     tkMultiply,  tkEqual, tkNotEqual,
                                  tkGreater, tkLess, tkGreaterEqual, tkLessEqual};

// The deepest expression the code is made for (its making recurses).
constexpr int kMaxDepth = 64;

bool plainLeaf(const Operand& o) {
    switch (o.leaf) {
    case Leaf::Const: case Leaf::Whole: case Leaf::ParamLong: case Leaf::GlobalLong: case Leaf::GlobalDouble:
        return true;
    case Leaf::Node: return o.node != nullptr;
    default: return false;
    }
}

// What node `n` is, told by its evaluation function; `token` receives a binary operator's.
Shape shapeOf(const NumNode& n, uint8_t& token) {
    if (n.eval == directCallNode) return n.call != nullptr && n.call->direct != nullptr ? Shape::Call : Shape::Other;
    if (!plainLeaf(n.a)) return Shape::Other;
    if (n.eval == leafFunction(n.a.leaf)) return Shape::Leaf;
    if (!plainLeaf(n.b)) return Shape::Other;
    for (uint8_t t : kOperators)
        if (n.eval == binaryFunction(t, n.a.leaf, n.b.leaf)) {
            token = t;
            return Shape::Binary;
        }
    return Shape::Other;
}

bool plainNode(const NumNode& n, CacheVector<const DirectRoutine*>& callees, int depth);

bool plainOperand(const Operand& o, CacheVector<const DirectRoutine*>& callees, int depth) {
    return o.leaf != Leaf::Node || plainNode(*o.node, callees, depth + 1);
}

bool plainExpression(const Expression* e, CacheVector<const DirectRoutine*>& callees, int depth) {
    return e != nullptr && !e->text && e->number != nullptr && plainNode(*e->number, callees, depth + 1);
}

bool plainNode(const NumNode& n, CacheVector<const DirectRoutine*>& callees, int depth) {
    if (depth > kMaxDepth) return false;
    uint8_t token = 0;
    switch (shapeOf(n, token)) {
    case Shape::Leaf: return plainOperand(n.a, callees, depth);
    case Shape::Binary: return plainOperand(n.a, callees, depth) && plainOperand(n.b, callees, depth);
    case Shape::Call: {
        const CallSite& site = *n.call;
        if (!site.numbersOnly) return false;
        for (const Argument& a : site.args) {
            if (a.how != Argument::ByValue) return false;
            if (!a.parameterStep && !plainExpression(a.value, callees, depth)) return false;
        }
        callees.push_back(site.direct);
        return true;
    }
    default: return false;
    }
}

// The statements of `r`, first the first one, each followed where it can be by the one it
// goes on with (so that most of them fall through to it).
CacheVector<const Statement*> statementsOf(const DirectRoutine& r) {
    CacheVector<const Statement*> order;
    CacheSet<const Statement*> seen;
    CacheVector<const Statement*> todo{r.first};
    while (!todo.empty()) {
        const Statement* s = todo.back();
        todo.pop_back();
        while (s != nullptr && s != &kUnlinked && seen.insert(s).second) {
            order.push_back(s);
            const Statement* next = nullptr;
            switch (plainKindOf(*s)) {
            case PlainKind::Jump: next = s->followTarget; break;
            case PlainKind::Return: break;
            case PlainKind::ConditionJump:
            case PlainKind::ComparisonJump:
                todo.push_back(s->followTarget);
                next = s->followNext;
                break;
            default: next = s->followNext; break;
            }
            s = next;
        }
    }
    return order;
}

bool plainStatement(const Statement& s, CacheVector<const DirectRoutine*>& callees) {
    switch (plainKindOf(s)) {
    case PlainKind::Jump: return s.followTarget != &kUnlinked && s.followTarget != nullptr;
    case PlainKind::Return: return true;
    case PlainKind::ConditionJump:
    case PlainKind::Result: return plainExpression(s.e[0], callees, 0);
    case PlainKind::ComparisonJump: {
        const NumNode& n = *s.e[0]->number;
        return isComparison(n.token) && plainLeaf(n.a) && plainLeaf(n.b) && n.a.leaf != Leaf::Node &&
               n.b.leaf != Leaf::Node;
    }
    case PlainKind::OperandResult: {
        const Operand& o = s.e[0]->number->a;
        return plainLeaf(o) && o.leaf != Leaf::Node;
    }
    default: return false;
    }
}

// --- the machine code ---

// Where the fields the code reads and writes are, from the runtime's address (in rbx).
struct Fields {
    int32_t level, readyLevel, slotsBegin, slotsEnd, localsBegin, localsEnd;
    int32_t pos, nesting, maxNesting, stackLimit, pollCountdown, result, resultKind;
};

// A vector whose first two words are its first and end pointers, as the code reads them.
template <typename V>
bool pointersFirst(const V& v) {
    uintptr_t words[2];
    std::memcpy(words, &v, sizeof words);
    return words[0] == reinterpret_cast<uintptr_t>(v.data()) &&
           words[1] == reinterpret_cast<uintptr_t>(v.data() + v.size());
}

bool fieldsOf(Runtime& rt, Fields& f) {
    const auto off = [&](const void* p) {
        return static_cast<int64_t>(static_cast<const char*>(p) - reinterpret_cast<const char*>(&rt));
    };
    const auto& slots = rt.calls.numSlots;
    const auto& locals = rt.store.locals;
    if (!pointersFirst(slots) || !pointersFirst(locals) || slots.empty()) return false;
    static_assert(sizeof(locals[0]) == 8, "local records are counted by a shift of 3");
    // The 32-bit fields the code reads and writes as such.
    static_assert(sizeof rt.calls.level == 4 && sizeof rt.calls.readyLevel == 4 && sizeof rt.code.pos == 4 &&
                  sizeof rt.nesting == 4 && sizeof rt.maxNesting == 4 && sizeof rt.pollCountdown == 4 &&
                  sizeof rt.stackLimit == 8 && sizeof rt.calls.resultNumber == 8 && sizeof rt.calls.resultKind == 1);
    const int64_t at[] = {off(&rt.calls.level),       off(&rt.calls.readyLevel), off(&slots),
                          off(&slots) + 8,            off(&locals),              off(&locals) + 8,
                          off(&rt.code.pos),          off(&rt.nesting),          off(&rt.maxNesting),
                          off(&rt.stackLimit),        off(&rt.pollCountdown),    off(&rt.calls.resultNumber),
                          off(&rt.calls.resultKind)};
    for (int64_t a : at)
        if (a < 0 || a > INT32_MAX) return false;
    int32_t* out[] = {&f.level, &f.readyLevel, &f.slotsBegin, &f.slotsEnd, &f.localsBegin, &f.localsEnd, &f.pos,
                      &f.nesting, &f.maxNesting, &f.stackLimit, &f.pollCountdown, &f.result, &f.resultKind};
    for (size_t i = 0; i < sizeof at / sizeof at[0]; ++i) *out[i] = static_cast<int32_t>(at[i]);
    return true;
}

// The machine frame of a routine, below rbp: the parameters the routine reads, then
// temporaries (the first of them scratch for the code that calls the helpers). rbx holds
// the runtime's address throughout: the outer entry (the one C++ calls) sets it and keeps
// the caller's, the inner entry (calls between the routines of one group) finds it set.
constexpr int32_t kFirstSlot = -8;

// The code of one routine. Every value is a double in xmm0 when an expression's code ends.
class RoutineEmitter {
public:
    RoutineEmitter(Assembler& a, const Fields& f, const CacheMap<const DirectRoutine*, Label>& group)
        : a_(a), f_(f), group_(group) {}

    void emit(const DirectRoutine& r, Label inner, Label outer);

private:
    Mem field(int32_t offset) const { return at(rbx, offset); }
    Mem slot(int index) const { return at(rbp, kFirstSlot - 8 * index); }
    Mem param(uint8_t p) const { return slot(params_.at(p)); }
    Mem temp(int t) const { return slot(static_cast<int>(params_.size()) + t); }
    int takeTemp() {
        const int t = tempsInUse_++;
        if (tempsInUse_ > maxTemps_) maxTemps_ = tempsInUse_;
        return t;
    }
    void dropTemp() { --tempsInUse_; }

    // Code emitted after the routine's body (the paths taken rarely), each starting at its
    // own label.
    template <typename F>
    Label cold(F body) {
        const Label l = a_.newLabel();
        colds_.emplace_back(l, std::move(body));
        return l;
    }
    // Where the routine leaves with an error from the code being emitted now: the levels it
    // has opened are closed again (their count is known here), then 1 is returned.
    Label errorExit() {
        const auto found = errorExits_.find(open_);
        if (found != errorExits_.end()) return found->second;
        const Label l = a_.newLabel();
        errorExits_[open_] = l;
        return l;
    }
    // A call of a helper that returns 0 or 1: on 1 the routine leaves through `onError`.
    void callHelper(const void* helper, Label onError) {
        a_.callAbsolute(helper);
        a_.test32(rax, rax);
        a_.jcc(NotEqual, onError);
    }
    // A helper that always raises.
    Label raising(const void* helper, int pos) {
        const Label err = errorExit();
        return cold([this, helper, pos, err] {
            a_.mov64(rdi, rbx);
            a_.movImm(rsi, pos);
            a_.callAbsolute(helper);
            a_.jmp(err);
        });
    }

    void noteParams(const NumNode& n);
    void noteOperand(const Operand& o);
    void loadParams();
    void roundParam(int k);

    void statement(const Statement& s, const Statement* fallsTo);
    void comparisonJumpCode(const NumNode& n, uint8_t token, Label isFalse, int pos);
    Label nanRaise(const NumNode& n, int pos);
    void levelCheck(const Expression& e, int pos);
    void goTo(uint32_t pos, const Statement* s, const Statement* fallsTo);
    void nestingCheck(const Expression& e, int pos, bool& opened);
    void openLevel(int pos);
    void numberOf(const Expression& e, int pos);
    void node(const NumNode& n, int pos);
    void operand(const Operand& o, Xmm x, int pos);
    void longParameter(uint8_t p, Xmm x, int pos);
    void binary(const NumNode& n, uint8_t token, int pos);
    void compareOperands(const NumNode& n, int pos);
    void call(const NumNode& n, int pos);
    void storeArgument(int i, int pos);
    void holdResult();

    Assembler& a_;
    const Fields& f_;
    const CacheMap<const DirectRoutine*, Label>& group_;
    CacheMap<uint8_t, int> params_;
    CacheMap<const Statement*, Label> labels_;
    CacheVector<ColdCode> colds_;
    int tempsInUse_ = 0, maxTemps_ = 0;
    int open_ = 0;  // nesting levels the routine has open at the code being emitted
    CacheMap<int, Label> errorExits_;
    Label reload_ = 0;
};

void RoutineEmitter::noteOperand(const Operand& o) {
    if (o.leaf == Leaf::ParamLong && params_.count(o.slot) == 0) {
        const int k = static_cast<int>(params_.size());
        params_[o.slot] = k;
    }
    if (o.leaf == Leaf::Node && o.node != nullptr) noteParams(*o.node);
}

void RoutineEmitter::noteParams(const NumNode& n) {
    noteOperand(n.a);
    noteOperand(n.b);
    if (n.eval == directCallNode && n.call != nullptr)
        for (const Argument& arg : n.call->args) {
            if (arg.parameterStep) {
                Operand o;
                o.leaf = Leaf::ParamLong;
                o.slot = arg.fromSlot;
                noteOperand(o);
            } else if (arg.value != nullptr && arg.value->number != nullptr) {
                noteParams(*arg.value->number);
            }
        }
}

// Each parameter the routine reads, from its frame slot as a frame slot reads (a slot beyond
// the store reads 0): frame level - 1, the routine's own. Every read of a parameter is a
// long parameter's read, so it is kept rounded (roundedToLong); a value that rounding
// rejects is kept as a NaN, which each read tests so that the error comes at the read, as
// it does for the statements.
void RoutineEmitter::loadParams() {
    if (params_.empty()) return;
    const Label read = a_.newLabel();
    const Label slow = cold([this, read] {
        for (const auto& [p, k] : params_) {
            const Label skip = a_.newLabel();
            a_.movLoad(rax, field(f_.level));
            a_.dec(rax);
            a_.imulImm(rax, rax, kSlotsPerFrame);
            a_.addImm(rax, p);
            a_.movsxd(rax, rax);
            a_.movLoad64(rcx, field(f_.slotsEnd));
            a_.sub64Load(rcx, field(f_.slotsBegin));
            a_.sar64(rcx, 3);
            a_.xorpd(xmm0, xmm0);
            a_.cmp64(rax, rcx);
            a_.jcc(AboveEqual, skip);  // unsigned: a negative index is beyond the store too
            a_.movLoad64(rcx, field(f_.slotsBegin));
            a_.movsdLoad(xmm0, atIndex(rcx, rax));
            a_.bind(skip);
            roundParam(k);
        }
        a_.jmp(read);
    });
    a_.movLoad(rax, field(f_.level));
    a_.dec(rax);
    a_.cmpLoad(rax, field(f_.readyLevel));
    a_.jcc(Above, slow);  // beyond the frames kept whole (or negative): each slot tested
    a_.imulImm(rax, rax, kSlotsPerFrame);
    a_.movsxd(rax, rax);
    a_.movLoad64(rcx, field(f_.slotsBegin));
    for (const auto& [p, k] : params_) {
        a_.movsdLoad(xmm0, atIndex(rcx, rax, 8 * p));
        roundParam(k);
    }
    a_.bind(read);
}

// The value in xmm0 into parameter place `k`, rounded, or a NaN when rounding rejects it.
void RoutineEmitter::roundParam(int k) {
    const Label done = a_.newLabel();
    const Label rejected = cold([this, done] {
        a_.movsdLoad(xmm0, a_.constant(std::numeric_limits<double>::quiet_NaN()));
        a_.jmp(done);
    });
    a_.ucomisd(xmm0, a_.constant(-2147483648.5));
    a_.jcc(Below, rejected);  // below or a NaN
    a_.ucomisd(xmm0, a_.constant(2147483647.5));
    a_.jcc(AboveEqual, rejected);
    a_.addsd(xmm0, a_.constant(6755399441055744.0));
    a_.subsd(xmm0, a_.constant(6755399441055744.0));
    a_.bind(done);
    a_.movsdStore(slot(k), xmm0);
}

// The nesting check of an expression the interpreter evaluates as a nested evaluation
// (numberOf): only the limit when nothing inside nests further; otherwise a level of its
// own, counted until the expression's value is made (`opened`).
void RoutineEmitter::nestingCheck(const Expression& e, int pos, bool& opened) {
    opened = false;
    if (!e.guarded) return;
    if (e.callFree) {
        levelCheck(e, pos);
        return;
    }
    openLevel(pos);
    opened = true;
}

// One more nesting level, checked against the limit and the stack's end as
// enterNestingLevel checks it (the count is stored only when it passes); `pos` names the
// statement an error names, -1 the calling one.
void RoutineEmitter::openLevel(int pos) {
    const Label tooDeep = raising(reinterpret_cast<const void*>(&nativeNestingTooDeep), pos);
    a_.movLoad(rax, field(f_.nesting));
    a_.inc(rax);
    a_.cmpLoad(rax, field(f_.maxNesting));
    a_.jcc(Greater, tooDeep);
    a_.cmp64Load(rsp, field(f_.stackLimit));
    a_.jcc(Below, tooDeep);
    a_.movStore(field(f_.nesting), rax);
    ++open_;
}

// The limit alone (checkLevel): an expression whose own level nothing inside can deepen.
void RoutineEmitter::levelCheck(const Expression& e, int pos) {
    if (!e.guarded) return;
    const Label tooDeep = raising(reinterpret_cast<const void*>(&nativeNestingTooDeep), pos);
    a_.movLoad(rax, field(f_.nesting));
    a_.cmpLoad(rax, field(f_.maxNesting));
    a_.jcc(GreaterEqual, tooDeep);
}

void RoutineEmitter::numberOf(const Expression& e, int pos) {
    bool opened = false;
    nestingCheck(e, pos, opened);
    node(*e.number, pos);
    if (opened) {
        a_.decMem(field(f_.nesting));
        --open_;
    }
}

// A long parameter: its value rounded to an integer, raising "Invalid floating point
// operation" where rounding rejected it (kept as a NaN, see loadParams).
void RoutineEmitter::longParameter(uint8_t p, Xmm x, int pos) {
    const Label invalid = raising(reinterpret_cast<const void*>(&nativeInvalidFloatOp), pos);
    a_.movsdLoad(x, param(p));
    a_.ucomisd(x, x);
    a_.jcc(Parity, invalid);
}

void RoutineEmitter::operand(const Operand& o, Xmm x, int pos) {
    switch (o.leaf) {
    case Leaf::Const:
    case Leaf::Whole: a_.movsdLoad(x, a_.constant(o.constant)); break;
    case Leaf::ParamLong: longParameter(o.slot, x, pos); break;
    case Leaf::GlobalLong:
        a_.movImm64(rax, reinterpret_cast<uintptr_t>(o.at));
        a_.movLoad(rax, at(rax, 0));
        a_.cvtsi2sd(x, rax);
        break;
    case Leaf::GlobalDouble:
        a_.movImm64(rax, reinterpret_cast<uintptr_t>(o.at));
        a_.movsdLoad(x, at(rax, 0));
        break;
    default:  // a node: only ever read into xmm0
        node(*o.node, pos);
        if (x != xmm0) a_.movapd(x, xmm0);
        break;
    }
}

// Both operands of a binary node, the left in xmm0 and the right in xmm1, read in order.
void RoutineEmitter::compareOperands(const NumNode& n, int pos) {
    operand(n.a, xmm0, pos);
    if (n.b.leaf != Leaf::Node) {
        operand(n.b, xmm1, pos);
        return;
    }
    const int t = takeTemp();
    a_.movsdStore(temp(t), xmm0);
    node(*n.b.node, pos);
    a_.movapd(xmm1, xmm0);
    a_.movsdLoad(xmm0, temp(t));
    dropTemp();
}

// The condition of a comparison token after ucomisd (an unordered result is taken first).
Cond trueCondition(uint8_t token) {
    switch (token) {
    case tkEqual: return Equal;
    case tkNotEqual: return NotEqual;
    case tkGreater: return Above;
    case tkLess: return Below;
    case tkGreaterEqual: return AboveEqual;
    default: return BelowEqual;
    }
}
Cond falseCondition(uint8_t token) {
    switch (token) {
    case tkEqual: return NotEqual;
    case tkNotEqual: return Equal;
    case tkGreater: return BelowEqual;
    case tkLess: return AboveEqual;
    case tkGreaterEqual: return Below;
    default: return Above;
    }
}

void RoutineEmitter::binary(const NumNode& n, uint8_t token, int pos) {
    compareOperands(n, pos);
    if (isComparison(token)) {
        // -1 or 0; a NaN raises as the evaluator's comparison does.
        const Label nan = nanRaise(n, pos);
        a_.xor32(rax, rax);
        a_.ucomisd(xmm0, xmm1);
        a_.jcc(Parity, nan);
        a_.setcc(trueCondition(token), rax);
        a_.neg(rax);
        a_.cvtsi2sd(xmm0, rax);
        return;
    }
    a_.movapd(xmm2, xmm0);
    if (token == tkAdd)
        a_.addsd(xmm2, xmm1);
    else if (token == tkSubtract)
        a_.subsd(xmm2, xmm1);
    else
        a_.mulsd(xmm2, xmm1);
    // A result that is not finite: checked as checkedOp checks it (the operands are still in
    // xmm0 and xmm1, the helper's arguments).
    const Label done = a_.newLabel();
    const Label err = errorExit();
    const Label check = cold([this, pos, done, err] {
        a_.movsdStore(temp(0), xmm2);
        a_.mov64(rdi, rbx);
        a_.movImm(rsi, pos);
        callHelper(reinterpret_cast<const void*>(&nativeCheckResult), err);
        a_.movsdLoad(xmm2, temp(0));
        a_.jmp(done);
    });
    a_.movapd(xmm3, xmm2);
    a_.subsd(xmm3, xmm3);  // 0 when finite, a NaN otherwise
    a_.ucomisd(xmm3, xmm3);
    a_.jcc(Parity, check);
    a_.bind(done);
    a_.movapd(xmm0, xmm2);
}

// Argument `i` (in xmm0) into slot i of frame `level`, the new frame: directly when the
// frame is one of those kept whole, otherwise as slotForWrite writes it.
void RoutineEmitter::storeArgument(int i, int pos) {
    const Label done = a_.newLabel();
    const Label err = errorExit();
    const Label beyond = cold([this, i, pos, done, err] {
        a_.movLoad(rsi, field(f_.level));
        a_.imulImm(rsi, rsi, kSlotsPerFrame);
        a_.addImm(rsi, i);
        a_.mov64(rdi, rbx);
        a_.movImm(rdx, pos);
        callHelper(reinterpret_cast<const void*>(&nativeSlotWrite), err);
        a_.jmp(done);
    });
    a_.movLoad(rax, field(f_.level));
    a_.cmpLoad(rax, field(f_.readyLevel));
    a_.jcc(Above, beyond);  // unsigned: a negative level is not kept either
    a_.imulImm(rax, rax, kSlotsPerFrame);
    a_.movsxd(rax, rax);
    a_.movLoad64(rcx, field(f_.slotsBegin));
    a_.movsdStore(atIndex(rcx, rax, 8 * i), xmm0);
    a_.bind(done);
}

// A call of a native routine, as directCallNode makes it: the arguments into the new frame
// in order, the result holder kept around the call, the position at the continuation after
// it; the result in xmm0.
void RoutineEmitter::call(const NumNode& n, int pos) {
    const CallSite& site = *n.call;
    for (size_t i = 0; i < site.args.size(); ++i) {
        const Argument& arg = site.args[i];
        if (arg.parameterStep) {
            longParameter(arg.fromSlot, xmm0, pos);
            a_.addsd(xmm0, a_.constant(arg.step));
        } else {
            numberOf(*arg.value, pos);
        }
        storeArgument(static_cast<int>(i), pos);
    }
    const int kept = takeTemp();
    a_.movsdLoad(xmm0, field(f_.result));
    a_.movsdStore(temp(kept), xmm0);
    const auto inGroup = group_.find(site.direct);
    if (inGroup != group_.end()) {
        a_.call(inGroup->second);  // its inner entry: rbx is the runtime already
    } else {
        a_.mov64(rdi, rbx);
        a_.callAbsolute(reinterpret_cast<const void*>(site.direct->native));
    }
    const CallSite* at = &site;
    const Label err = errorExit();
    const Label failed = cold([this, at, pos, err] {
        a_.mov64(rdi, rbx);
        a_.movImm64(rsi, reinterpret_cast<uintptr_t>(at));
        a_.movImm(rdx, pos);
        a_.callAbsolute(reinterpret_cast<const void*>(&nativeCallUnwound));
        a_.jmp(err);
    });
    a_.test32(rax, rax);
    a_.jcc(NotEqual, failed);
    a_.movStoreImm(field(f_.pos), static_cast<int32_t>(site.continuation));
    a_.movsdLoad(xmm0, field(f_.result));
    a_.movsdLoad(xmm1, temp(kept));
    a_.movsdStore(field(f_.result), xmm1);
    dropTemp();
}

void RoutineEmitter::node(const NumNode& n, int pos) {
    uint8_t token = 0;
    switch (shapeOf(n, token)) {
    case Shape::Leaf: operand(n.a, xmm0, pos); break;
    case Shape::Binary: binary(n, token, pos); break;
    default: call(n, pos); break;
    }
}

void RoutineEmitter::holdResult() {
    a_.movStoreByte(field(f_.resultKind), kindNumber);
    a_.movsdStore(field(f_.result), xmm0);
}

// To statement `s` at `pos`: the position set, then a jump unless it comes next.
void RoutineEmitter::goTo(uint32_t pos, const Statement* s, const Statement* fallsTo) {
    a_.movStoreImm(field(f_.pos), static_cast<int32_t>(pos));
    if (s != fallsTo) a_.jmp(labels_.at(s));
}

void RoutineEmitter::statement(const Statement& s, const Statement* fallsTo) {
    const int pos = static_cast<int>(s.pos);
    a_.bind(labels_.at(&s));
    // The poll countdown, as at every statement; other code may run in the poll, so the
    // parameters are read again from their slots after it.
    const Label polled = a_.newLabel();
    const Label err = errorExit();
    const Label poll = cold([this, pos, polled, err] {
        a_.mov64(rdi, rbx);
        a_.movImm(rsi, pos);
        callHelper(reinterpret_cast<const void*>(&nativePoll), err);
        a_.call(reload_);
        a_.jmp(polled);
    });
    a_.decMem(field(f_.pollCountdown));
    a_.jcc(Equal, poll);
    a_.bind(polled);

    switch (plainKindOf(s)) {
    case PlainKind::Jump: goTo(s.target, s.followTarget, fallsTo); return;
    case PlainKind::Return: {
        // The level lowered, or back where it was and an error when it was not above 0.
        const Label err = errorExit();
        const Label level0 = cold([this, pos, err] {
            a_.incMem(field(f_.level));
            a_.mov64(rdi, rbx);
            a_.movImm(rsi, pos);
            a_.callAbsolute(reinterpret_cast<const void*>(&nativeReturnAtLevel0));
            a_.jmp(err);
        });
        a_.movStoreImm(field(f_.pos), static_cast<int32_t>(s.next));
        a_.decMem(field(f_.level));
        a_.jcc(Sign, level0);
        // Back to the caller with the routine's own level closed.
        a_.decMem(field(f_.nesting));
        a_.xor32(rax, rax);
        a_.mov64(rsp, rbp);
        a_.pop(rbp);
        a_.ret();
        return;
    }
    case PlainKind::Result:
        numberOf(*s.e[0], pos);
        holdResult();
        goTo(s.next, s.followNext, fallsTo);
        return;
    case PlainKind::OperandResult:
        levelCheck(*s.e[0], pos);
        operand(s.e[0]->number->a, xmm0, pos);
        holdResult();
        goTo(s.next, s.followNext, fallsTo);
        return;
    default: break;
    }

    // A conditional jump: the false case goes to the target through a stub out of line, the
    // true case on to the next statement.
    const Statement* target = s.followTarget;
    const uint32_t targetPos = s.target;
    const Label isFalse = cold([this, targetPos, target] { goTo(targetPos, target, nullptr); });
    const Expression& e = *s.e[0];
    const NumNode& root = *e.number;
    uint8_t token = 0;
    if (plainKindOf(s) == PlainKind::ComparisonJump) {
        levelCheck(e, pos);
        comparisonJumpCode(root, root.token, isFalse, pos);
    } else if ((!e.guarded || e.callFree) && shapeOf(root, token) == Shape::Binary && isComparison(token)) {
        // The comparison decides the jump without making its -1 or 0.
        levelCheck(e, pos);
        comparisonJumpCode(root, token, isFalse, pos);
    } else {
        numberOf(e, pos);
        a_.xorpd(xmm1, xmm1);
        a_.ucomisd(xmm0, xmm1);
        const Label isTrue = a_.newLabel();
        a_.jcc(Parity, isTrue);  // a NaN is not 0
        a_.jcc(Equal, isFalse);
        a_.bind(isTrue);
    }
    goTo(s.next, s.followNext, fallsTo);
}

// Jumps to `isFalse` when comparison node `n` (operator `token`) is false; a NaN raises.
void RoutineEmitter::comparisonJumpCode(const NumNode& n, uint8_t token, Label isFalse, int pos) {
    compareOperands(n, pos);
    a_.ucomisd(xmm0, xmm1);
    a_.jcc(Parity, nanRaise(n, pos));
    a_.jcc(falseCondition(token), isFalse);
}

Label RoutineEmitter::nanRaise(const NumNode& n, int pos) {
    const NumNode* node = &n;
    const Label err = errorExit();
    return cold([this, node, pos, err] {
        a_.mov64(rdi, rbx);
        a_.movImm(rsi, pos);
        a_.movImm64(rdx, reinterpret_cast<uintptr_t>(node));
        a_.callAbsolute(reinterpret_cast<const void*>(&nativeNaNComparison));
        a_.jmp(err);
    });
}

void RoutineEmitter::emit(const DirectRoutine& r, Label inner, Label outer) {
    const CacheVector<const Statement*> order = statementsOf(r);
    for (const Statement* s : order) {
        labels_[s] = a_.newLabel();
        if (s->e[0] != nullptr && s->e[0]->number != nullptr) noteParams(*s->e[0]->number);
    }
    reload_ = a_.newLabel();
    takeTemp();  // temporary 0: the helpers' scratch

    a_.bind(outer);
    a_.push(rbx);
    a_.mov64(rbx, rdi);
    a_.call(inner);
    a_.pop(rbx);
    a_.ret();

    a_.bind(inner);
    a_.push(rbp);
    a_.mov64(rbp, rsp);
    const size_t frameSize = a_.subRspPatchable();

    // Entered as the call machinery enters a routine: the level raised and its frame kept,
    // the position at the first statement, the run counted against the nesting limit, the
    // local records up to the level.
    a_.movLoad(rax, field(f_.level));
    a_.inc(rax);
    a_.movStore(field(f_.level), rax);
    const Label grown = a_.newLabel();
    const Label notEntered = errorExit();
    const Label grow = cold([this, grown, notEntered] {
        a_.mov64(rsi, rax);
        a_.mov64(rdi, rbx);
        callHelper(reinterpret_cast<const void*>(&nativeGrowFrames), notEntered);
        a_.jmp(grown);
    });
    a_.cmpLoad(rax, field(f_.readyLevel));
    a_.jcc(Greater, grow);
    a_.bind(grown);
    a_.movStoreImm(field(f_.pos), static_cast<int32_t>(r.start));
    openLevel(-1);  // the routine's run
    const Label localsReady = a_.newLabel();
    const Label entered = errorExit();
    const Label locals = cold([this, localsReady, entered] {
        a_.mov64(rdi, rbx);
        callHelper(reinterpret_cast<const void*>(&nativeEnsureLocals), entered);
        a_.jmp(localsReady);
    });
    a_.movLoad64(rax, field(f_.localsEnd));
    a_.sub64Load(rax, field(f_.localsBegin));
    a_.sar64(rax, 3);
    a_.movsxdLoad(rcx, field(f_.level));
    a_.cmp64(rax, rcx);
    a_.jcc(Less, locals);
    a_.bind(localsReady);
    loadParams();

    for (size_t i = 0; i < order.size(); ++i) statement(*order[i], i + 1 < order.size() ? order[i + 1] : nullptr);

    // The parameters read again after a poll: a subroutine of the routine's code.
    a_.bind(reload_);
    loadParams();
    a_.ret();

    // Read by index: a cold piece may add others, which come after it.
    for (size_t i = 0; i < colds_.size(); ++i) colds_[i].emit(a_);

    // Leaving with an error: the nesting count as found, every level the routine opened
    // closed as unwinding closes them.
    for (const auto& [open, label] : errorExits_) {
        a_.bind(label);
        if (open > 0) a_.subImmMem(field(f_.nesting), open);
        a_.movImm(rax, 1);
        a_.mov64(rsp, rbp);
        a_.pop(rbp);
        a_.ret();
    }

    // The frame: the parameters and temporaries, a multiple of 16 so that the stack stays
    // aligned at every call.
    const int32_t bytes = 8 * static_cast<int32_t>(params_.size() + static_cast<size_t>(maxTemps_));
    a_.patch32(frameSize, (bytes + 15) / 16 * 16);
}

}  // namespace

bool nativeStatements(const DirectRoutine& r, CacheVector<const DirectRoutine*>& callees) {
    for (const Statement* s : statementsOf(r))
        if (!plainStatement(*s, callees)) return false;
    return true;
}

bool emitNativeCode(Runtime& rt, const CacheVector<const DirectRoutine*>& group, CacheVector<uint8_t>& code,
                    CacheVector<size_t>& entries) {
    Fields f{};
    if (!fieldsOf(rt, f)) return false;
    Assembler a;
    CacheMap<const DirectRoutine*, Label> inner;
    CacheVector<Label> outer;
    for (const DirectRoutine* r : group) {
        inner[r] = a.newLabel();
        outer.push_back(a.newLabel());
    }
    for (size_t i = 0; i < group.size(); ++i) {
        RoutineEmitter e(a, f, inner);
        e.emit(*group[i], inner.at(group[i]), outer[i]);
    }
    code = a.finish();
    if (code.empty()) return false;
    entries.clear();
    for (Label l : outer) entries.push_back(a.offsetOf(l));
    return true;
}

}  // namespace ferry::compiled
