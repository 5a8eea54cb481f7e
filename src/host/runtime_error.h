// The one run-time error of Ferry. Every failure a program can cause (a failed integer
// conversion, a division by zero, a bad index, a truncated image) is raised as this type;
// it unwinds through nested runs to the nearest guard: the top of the program, an event
// procedure or a callback entry.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace ferry {

class RuntimeError : public std::runtime_error {
public:
    explicit RuntimeError(const std::string& message) : std::runtime_error(message) {}

    // Code position of the statement that failed; set by the innermost statement loop the
    // error passes through (-1 until then, and for errors outside any statement).
    int64_t position = -1;
};

// Raises a RuntimeError; kept out of line so the hot paths that may fail stay small.
[[noreturn]] void raise(const std::string& message);

}  // namespace ferry
