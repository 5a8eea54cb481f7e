// ferry-runtime: the runtime a packed executable starts with. It runs the program image
// appended to its own file; every command-line argument belongs to the program.
#include <unistd.h>

#include <string>
#include <vector>

#include "host/program.h"

int main(int argc, char** argv) {
    // The kernel's path of the running executable, so the image is found however it was started.
    std::string self = "/proc/self/exe";
    std::vector<std::string> commandLine;
    char path[4096];
    const ssize_t n = ::readlink(self.c_str(), path, sizeof path - 1);
    commandLine.emplace_back(n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string(argv[0]));
    for (int i = 1; i < argc; ++i) commandLine.emplace_back(argv[i]);
    return ferry::runProgram(self, std::move(commandLine));
}
