// The requests of the message boxes and message dialogs, and the choice of presenter.
#include "interp/message_box.h"

#include "host/runtime.h"

namespace ferry {
namespace {

// The presenter that every request goes to first. It stays null until setDialogPresenter gives
// one, and while it is null presentDialog goes straight to the fall-back.
DialogPresenter gPresenter = nullptr;

// Only bits 4-7 choose the icon; any value outside the four listed, such as 0x50, shows no icon.
DialogIcon iconOfFlags(uint32_t flags) {
    switch (flags & MB_ICONMASK) {
    case MB_ICONHAND: return DialogIcon::Error;
    case MB_ICONQUESTION: return DialogIcon::Question;
    case MB_ICONEXCLAMATION: return DialogIcon::Warning;
    case MB_ICONASTERISK: return DialogIcon::Information;
    default: return DialogIcon::None;
    }
}

}  // namespace

// Drops the directory and then the last extension: "/opt/app/Tool.v2.exe" gives "Tool.v2", and a
// bare "Tool" stays as it is.
std::string applicationTitle(const Runtime& rt) {
    std::string name = rt.programName;
    if (const size_t slash = name.find_last_of("/\\"); slash != std::string::npos) name.erase(0, slash + 1);
    // dot > 0 keeps a name whose only dot comes first, such as ".hidden", whole instead of
    // emptying it.
    if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

DialogRequest messageBoxRequest(const std::string& text, const std::string& caption, uint32_t flags) {
    DialogRequest r;
    r.text = text;
    r.caption = caption;
    r.icon = iconOfFlags(flags);
    // An "&" marks each accelerator. OK and Cancel have none, so a terminal picks them by their
    // first letter.
    const DialogButton ok{"OK", IDOK}, cancel{"Cancel", IDCANCEL}, abort{"&Abort", IDABORT},
        retry{"&Retry", IDRETRY}, ignore{"&Ignore", IDIGNORE}, yes{"&Yes", IDYES}, no{"&No", IDNO},
        tryAgain{"&Try Again", IDTRYAGAIN}, cont{"&Continue", IDCONTINUE};
    switch (flags & MB_TYPEMASK) {
    case MB_OK: r.buttons = {ok}; r.escapeResult = IDOK; break;
    case MB_OKCANCEL: r.buttons = {ok, cancel}; r.escapeResult = IDCANCEL; break;
    // No escapeResult is set here or for Yes/No, so it stays 0 and Escape or closing the window
    // does nothing.
    case MB_ABORTRETRYIGNORE: r.buttons = {abort, retry, ignore}; break;
    case MB_YESNOCANCEL: r.buttons = {yes, no, cancel}; r.escapeResult = IDCANCEL; break;
    case MB_YESNO: r.buttons = {yes, no}; break;
    case MB_RETRYCANCEL: r.buttons = {retry, cancel}; r.escapeResult = IDCANCEL; break;
    case MB_CANCELTRYCONTINUE: r.buttons = {cancel, tryAgain, cont}; r.escapeResult = IDCANCEL; break;
    // This returns with no buttons, and messageBox answers that with 0 before anything is
    // presented.
    default: return r;  // no buttons: not a set Windows shows
    }
    // Bits 8-11 give the default button's index: 0x100 picks the second button. An index past the
    // set, such as 0x300 with two buttons, falls back to the first.
    const size_t wanted = (flags & MB_DEFMASK) >> 8;
    r.defaultButton = wanted < r.buttons.size() ? wanted : 0;
    return r;
}

DialogRequest messageDialogRequest(Runtime& rt, const std::string& text, int kind, uint32_t buttons) {
    DialogRequest r;
    r.text = text;
    switch (static_cast<DialogKind>(kind)) {
    case DialogKind::Warning: r.caption = "Warning"; r.icon = DialogIcon::Warning; break;
    case DialogKind::Error: r.caption = "Error"; r.icon = DialogIcon::Error; break;
    case DialogKind::Information: r.caption = "Information"; r.icon = DialogIcon::Information; break;
    case DialogKind::Confirmation: r.caption = "Confirm"; r.icon = DialogIcon::Question; break;
    default: r.caption = applicationTitle(rt); break;
    }
    // Only the nine button bits count here. When none is set, OK is shown alone.
    if ((buttons & 0x1FF) == 0) buttons = mbOK;
    static const struct {
        uint32_t bit;
        const char* caption;
        int result;
    } kButtons[] = {
        {mbYes, "&Yes", mrYes},         {mbNo, "&No", mrNo},          {mbOK, "OK", mrOk},
        {mbCancel, "Cancel", mrCancel}, {mbAbort, "&Abort", mrAbort}, {mbRetry, "&Retry", mrRetry},
        {mbIgnore, "&Ignore", mrIgnore}, {mbAll, "&All", mrAll},      {mbHelp, "&Help", mrNone},
    };
    // Buttons come in table order, not bit order: mbOK|mbYes shows Yes before OK.
    for (const auto& b : kButtons)
        if (buttons & b.bit) r.buttons.push_back({b.caption, b.result});
    // The default button is OK, else Yes, else Retry, else the first; Escape is Cancel, else
    // No, else OK; closing the window is Cancel.
    auto indexOf = [&](int result) -> int {
        for (size_t i = 0; i < r.buttons.size(); ++i)
            if (r.buttons[i].result == result) return static_cast<int>(i);
        return -1;
    };
    int def = indexOf(mrOk);
    if (def < 0) def = indexOf(mrYes);
    if (def < 0) def = indexOf(mrRetry);
    r.defaultButton = def < 0 ? 0 : static_cast<size_t>(def);
    // For example, Yes|No gives Yes as the default and mrNo on Escape. Help alone gives Help as
    // the default and mrCancel on Escape, even though no button gives that result.
    r.escapeResult = indexOf(mrCancel) >= 0 ? mrCancel : indexOf(mrNo) >= 0 ? mrNo : indexOf(mrOk) >= 0 ? mrOk : mrCancel;
    return r;
}

void setDialogPresenter(DialogPresenter presenter) { gPresenter = presenter; }

int presentDialog(Runtime& rt, const DialogRequest& request) {
    rt.out.flush();  // what the program printed before the dialog comes first
    if (gPresenter) {
        const int result = gPresenter(rt, request);
        // A negative result means the presenter declined, so the fall-back gets the same request.
        if (result >= 0) return result;
    }
    return presentWithoutDesktop(rt, request);
}

int messageBox(Runtime& rt, const std::string& text, const std::string& caption, uint32_t flags) {
    const DialogRequest r = messageBoxRequest(text, caption, flags);
    if (r.buttons.empty()) return 0;
    return presentDialog(rt, r);
}

int messageDialog(Runtime& rt, const std::string& text, int kind, uint32_t buttons, int /*helpContext*/) {
    return presentDialog(rt, messageDialogRequest(rt, text, kind, buttons));
}

void showMessage(Runtime& rt, const std::string& text) {
    DialogRequest r;
    r.text = text;
    r.caption = applicationTitle(rt);
    // escapeResult is mrOk, so Escape or closing the window acts like OK.
    r.buttons = {{"OK", mrOk}};
    r.escapeResult = mrOk;
    presentDialog(rt, r);
}

}  // namespace ferry
