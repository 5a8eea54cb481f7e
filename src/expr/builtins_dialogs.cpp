// The dialog built-ins: a message box and a message dialog, giving the button chosen.
#include "expr/builtin_args.h"
#include "expr/builtin_table.h"
#include "host/runtime.h"
#include "interp/codes.h"
#include "interp/message_box.h"

namespace ferry {
namespace {

void messageBoxResult(Runtime& rt, EvalFrame& f) {
    // Arguments are read in code order: text, caption, then flags truncated and taken as unsigned.
    // The number messageBox returns is pushed.
    f.flag = kindNumber;
    const std::string text = evalText(rt);
    const std::string caption = evalText(rt);
    const auto flags = static_cast<uint32_t>(evalTrunc(rt));
    f.pushNumber(messageBox(rt, text, caption, flags));
}

void messageDlgResult(Runtime& rt, EvalFrame& f) {
    // Unlike messageBox's flags, these are rounded. They are read as text, kind, buttons, then
    // help.
    f.flag = kindNumber;
    const std::string text = evalText(rt);
    const int32_t kind = evalRound(rt);
    const auto buttons = static_cast<uint32_t>(evalRound(rt));
    const int32_t help = evalRound(rt);
    f.pushNumber(messageDialog(rt, text, kind, buttons, help));
}

}  // namespace

void registerDialogBuiltins(BuiltinTable& t) {
    t[bfMessageBox] = messageBoxResult;
    t[bfMessageDlg] = messageDlgResult;
}

}  // namespace ferry
