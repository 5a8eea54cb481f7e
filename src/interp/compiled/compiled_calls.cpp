// Calls that run in the statement loop instead of a nested one. A call statement, or a
// statement whose numeric expression calls functions, is split into steps: each step reads
// what the tokens before its call read, fills the new frame, enters the routine as the call
// machinery does, pushes a frame record and hands the loop the routine's first statement.
// The statement that ends the routine's run pops the record (returnToCaller) and the loop
// carries on with the next step, which takes the result. The last step evaluates the rest of
// the expression with the results and operands read into the value stack, and does what the
// statement does with the value.
//
// The order of everything the program can see is the interpreter's: operands read before a
// call are read before it (into the value stack), operators that wait for a later call's
// result are the ones the evaluator applies after that call anyway. An expression whose
// shape does not allow that (an operator applied to a call's result before a later call)
// keeps its calls as nested runs. The levels counted against the nesting limit are the same:
// the statement's nested evaluation from its first step to its last, one level for each
// routine's run while it lasts.
#include <cstdint>

#include "host/nesting_guard.h"
#include "host/runtime.h"
#include "interp/calls.h"
#include "interp/codes.h"
#include "interp/compiled/code_cache.h"
#include "interp/compiled/expression_nodes.h"
#include "interp/compiled/statement_handlers.h"
#include "interp/run.h"

namespace ferry::compiled {

// --- frame records ---

const Statement* returnToCaller(Runtime& rt, size_t base, uint32_t& statementPos) {
    return popCallFrame(rt, base, statementPos);
}

namespace {

// No code position: steps are reached through their records, never by position.
constexpr uint32_t kNoPosition = UINT32_MAX;

// --- steps ---

// A value read back from the value stack by the last step: `index` counts from the top.
double valueNode(Runtime& rt, const NumNode& n) {
    const auto& v = rt.codeCache->stack.values;
    return v[v.size() - static_cast<size_t>(n.index)];
}

// --- splitting ---

Operand nodeOperand(const NumNode& n) {
    Operand o;
    o.leaf = Leaf::Node;
    o.node = &n;
    return o;
}

bool isCall(const NumNode& n) { return n.eval == kNodes.call && n.call != nullptr; }
bool isBinary(const NumNode& n) { return n.eval != nullptr && n.eval == binaryFunction(n.token, n.a.leaf, n.b.leaf); }
bool isUnary(const NumNode& n) { return n.eval == unaryFunction(tkNegate) || n.eval == unaryFunction(tkNot); }

// The sum of two values read back from the value stack (after inlineValue): the node that
// adds two Value leaves.
bool isValueSum(const NumNode& n) { return n.eval != nullptr && n.eval == binaryFunction(tkAdd, Leaf::Value, Leaf::Value); }

// Whether the operand holds a call under operators this file knows.
bool holdsCall(const Operand& o) {
    if (o.leaf != Leaf::Node) return false;
    const NumNode& n = *o.node;
    if (isCall(n)) return true;
    if (isBinary(n)) return holdsCall(n.a) || holdsCall(n.b);
    if (isUnary(n)) return holdsCall(n.a);
    return false;
}

class CallSplitter {
public:
    CallSplitter(Runtime& rt, CodeCache& cache) : rt_(rt), cache_(cache) {}

    const Statement* split(const Statement& s) {
        const Expression& e = *s.e[0];
        const Operand root = nodeOperand(*e.number);
        if (!holdsCall(root)) return &s;
        Operand last;
        if (!rebuild(root, last) || reads_.size() > 255) return &s;
        const size_t count = reads_.size();
        for (size_t k = 0; k < count; ++k) reads_[k]->index = static_cast<int16_t>(count - k);
        // The operators of the last step read the values in place rather than through nodes.
        for (NumNode* c : copies_) {
            const bool unary = isUnary(*c);
            c->exact = nullptr;  // its operands change kind; the last step reads numbers only
            inlineValue(c->a);
            inlineValue(c->b);
            if (!unary) c->eval = binaryFunction(c->token, c->a.leaf, c->b.leaf);
        }

        Expression& rest = cache_.newExpression();
        rest.guarded = false;  // the statement's level is counted by its steps
        rest.number = last.node;

        Statement& final = cache_.newStatement();
        final = s;
        final.e[0] = &rest;
        final.inner = s.handler;
        final.handler = isValueSum(*last.node) && s.handler == setResultNumber ? lastStepResultSum : lastStep;
        final.values = static_cast<uint8_t>(count);
        final.closesEvaluation = e.guarded;
        final.followNext = final.followTarget = &kUnlinked;

        const Statement* resume = &final;
        const Statement* first = nullptr;
        for (size_t i = steps_.size(); i-- > 0;) {
            steps_[i]->resume = resume;
            Statement& step = stepStatement(s.pos, *steps_[i]);
            const bool single = callsOneNumber(*steps_[i]);
            if (i == 0 && e.guarded)
                step.handler = single ? openingCallStep<true> : openingCallStep<>;
            else
                step.handler = single ? callStepOneNumber : callStep;
            resume = first = &step;
        }
        return first;
    }

private:
    Statement& stepStatement(uint32_t pos, const CallStep& step) {
        Statement& st = cache_.newStatement();
        st.pos = pos;
        st.step = &step;
        st.next = kNoPosition;
        const int64_t start = static_cast<int64_t>(step.site->address) + 4;
        const uint32_t size = rt_.code.size();
        st.target = (start < 0 || start > size) ? size : static_cast<uint32_t>(start);
        return st;
    }

