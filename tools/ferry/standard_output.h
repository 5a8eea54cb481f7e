// Everything the tool itself prints on standard output goes through here, so that a failed
// write (a full disk, a closed pipe with SIGPIPE ignored) is noticed and reported once, at
// the end, with the system's reason, as Unix tools do.
#pragma once

#include <string>
#include <string_view>

namespace ferry::tool {

void writeStandardOutput(std::string_view bytes);

// Flushes standard output; returns the system's reason of the first failed write, or an
// empty text when everything was written.
std::string finishStandardOutput();

}  // namespace ferry::tool
