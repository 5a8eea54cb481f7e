// The console statements: printing (stPrint with CR LF line ends, stStdOut with raw bytes and
// bare LF), colours, cursor position and shape, clearing, the title, the off-screen pages and
// direct cell writes, modifier-key reporting and the speaker tone.
#include <string>

#include "expr/evaluator.h"
#include "host/runtime.h"
#include "interp/codes.h"
#include "interp/console/number_text.h"
#include "interp/statement_table.h"

namespace ferry {
namespace {

constexpr uint8_t kNoOperand = 11;  // marker: the optional operand is not there; trailer: same line

// The value of the expression as printed text, in console or general form.
void valueText(Runtime& rt, std::string& out, bool consoleForm) {
    EvalFrame& f = evalExpression(rt);
    out.clear();
    if (f.flag == kindText)
        out.swap(f.str[0]);
    else if (consoleForm)
        appendConsoleNumber(out, f.num[0]);
    else
        appendGeneralNumber(out, f.num[0], rt.decimalSeparator);
}

uint16_t evalWord(Runtime& rt) { return static_cast<uint16_t>(evalTrunc(rt)); }

// The text of stPrint (and of stPagePrint on page 0) with its line end.
void printValue(Runtime& rt, std::string& text) {
    if (rt.code.u8() != kNoOperand) text += "\r\n";
    rt.console.print(text);
}

void execPrint(Runtime& rt) {
    std::string text;
    valueText(rt, text, true);
    printValue(rt, text);
}

void execStdOut(Runtime& rt) {
    std::string text;
    valueText(rt, text, false);
    if (rt.code.u8() != kNoOperand) text += '\n';
    rt.console.writeRaw(text);
}

void execColor(Runtime& rt) {
    if (rt.code.u8() == kNoOperand) {
        rt.console.textBackground(evalTrunc(rt));
        return;
    }
    rt.console.textColour(evalTrunc(rt));
    if (rt.code.u8() != kNoOperand) rt.console.textBackground(evalTrunc(rt));
}

// Row, column and cursor shape, each optional; a missing row or column keeps the cursor's.
void execLocate(Runtime& rt) {
    Console& con = rt.console;
    const ScreenModel& m = con.model();
    if (rt.code.u8() == kNoOperand) {
        if (rt.code.u8() == kNoOperand) {
            con.cursorShape(evalTrunc(rt));
            return;
        }
        const int column = evalTrunc(rt);
        con.goTo(column, m.cursorY() + 1);
        if (rt.code.u8() != kNoOperand) con.cursorShape(evalTrunc(rt));
        return;
    }
    const int row = evalTrunc(rt);
    const uint8_t m2 = rt.code.u8();
    if (m2 == kNoOperand || m2 == 2) {
        con.goTo(m.cursorX() + 1, row);
        if (m2 == 2) con.cursorShape(evalTrunc(rt));
        return;
    }
    const int column = evalTrunc(rt);
    con.goTo(column, row);
    if (rt.code.u8() != kNoOperand) con.cursorShape(evalTrunc(rt));
}

void execCls(Runtime& rt) { rt.console.clear(); }

void execConsoleTitle(Runtime& rt) {
    std::string text;
    evalTextInto(rt, text);
    rt.console.title(text);
}

void execPageCopy(Runtime& rt) {
    const int32_t source = evalTrunc(rt);
    const int32_t target = evalTrunc(rt);
    if (source != 0)
        rt.console.copyPage(source, target);
    else
        rt.console.saveScreen(target);
}

void execScreenPoke(Runtime& rt) {
    const uint16_t offset = evalWord(rt);
    const uint16_t value = evalWord(rt);
    rt.console.screenPoke(offset, value);
}

void execPagePrint(Runtime& rt) {
    int page = evalTrunc(rt) & 0xFF;
    if (page >= kPageCount) page = 0;
    std::string text;
    valueText(rt, text, page == 0);
    if (page == 0) {
        printValue(rt, text);
        return;
    }
    rt.console.pageWrite(page, text);
    if (rt.code.u8() != kNoOperand) rt.console.pageNewLine();
}

void execPagePoke(Runtime& rt) {
    const int page = evalTrunc(rt) % kPageCount;  // negative pages stay negative: no such page
    const uint16_t offset = evalWord(rt);
    const uint16_t value = evalWord(rt);
    if (page == 0)
        rt.console.screenPoke(offset, value);
    else
        rt.console.pagePoke(page, offset, value);
}

void execModifierKeys(Runtime& rt) { rt.console.setModifierKeys(rt.code.u8() != 0); }

// Frequency in Hz, duration in clock ticks of 1/18 s.
void execSound(Runtime& rt) {
    const uint16_t frequency = evalWord(rt);
    const double ticks = evalNumber(rt);
    const int32_t milliseconds = trunc32(ticks * 1000 / 18);
    if (!rt.sandboxed) rt.console.sound(frequency, milliseconds);  // a sandboxed run never waits
}

}  // namespace

void registerConsoleStatements(StatementTable& t) {
    t[stPrint] = execPrint;
    t[stColor] = execColor;
    t[stLocate] = execLocate;
    t[stCls] = execCls;
    t[stConsoleTitle] = execConsoleTitle;
    t[stPageCopy] = execPageCopy;
    t[stScreenPoke] = execScreenPoke;
    t[stPagePrint] = execPagePrint;
    t[stPagePoke] = execPagePoke;
    t[stStdOut] = execStdOut;
    t[stModifierKeys] = execModifierKeys;
    t[stSound] = execSound;
}

}  // namespace ferry
