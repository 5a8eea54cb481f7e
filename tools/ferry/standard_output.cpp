/*
 * Buffers output through stdio and remembers the first failed write, reporting it when
 * finishStandardOutput flushes.
 */
#include "ferry/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ferry::tool {
namespace {

int firstError = 0;

void note(int error) {
    // Only the first error is kept; a failure that left errno at 0 counts as EIO.
    if (firstError == 0) firstError = error != 0 ? error : EIO;
}

}  // namespace

void writeStandardOutput(std::string_view bytes) {
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) note(errno);
}

std::string finishStandardOutput() {
    errno = 0;
    if (std::fflush(stdout) != 0) note(errno);
    if (std::ferror(stdout)) note(errno);
    return firstError == 0 ? std::string() : std::strerror(firstError);
}

}  // namespace ferry::tool
