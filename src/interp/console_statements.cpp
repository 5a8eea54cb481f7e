// The console output statements: stPrint writes a value in console form with CR LF line
// ends; stStdOut writes raw bytes in general form with bare LF line ends.
#include <string>

#include "expr/evaluator.h"
#include "host/runtime.h"
#include "interp/codes.h"
#include "interp/console/number_text.h"
#include "interp/statement_table.h"

namespace ferry {
namespace {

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

void execPrint(Runtime& rt) {
    std::string text;
    valueText(rt, text, true);
    if (rt.code.u8() != 11) text += "\r\n";
    rt.out.write(text);
}

void execStdOut(Runtime& rt) {
    std::string text;
    valueText(rt, text, false);
    if (rt.code.u8() != 11) text += '\n';
    rt.out.write(text);
}

}  // namespace

void registerConsoleStatements(StatementTable& t) {
    t[stPrint] = execPrint;
    t[stStdOut] = execStdOut;
}

}  // namespace ferry
