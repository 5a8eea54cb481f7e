// The drive-script executor: hands the script's commands to the program whenever it is in a
// message loop (a timer that fires inside any event loop), as input on the path real input
// takes. Internal to the desktop layer.
#pragma once

#include <QString>
#include <string>

class QWidget;
class QDialog;

namespace ui::drive {

// Reads the script and starts handing out its commands; a script that cannot be read stops
// at once with a message on standard error.
void start(const std::string& path);
bool active();

// The `answer` waiting for the next message box or dialog, taken by it (empty for none).
QString takeAnswer();

// Called by a dialog once it is shown, so that a pending answer presses its button.
void dialogShown(QDialog* dialog);

}  // namespace ui::drive