    static void inlineValue(Operand& o) {
        if (o.leaf != Leaf::Node || o.node == nullptr || o.node->eval != valueNode) return;
        o.slot = static_cast<uint8_t>(o.node->index);
        o.leaf = Leaf::Value;
        o.node = nullptr;
    }

    // A node that reads the next value pushed.
    Operand read() {
        NumNode& n = cache_.newNumber();
        n.eval = valueNode;
        reads_.push_back(&n);
        return nodeOperand(n);
    }
    CallStep& pending() {
        if (pending_ == nullptr) pending_ = &cache_.newCallStep();
        return *pending_;
    }
    Operand call(const CallSite* site) {
        pending().site = site;
        steps_.push_back(pending_);
        pending_ = nullptr;
        return read();
    }
    // An operand read before a later call: into the value stack at its turn.
    Operand before(const Operand& o) {
        if (o.leaf == Leaf::Const) return o;
        const NumNode* node = o.node;
        if (o.leaf != Leaf::Node) {
            NumNode& n = cache_.newNumber();
            n.eval = leafFunction(o.leaf);
            n.a = o;
            node = &n;
        }
        pending().before.push_back(node);
        return read();
    }

    // The operand `o` (holding a call) rebuilt for the last step, its calls and the operands
    // read before them turned into steps. False when an operator would have to wait for a
    // later call although the evaluator applies it before.
    bool rebuild(const Operand& o, Operand& out) {
        const NumNode& n = *o.node;
        if (isCall(n)) {
            out = call(n.call);
            return true;
        }
        NumNode& copy = cache_.newNumber();
        copy = n;
        copies_.push_back(&copy);
        if (isUnary(n)) {
            if (!rebuild(n.a, copy.a)) return false;
        } else if (holdsCall(n.b)) {
            // The left operand is read, or called, before the right operand's calls.
            if (holdsCall(n.a)) {
                if (!isCall(*n.a.node)) return false;
                copy.a = call(n.a.node->call);
            } else {
                copy.a = before(n.a);
            }
            if (!rebuild(n.b, copy.b)) return false;
        } else if (!rebuild(n.a, copy.a)) {
            return false;
        }
        if (!isUnary(n)) copy.eval = binaryFunction(n.token, copy.a.leaf, copy.b.leaf);
        out = nodeOperand(copy);
        return true;
    }

    Runtime& rt_;
    CodeCache& cache_;
    CacheVector<NumNode*> reads_;
    CacheVector<NumNode*> copies_;
    CacheVector<CallStep*> steps_;
    CallStep* pending_ = nullptr;
};

}  // namespace

const Statement* withCallsInLoop(Runtime& rt, CodeCache& cache, const Statement& s) {
    if (s.e[0] == nullptr || s.e[0]->text || s.e[0]->number == nullptr) return &s;
    CallSplitter splitter(rt, cache);
    return splitter.split(s);
}

const Statement* callStatementInLoop(Runtime& rt, CodeCache& cache, const Statement& s) {
    Statement& after = cache.newStatement();
    after.pos = s.pos;
    after.next = s.next;
    after.target = kNoPosition;
    after.handler = afterCallStatement;
    CallStep& step = cache.newCallStep();
    step.site = s.call;
    step.resume = &after;
    Statement& call = cache.newStatement();
    call.pos = s.pos;
    call.step = &step;
    call.next = kNoPosition;
    const int64_t start = static_cast<int64_t>(s.call->address) + 4;
    const uint32_t size = rt.code.size();
    call.target = (start < 0 || start > size) ? size : static_cast<uint32_t>(start);
    call.handler = callStatementStep;
    return &call;
}

}  // namespace ferry::compiled
