/*
 * raiseUsage("pack", "no FILE given") throws "pack: no FILE given (see 'ferry help pack')" with
 * status 2.
 */
#include "ferry/tool_error.h"

#include <cstring>

namespace ferry::tool {

void raiseSystemError(const std::string& what, int error) { throw ToolError{what + ": " + std::strerror(error)}; }

void raiseUsage(const std::string& command, const std::string& problem) {
    const std::string help = command.empty() ? "ferry help" : "ferry help " + command;
    throw ToolError{(command.empty() ? "" : command + ": ") + problem + " (see '" + help + "')", kExitUsage};
}

}  // namespace ferry::tool
