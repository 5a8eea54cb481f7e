// Finding ferry-runtime, the runtime a packed executable starts with: beside the ferry
// binary (the build folder, or an install that keeps both in bin/), then in the installed
// library folder (PREFIX/lib/ferry, found from the binary's own place, so a moved prefix
// still works, and at the prefix it was configured for), then FERRY_RUNTIME.
#pragma once

#include <string>
#include <vector>

namespace ferry::tool {

// The places looked at, in order.
std::vector<std::string> runtimeCandidates();

// The first candidate that is a regular file; raises a ToolError naming them otherwise.
std::string findRuntime();

}  // namespace ferry::tool
