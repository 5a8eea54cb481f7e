// Writing the file the user names with -o, the way cc, objcopy and install do: a regular
// file is written whole to a uniquely named temporary beside it and renamed over it, so a
// failed write never leaves half a file and nothing but the named file is touched; a
// symlink is followed to the file it names; anything that is not a regular file (a device,
// a FIFO, /dev/stdout) is written directly and never replaced; "-" is standard output.
#pragma once

#include <string>

namespace ferry::tool {

// `executable`: the new file gets execute permission (as the umask allows).
void writeOutputFile(const std::string& path, const std::string& bytes, bool executable);

}  // namespace ferry::tool
