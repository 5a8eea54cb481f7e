// The one error of the ferry command: a message in the tool's style and the exit status it
// ends with (1 for a program or input error, 2 for a usage error).
#pragma once

#include <string>

namespace ferry::tool {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct ToolError {
    std::string message;  // printed as "ferry: error: MESSAGE"
    int status = kExitFailure;
};

// WHAT: the system's reason for errno `error`.
[[noreturn]] void raiseSystemError(const std::string& what, int error);

// A usage error of one command: one line that points at the command's help.
[[noreturn]] void raiseUsage(const std::string& command, const std::string& problem);

}  // namespace ferry::tool
