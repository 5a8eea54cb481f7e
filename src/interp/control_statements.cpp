// The control-flow statements carried out through the statement table: leaving a loop,
// local subroutine jumps and multi-way selection. (Jumps and the counting loop itself are
// inline in control_flow.h.)
#include <string>

#include "expr/evaluator.h"
#include "host/format_message.h"
#include "interp/codes.h"
#include "interp/control_flow.h"
#include "interp/statement_table.h"

namespace ferry {

double stepLoopVariable(Runtime& rt, const LoopRecord& r) {
    if (r.type < vtByte || r.type > vtDouble) return 0;  // text loops are never stepped
    Bytes& pool = loopVariablePool(rt, r.scope, r.type);
    const size_t w = kTypeWidth[r.type];
    const size_t pos = static_cast<size_t>(r.index) * w;
    if (pos + w > pool.size()) pool.resize(pos + w, 0);
    uint8_t* p = pool.data() + pos;
    const double old = loadNumber(p, r.type);
    if (r.type == vtSingle || r.type == vtDouble) {
        storeNumber(p, r.type, old + r.step);
        return loadNumber(p, r.type);
    }
    // Integer types: the truncated step, added with the wrap-around of the variable's width.
    const uint32_t sum = static_cast<uint32_t>(static_cast<int32_t>(old)) + static_cast<uint32_t>(trunc32(r.step));
    double now;
    switch (r.type) {
    case vtByte: now = static_cast<uint8_t>(sum); break;
    case vtShort: now = static_cast<int16_t>(sum); break;
    case vtWord: now = static_cast<uint16_t>(sum); break;
    default: now = static_cast<int32_t>(sum); break;
    }
    storeNumber(p, r.type, now);
    return now;
}

namespace {

void execExitFor(Runtime& rt) {
    rt.code.jump(rt.code.i32());
    if (!rt.control.loops.empty()) rt.control.loops.pop_back();
}

void execGosub(Runtime& rt) {
    const int32_t offset = rt.code.i32();
    ControlState& cs = rt.control;
    if (cs.gosubDepth >= kGosubDepth) raise(msg::kGosubTooDeep);
    cs.gosubReturn[cs.gosubDepth++] = static_cast<int32_t>(rt.code.pos);
    rt.code.jump(offset);
}

// Returns to the continuation of the innermost local subroutine jump; without one, to the
// last outermost continuation (position 0 if there never was one).
void execGosubReturn(Runtime& rt) {
    ControlState& cs = rt.control;
    if (cs.gosubDepth > 0) --cs.gosubDepth;
    rt.code.seek(cs.gosubReturn[cs.gosubDepth]);
}

void execSelect(Runtime& rt) {
    const int slot = rt.code.u8();
    if (slot >= kSelectorSlots) raise(formatMessage(msg::kSelectorSlot, slot));
    ControlState& cs = rt.control;
    cs.currentSelector = slot;
    SelectorSlot& s = cs.selectors[slot];
    EvalFrame& f = evalExpression(rt);
    s.kind = f.flag;
    if (f.flag == kindText)
        s.text.swap(f.str[0]);
    else
        s.number = f.num[0];
}

// One value of a case item, in the selector's kind.
struct CaseValue {
    double number = 0;
    std::string text;
};

void readCaseValue(Runtime& rt, CaseValue& v) {
    EvalFrame& f = evalExpression(rt);
    v.number = resultNumber(f);
    if (f.flag == kindText)
        v.text.swap(f.str[0]);
    else
        v.text.clear();
}

// Every item's expressions are evaluated, even after a match, so the statement always
// consumes all its bytes.
void execCase(Runtime& rt) {
    CodeStream& c = rt.code;
    const int n = c.u8();
    const SelectorSlot& sel = rt.control.selectors[rt.control.currentSelector];
    const bool textSelector = sel.kind == kindText;
    bool matched = false;
    CaseValue a, b;
    for (int read = 0; read < n && !c.atEnd();) {
        const uint8_t kind = c.u8();
        readCaseValue(rt, a);
        ++read;
        bool hit;
        if (kind == 2) {
            hit = textSelector ? sel.text == a.text : sel.number == a.number;
        } else if (kind == 19) {
            hit = a.number != 0;
        } else {
            c.u8();  // read and ignored
            readCaseValue(rt, b);
            ++read;
            hit = textSelector ? (a.text.compare(sel.text) <= 0 && sel.text.compare(b.text) <= 0)
                               : (a.number <= sel.number && sel.number <= b.number);
        }
        matched = matched || hit;
    }
    const int32_t skip = c.i32();
    if (!matched) c.jump(skip);
}

void execEndSelect(Runtime& rt) {
    if (rt.control.currentSelector > 0) --rt.control.currentSelector;
}

}  // namespace

void registerControlStatements(StatementTable& t) {
    t[stExitFor] = execExitFor;
    t[stGosub] = execGosub;
    t[stGosubReturn] = execGosubReturn;
    t[stSelect] = execSelect;
    t[stCase] = execCase;
    t[stEndSelect] = execEndSelect;
}

}  // namespace ferry
