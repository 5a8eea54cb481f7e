// Runs every input twice as a program image, on the interpreter alone and with the
// compiled-code table, and aborts when the two runs differ in anything a program or its
// user can see: the output, whether the run ended with an error, the error's message and
// its statement position.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "expr/arrays.h"
#include "host/program.h"
#include "host/runtime.h"

namespace {

struct Outcome {
    std::string output;
    std::string error;  // empty for an orderly end
    int64_t position = -1;
};

// Standard output goes to a memory file for the run; reads come from /dev/null.
int captureFile() {
    static const int fd = [] {
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0) ::dup2(null, 0);
        return ::memfd_create("ferry-output", 0);
    }();
    return fd;
}

Outcome runOnce(const uint8_t* data, size_t size, bool compile) {
    const int file = captureFile();
    if (::ftruncate(file, 0) != 0 || ::lseek(file, 0, SEEK_SET) != 0) std::abort();
    const int saved = ::dup(1);
    ::dup2(file, 1);
    Outcome o;
    {
        ferry::Runtime rt;
        rt.sandboxed = true;
        rt.compile = compile;
        rt.stepBudget = 5000;  // bounds endless loops; both ways count the same statements
        // The nesting count, not the stack, must be the bound that stops deep recursion:
        // the two ways use different amounts of stack per level.
        rt.stackLimit = reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) - (uintptr_t{6} << 20);
        rt.maxNesting = 1000;
        try {
            if (ferry::loadImage(rt, std::vector<uint8_t>(data, data + size))) ferry::runMainCode(rt);
        } catch (const ferry::RuntimeError& e) {
            o.error = e.what();
            o.position = e.position;
        } catch (const std::bad_alloc&) {
            o.error = "Out of memory";
        }
        rt.console.finish();
    }  // the runtime writes what it still holds when it ends
    ::dup2(saved, 1);
    ::close(saved);
    const off_t n = ::lseek(file, 0, SEEK_END);
    o.output.resize(static_cast<size_t>(n > 0 ? n : 0));
    if (n > 0 && ::pread(file, o.output.data(), o.output.size(), 0) != n) std::abort();
    return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ferry::setMaxBlockBytes(uint64_t{16} << 20);
    const Outcome interpreted = runOnce(data, size, false);
    const Outcome compiled = runOnce(data, size, true);
    if (interpreted.output != compiled.output || interpreted.error != compiled.error ||
        interpreted.position != compiled.position) {
        std::fprintf(stderr, "the two ways differ\n  interpreted: %s at %lld, %zu bytes of output\n  compiled:    %s at %lld, %zu bytes of output\n",
                     interpreted.error.c_str(), static_cast<long long>(interpreted.position), interpreted.output.size(),
                     compiled.error.c_str(), static_cast<long long>(compiled.position), compiled.output.size());
        std::abort();
    }
    return 0;
}

#ifdef FERRY_COMPARE_DRIVER
// Without libFuzzer (any compiler): runs every file named on the command line, then random
// mutations of them (bytes changed, inserted, removed) for the given number of seconds.
// usage: fuzz_compare_driver SECONDS FILE...
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SECONDS FILE...\n", argv[0]);
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    std::vector<std::vector<uint8_t>> corpus;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(corpus.back().data(), corpus.back().size());
    }
    std::mt19937 random(12345);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    uint64_t runs = corpus.size();
    while (std::chrono::steady_clock::now() < end) {
        std::vector<uint8_t> input = corpus[random() % corpus.size()];
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits && !input.empty(); ++e) {
            const size_t at = random() % input.size();
            switch (random() % 3) {
            case 0: input[at] = static_cast<uint8_t>(random()); break;
            case 1: input.insert(input.begin() + static_cast<long>(at), static_cast<uint8_t>(random())); break;
            default: input.erase(input.begin() + static_cast<long>(at)); break;
            }
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
        ++runs;
    }
    std::fprintf(stderr, "%llu runs, no difference\n", static_cast<unsigned long long>(runs));
    return 0;
}
#endif
