// The message statements: a plain message, a message box and a message dialog; each waits for
// the user's answer and discards it.
#include "expr/builtin_args.h"
#include "host/runtime.h"
#include "interp/codes.h"
#include "interp/message_box.h"
#include "interp/statement_table.h"

namespace ferry {
namespace {

void execShowMessage(Runtime& rt) { showMessage(rt, evalText(rt)); }

void execMessageBox(Runtime& rt) {
    const std::string text = evalText(rt);
    const std::string caption = evalText(rt);
    const auto flags = static_cast<uint32_t>(evalTrunc(rt));
    messageBox(rt, text, caption, flags);
}

void execMessageDlg(Runtime& rt) {
    const std::string text = evalText(rt);
    const int32_t kind = evalRound(rt);
    const auto buttons = static_cast<uint32_t>(evalRound(rt));
    const int32_t help = evalRound(rt);
    messageDialog(rt, text, kind, buttons, help);
}

}  // namespace

void registerMessageStatements(StatementTable& t) {
    t[stShowMessage] = execShowMessage;
    t[stMessageBox] = execMessageBox;
    t[stMessageDlg] = execMessageDlg;
}

}  // namespace ferry
