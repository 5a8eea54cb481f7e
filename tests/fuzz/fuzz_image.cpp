// Feeds arbitrary bytes to the loader and the interpreter as a program image. Every input
// must end in an orderly way or with a run-time error: no crash, no hang, no sanitizer report.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <new>
#include <vector>

#include "expr/arrays.h"
#include "host/program.h"
#include "host/runtime.h"
#include "platform/process_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        const int null = ::open("/dev/null", O_WRONLY);  // programs print; nobody reads it here
        if (null >= 0) ::dup2(null, 1);
        return true;
    }();
    (void)quiet;
    // Keep every input well inside the fuzzer's memory and time limits: a list of 2^25 entries
    // would be legal but would hide real findings behind timeouts.
    ferry::setMaxBlockBytes(uint64_t{16} << 20);
    ferry::setMaxListEntries(size_t{1} << 16);
    ferry::Runtime rt;
    rt.sandboxed = true;
    rt.stepBudget = 5000;  // bounds endless loops
    // The stack the runtime itself runs on (the limit raised, its margin kept), so that a
    // report of an overflow here is one the runtime would have too.
    rt.stackLimit = ferry::prepareInterpreterStack();
    rt.maxNesting = 2000;
    try {
        if (ferry::loadImage(rt, std::vector<uint8_t>(data, data + size))) ferry::runMainCode(rt);
    } catch (const ferry::RuntimeError&) {
    } catch (const std::bad_alloc&) {
    }
    return 0;
}
