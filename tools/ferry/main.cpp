// ferry: the user's tool. Runs program files, packs them into Linux executables, and turns
// programs into listings and back.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/program.h"
#include "host/runtime_error.h"
#include "listing/listing.h"
#include "stand_ins_command.h"

#ifndef FERRY_VERSION
#define FERRY_VERSION "0"
#endif

namespace {

const char* kUsage =
    "usage: ferry <command> [arguments]\n"
    "\n"
    "commands:\n"
    "  run FILE [ARGS...]     run the program in FILE (a packed executable, a bare program\n"
    "                         file or a Windows executable of the old compiler)\n"
    "  pack FILE -o OUT       write OUT, a Linux executable: the Ferry runtime and FILE's program\n"
    "  asm LISTING -o FILE    assemble a listing into a bare program file\n"
    "  dis FILE               print the listing of any program file\n"
    "  stand-ins              list the Windows library functions Ferry stands in for\n"
    "  help                   show this text\n"
    "  --version              show Ferry's version\n";

int usage(const std::string& problem) {
    std::cerr << "ferry: " << problem << "\n\n" << kUsage;
    return 2;
}

int fail(const std::string& problem) {
    std::cerr << "ferry: " << problem << "\n";
    return 1;
}

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool writeFile(const std::string& path, const std::string& bytes, mode_t mode) {
    const std::string tmp = path + ".tmp";
    {
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        if (!o) return false;
        o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!o) return false;
    }
    if (::chmod(tmp.c_str(), mode) != 0 || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

std::string trailer(size_t n) {
    std::string t(4, '\0');
    const uint32_t v = static_cast<uint32_t>(n);
    std::memcpy(t.data(), &v, 4);
    return t;
}

// The runtime that packed executables start with: FERRY_RUNTIME if set, else the
// ferry-runtime beside this tool.
std::string runtimePath() {
    if (const char* env = std::getenv("FERRY_RUNTIME")) return env;
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string(".");
    dir = dir.substr(0, dir.find_last_of('/'));
    return dir + "/ferry-runtime";
}

// Parses "FILE -o OUT".
bool inputAndOutput(const std::vector<std::string>& args, std::string& in, std::string& out) {
    if (args.size() == 3 && args[1] == "-o") {
        in = args[0];
        out = args[2];
        return true;
    }
    if (args.size() == 3 && args[0] == "-o") {
        out = args[1];
        in = args[2];
        return true;
    }
    return false;
}

std::vector<uint8_t> imageOf(const std::string& path) {
    auto image = ferry::readProgramImage(path);
    if (!image) return {};
    return *image;
}

int cmdPack(const std::vector<std::string>& args) {
    std::string in, out;
    if (!inputAndOutput(args, in, out)) return usage("pack needs FILE -o OUT");
    try {
        const std::vector<uint8_t> image = imageOf(in);
        std::string runtime;
        const std::string rtPath = runtimePath();
        if (!readFile(rtPath, runtime) || runtime.size() < 4) return fail("cannot read the runtime " + rtPath);
        runtime.resize(runtime.size() - 4);  // the runtime's own empty trailer
        std::string bytes = runtime;
        bytes.append(image.begin(), image.end());
        bytes += trailer(image.size());
        if (!writeFile(out, bytes, 0755)) return fail("cannot write " + out);
        return 0;
    } catch (const ferry::RuntimeError& e) {
        return fail(in + ": " + e.what());
    }
}

int cmdAsm(const std::vector<std::string>& args) {
    std::string in, out, text;
    if (!inputAndOutput(args, in, out)) return usage("asm needs LISTING -o FILE");
    if (!readFile(in, text)) return fail("cannot read " + in);
    try {
        const std::vector<uint8_t> image = ferry::listing::assemble(text);
        std::string bytes(image.begin(), image.end());
        bytes += trailer(image.size());
        if (!writeFile(out, bytes, 0644)) return fail("cannot write " + out);
        return 0;
    } catch (const ferry::listing::AssemblyError& e) {
        return fail(in + ": " + e.what());
    }
}

int cmdDis(const std::vector<std::string>& args) {
    if (args.size() != 1) return usage("dis needs one FILE");
    try {
        std::cout << ferry::listing::disassemble(imageOf(args[0]));
        return 0;
    } catch (const ferry::RuntimeError& e) {
        return fail(args[0] + ": " + e.what());
    }
}

int cmdRun(const std::vector<std::string>& args) {
    if (args.empty()) return usage("run needs a FILE");
    return ferry::runProgram(args[0], args);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage("no command given");
    const std::string cmd = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (cmd == "run") return cmdRun(args);
    if (cmd == "pack") return cmdPack(args);
    if (cmd == "asm") return cmdAsm(args);
    if (cmd == "dis") return cmdDis(args);
    if (cmd == "stand-ins") return cmdStandIns(args);
    if (cmd == "help" || cmd == "--help" || cmd == "-h") {
        std::cout << kUsage;
        return 0;
    }
    if (cmd == "--version") {
        std::cout << "ferry " << FERRY_VERSION << "\n";
        return 0;
    }
    return usage("unknown command '" + cmd + "'");
}
