// File-system operations shared by the statements and the Windows-library stand-ins.
#pragma once

#include <string>

#include "platform/path_mapper.h"

namespace ferry {

// The run-time error text of a failed file operation, as the I/O error of that Windows code.
std::string ioErrorMessage(WinError error);

// Moves or renames a file or directory as Windows does: an existing target is not replaced;
// a file moves to another file system by copying. Both are program paths. False on failure.
bool moveFile(const std::string& from, const std::string& to);

}  // namespace ferry
