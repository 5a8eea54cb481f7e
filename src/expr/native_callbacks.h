// Native callback entries: seven machine entry points, one for each number of arguments from
// 0 to 6, that external code calls with the platform's C calling convention (32-bit integer
// arguments, a 32-bit result). An entry runs every handler the program registered for its
// argument count, in registration order, as routine calls at the next call level, and
// returns the function result truncated to 32 bits. The entries are libffi closures placed
// in one page mapped below 2 GiB, so their addresses survive a program's 32-bit variables.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace ferry {

struct Runtime;

class CallbackEntries {
public:
    CallbackEntries();
    ~CallbackEntries();
    CallbackEntries(const CallbackEntries&) = delete;
    CallbackEntries& operator=(const CallbackEntries&) = delete;

    // Adds a handler (a routine address) to the entry for k arguments and returns the entry's
    // machine address; for k above 6 nothing is registered and the result is 0.
    uint32_t add(Runtime& rt, int32_t handler, int k);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace ferry
