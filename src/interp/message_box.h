// Message boxes and message dialogs: what the program asks for (text, caption, icon, buttons,
// default button) is turned into one DialogRequest, which one presenter shows.
//
// The presenter is replaceable: the desktop module sets its own (real windows) with
// setDialogPresenter when a display exists. Without one, or when it declines, the dialog is
// shown on the terminal when standard input and output are both a terminal (the user picks a
// button by its accelerator letter, or moves with the arrow keys or Tab and confirms with
// Enter), and otherwise its text is written to standard error and the default button is taken.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ferry {

struct Runtime;

// The Windows message-box flags: the button set in bits 0-3, the icon in bits 4-7, the
// default button in bits 8-11.
enum : uint32_t {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_CANCELTRYCONTINUE = 0x6,
    MB_TYPEMASK = 0xF,
    MB_ICONHAND = 0x10,  // also MB_ICONERROR, MB_ICONSTOP
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,  // also MB_ICONWARNING
    MB_ICONASTERISK = 0x40,     // also MB_ICONINFORMATION
    MB_ICONMASK = 0xF0,
    MB_DEFMASK = 0xF00,
};

// The results of a message box: the IDxxx code of the button chosen.
enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
    IDTRYAGAIN = 10,
    IDCONTINUE = 11,
};

// The message dialog's kinds (its caption and icon).
enum class DialogKind : int { Warning = 0, Error = 1, Information = 2, Confirmation = 3, Custom = 4 };

// The message dialog's button bits, and the modal results its buttons give.
enum : uint32_t {
    mbYes = 1,
    mbNo = 2,
    mbOK = 4,
    mbCancel = 8,
    mbHelp = 16,
    mbAbort = 32,
    mbRetry = 64,
    mbIgnore = 128,
    mbAll = 256,
};
enum : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7, mrAll = 8 };

enum class DialogIcon { None, Error, Question, Warning, Information };

// One button: its caption with the accelerator marked by "&" ("&Yes"), and the result it
// gives. A button whose result is 0 (the dialog's Help button) does not close the dialog.
struct DialogButton {
    std::string caption;
    int result = 0;
};

// Everything a presenter needs to show one dialog.
struct DialogRequest {
    std::string text;
    std::string caption;
    DialogIcon icon = DialogIcon::None;
    std::vector<DialogButton> buttons;
    size_t defaultButton = 0;  // index into buttons
    int escapeResult = 0;      // what Escape or closing the window gives; 0: they do nothing
};

// Shows a message box. flags are the Windows MB_* bits (buttons in bits 0-3, icon in bits 4-7,
// default button in bits 8-11); returns the IDxxx code of the chosen button (IDOK 1, IDCANCEL
// 2, ...), or 0 without showing anything when the button set is not one Windows knows.
int messageBox(Runtime& rt, const std::string& text, const std::string& caption, uint32_t flags);

// Shows a message dialog of a kind (0 to 4; other values show no icon and the application's
// title) with the buttons of the mb* bits (0: OK alone); returns the modal result (mrOk 1 ...).
// The help context is accepted and has no help file to open.
int messageDialog(Runtime& rt, const std::string& text, int kind, uint32_t buttons, int helpContext);

// A plain message with an OK button, captioned with the application's title.
void showMessage(Runtime& rt, const std::string& text);

// The requests the three above build (the desktop's own dialogs use the same rules).
DialogRequest messageBoxRequest(const std::string& text, const std::string& caption, uint32_t flags);
DialogRequest messageDialogRequest(Runtime& rt, const std::string& text, int kind, uint32_t buttons);

// The application's title: the program's file name without its extension.
std::string applicationTitle(const Runtime& rt);

// A presenter shows the request and returns the chosen button's result, or -1 when it cannot
// show it (no display), in which case the fall-back below shows it.
using DialogPresenter = int (*)(Runtime& rt, const DialogRequest& request);

// Sets the presenter every dialog goes to first (nullptr: the fall-back alone).
void setDialogPresenter(DialogPresenter presenter);

// Shows a request through the presenter, else through the fall-back.
int presentDialog(Runtime& rt, const DialogRequest& request);

// The fall-back: on the terminal when standard input and output are both one, else the text
// on standard error and the default button's result.
int presentWithoutDesktop(Runtime& rt, const DialogRequest& request);

}  // namespace ferry
