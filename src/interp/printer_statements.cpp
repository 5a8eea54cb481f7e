// stPrinterPrint writes one value to the printer job (starting it first when none is open),
// stPrinterClose finishes the job, which the printer then prints.
#include <string>

#include "expr/evaluator.h"
#include "host/runtime.h"
#include "host/runtime_error.h"
#include "interp/codes.h"
#include "interp/console/number_text.h"
#include "interp/message_box.h"
#include "interp/printer_output.h"
#include "interp/statement_table.h"

namespace ferry {

void finishPrinting(Runtime& rt) {
    const std::string failure = rt.system.printer.finish();
    if (!failure.empty()) raise(failure);
}

namespace {

constexpr uint8_t kSameLine = 11;

void execPrinterPrint(Runtime& rt) {
    PrintJob& job = rt.system.printer;
    if (!job.isOpen() && !rt.sandboxed) {
        const std::string failure = job.start(applicationTitle(rt));
        if (!failure.empty()) raise(failure);
    }
    EvalFrame& f = evalExpression(rt);
    std::string text;
    if (f.flag == kindText)
        text.swap(f.str[0]);
    else
        appendConsoleNumber(text, f.num[0]);
    if (rt.code.u8() != kSameLine) text += "\r\n";
    if (rt.sandboxed) return;
    const std::string failure = job.write(text);
    if (!failure.empty()) raise(failure);
}

void execPrinterClose(Runtime& rt) { finishPrinting(rt); }

}  // namespace

void registerPrinterStatements(StatementTable& t) {
    t[stPrinterPrint] = execPrinterPrint;
    t[stPrinterClose] = execPrinterClose;
}

}  // namespace ferry
