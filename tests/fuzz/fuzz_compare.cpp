// Runs every input twice as a program image, on the interpreter alone and with the
// compiled-code table, and aborts when the two runs differ in anything a program or its
// user can see: the output, whether the run ended with an error, the error's message and
// its statement position. The interpreted run happens in a forked copy of the process, so
// both runs start from the same memory and hand out the same machine addresses.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "expr/arrays.h"
#include "host/program.h"
#include "host/runtime.h"
#include "platform/process_memory.h"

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

Outcome runOnce(const uint8_t* data, size_t size, bool compile, int file) {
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
        // the two ways use different amounts of stack per level. The runtime's own stack
        // (over 100 MiB) holds far more than 1000 levels either way.
        rt.stackLimit = ferry::prepareInterpreterStack();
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

// Starts the interpreted run in a child process, which begins with this process's memory as
// it is now and hands its outcome back through a memory file.
int outcomeFile() {
    static const int fd = ::memfd_create("ferry-outcome", 0);
    return fd;
}

pid_t startInterpretedChild(const uint8_t* data, size_t size) {
    const int result = outcomeFile();
    if (::ftruncate(result, 0) != 0) std::abort();
    const pid_t child = ::fork();
    if (child < 0) std::abort();
    if (child == 0) {
        const int output = ::memfd_create("ferry-child-output", 0);
        const Outcome o = runOnce(data, size, false, output);
        const int64_t lengths[3] = {static_cast<int64_t>(o.output.size()), static_cast<int64_t>(o.error.size()), o.position};
        bool ok = ::pwrite(result, lengths, sizeof lengths, 0) == sizeof lengths;
        ok = ok && ::pwrite(result, o.output.data(), o.output.size(), sizeof lengths) == static_cast<ssize_t>(o.output.size());
        ok = ok && ::pwrite(result, o.error.data(), o.error.size(), static_cast<off_t>(sizeof lengths + o.output.size())) ==
                       static_cast<ssize_t>(o.error.size());
        ::_exit(ok ? 0 : 1);
    }
    return child;
}

Outcome collectInterpreted(pid_t child) {
    const int result = outcomeFile();
    int status = 0;
    pid_t waited;
    do {  // the fuzzer's timer signal interrupts the wait
        waited = ::waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the interpreted run did not finish (status %d)\n", status);
        std::abort();
    }
    int64_t lengths[3];
    if (::pread(result, lengths, sizeof lengths, 0) != sizeof lengths) std::abort();
    Outcome o;
    o.output.resize(static_cast<size_t>(lengths[0]));
    o.error.resize(static_cast<size_t>(lengths[1]));
    o.position = lengths[2];
    if (::pread(result, o.output.data(), o.output.size(), sizeof lengths) != static_cast<ssize_t>(o.output.size())) std::abort();
    if (::pread(result, o.error.data(), o.error.size(), static_cast<off_t>(sizeof lengths + o.output.size())) !=
        static_cast<ssize_t>(o.error.size()))
        std::abort();
    return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ferry::setMaxBlockBytes(uint64_t{16} << 20);
    captureFile();
    outcomeFile();
    // Both runs start from the same memory: nothing is allocated between the fork and the
    // compiled run.
    const pid_t child = startInterpretedChild(data, size);
    const Outcome compiled = runOnce(data, size, true, captureFile());
    const Outcome interpreted = collectInterpreted(child);
    if (interpreted.output != compiled.output || interpreted.error != compiled.error ||
        interpreted.position != compiled.position) {
        std::fprintf(stderr, "the two ways differ\n  interpreted: %s at %lld, %zu bytes of output: %s\n  compiled:    %s at %lld, %zu bytes of output: %s\n",
                     interpreted.error.c_str(), static_cast<long long>(interpreted.position), interpreted.output.size(),
                     interpreted.output.substr(0, 200).c_str(), compiled.error.c_str(),
                     static_cast<long long>(compiled.position), compiled.output.size(), compiled.output.substr(0, 200).c_str());
        if (FILE* f = std::fopen("compare-difference.bin", "wb")) {  // the input, to run again
            std::fwrite(data, 1, size, f);
            std::fclose(f);
        }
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
