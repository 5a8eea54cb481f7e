// The console's built-in functions: keys, cursor, cells and pages, and standard input.
#include <algorithm>
#include <string>

#include "expr/builtin_table.h"
#include "expr/evaluator.h"
#include "expr/number_reader.h"
#include "host/runtime.h"
#include "interp/codes.h"

namespace ferry {
namespace {

// The key waiting: its character, ESC and the scan code for keys without one, or nothing.
void inkey(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    std::string& s = f.pushTextSlot();
    s.clear();
    if (rt.sandboxed || !rt.console.keyPressed()) return;  // a sandboxed run has no keyboard
    const int c = rt.console.readKey();
    if (c > 0) {
        s += static_cast<char>(c);
    } else if (c < 0) {
        s += '\x1b';
        s += static_cast<char>(-c);
    }
}

// One line of standard input; its number (by the lenient reader, 0 when it holds none) goes
// out alongside, for a statement that wants a number from the same evaluation.
void readLine(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    std::string line = rt.sandboxed ? std::string() : rt.console.readLine();  // sandboxed: input has ended
    double number = 0;
    try {
        number = lenientNumber(line, rt.decimalSeparator);
    } catch (const RuntimeError&) {
    }
    f.pushTextSlot().swap(line);
    f.hasNumberOutput = true;
    f.numberOutput = number;
    if (f.nc >= kStackEntries) raise(msg::kStackFull);
    f.num[f.nc++] = number;
}

void cursorX(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    evalNumber(rt);  // the argument is read and not used
    f.pushNumber(rt.console.model().cursorX() + 1);
}

void cursorY(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    f.pushNumber(rt.console.model().cursorY() + 1);
}

void screenPeek(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    const auto offset = static_cast<uint16_t>(evalTrunc(rt));
    f.pushNumber(rt.console.model().screenPeek(offset));
}

// Standard input and output stand for the console's handles.
void consoleInput(Runtime&, EvalFrame& f) { f.pushNumber(0); }
void consoleOutput(Runtime&, EvalFrame& f) { f.pushNumber(1); }
void isConsole(Runtime&, EvalFrame& f) { f.pushNumber(1); }
void consoleColumns(Runtime&, EvalFrame& f) { f.pushNumber(kScreenColumns); }
void consoleRows(Runtime&, EvalFrame& f) { f.pushNumber(kScreenRows); }

void pagePeek(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    const int page = evalRound(rt) % kPageCount;
    const auto offset = static_cast<uint16_t>(evalRound(rt));
    const ScreenModel& m = rt.console.model();
    f.pushNumber(page == 0 ? m.screenPeek(offset) : m.pagePeek(page, offset));
}

void readInput(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    const int32_t n = evalRound(rt);
    f.pushTextSlot() = rt.sandboxed ? std::string() : rt.console.readInput(static_cast<size_t>(std::max(n, 0)));
}

void screenCell(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    const int32_t row = evalTrunc(rt);
    const int32_t column = evalTrunc(rt);
    const bool wantAttribute = evalTrunc(rt) != 0;
    f.pushNumber(rt.console.model().screenCell(row, column, wantAttribute));
}

}  // namespace

void registerConsoleBuiltins(BuiltinTable& t) {
    t[bfInkey] = inkey;
    t[bfReadLine] = readLine;
    t[bfCursorX] = cursorX;
    t[bfCursorY] = cursorY;
    t[bfScreenPeek] = screenPeek;
    t[bfConsoleInput] = consoleInput;
    t[bfIsConsole] = isConsole;
    t[bfConsoleColumns] = consoleColumns;
    t[bfConsoleRows] = consoleRows;
    t[bfPagePeek] = pagePeek;
    t[bfConsoleOutput] = consoleOutput;
    t[bfReadInput] = readInput;
    t[bfScreenCell] = screenCell;
}

}  // namespace ferry
