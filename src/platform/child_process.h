// Other programs started by a program: a command line is run as the job it is, through
// /bin/sh -c, with nothing added to it. The child gets the program's standard input, output
// and error, and no other open file (Windows starts it without inherited handles).
#pragma once

#include <string>

namespace ferry {

// Starts the command line and returns the child's process id, or 0 when it cannot start.
// A child started this way is never waited for: it is left to the system (it is not a child
// of this process, so it leaves nothing behind when it ends).
int startDetached(const std::string& commandLine);

// Runs the command line and waits until it has ended. False when it cannot start.
bool runAndWait(const std::string& commandLine);

}  // namespace ferry
