// The commands of the ferry tool. Each takes the arguments after its name, prints through
// standard_output.h and raises ToolError on failure; the result is the exit status.
#pragma once

#include <string>
#include <vector>

namespace ferry::tool {

using Arguments = std::vector<std::string>;

int runCommand(const Arguments& args);
int packCommand(const Arguments& args);
int asmCommand(const Arguments& args);
int disCommand(const Arguments& args);

}  // namespace ferry::tool
