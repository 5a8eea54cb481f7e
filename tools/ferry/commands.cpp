/*
 * Implements run, pack, asm and dis. Each parses its options, returns after printing help when
 * asked, checks its operands and picks an output name. It then reads input through ProgramFile or
 * readWholeFile and writes through writeOutputFile or writeStandardOutput. Program files and
 * packed executables both end in the image followed by a 4-byte image length.
 */
#include "ferry/commands.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "ferry/command_help.h"
#include "ferry/command_line.h"
#include "ferry/input_files.h"
#include "ferry/output_file.h"
#include "ferry/runtime_location.h"
#include "ferry/standard_output.h"
#include "ferry/tool_error.h"
#include "host/program.h"
#include "listing/listing.h"

namespace ferry::tool {
namespace {

// Shared by pack and asm.
const OptionRule kOutputOption{"-o", "--output", true};

// Prints the command's help and says so, when -h or --help was given.
bool helpRequested(const ParsedOptions& options, const char* command) {
    if (!options.help) return false;
    // The command name must have a help entry, since the lookup result is dereferenced directly.
    writeStandardOutput(commandText(*findCommandHelp(command)));
    return true;
}

// Gives the 4-byte length that ends every written image. On a little-endian host 300 becomes 2C 01
// 00 00, the order ProgramFile reads back.
std::string lengthTrailer(size_t n) {
    std::string t(4, '\0');
    const uint32_t v = static_cast<uint32_t>(n);
    std::memcpy(t.data(), &v, 4);
    return t;
}

bool endsWith(const std::string& s, const std::string& suffix) {
    // The name must be strictly longer than the suffix, so a file named just ".fry" does not match
    // and never yields an empty output name.
    return s.size() > suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// One operand, checked: exactly one was given.
const std::string& singleOperand(const ParsedOptions& options, const char* command, const char* what) {
    if (options.operands.empty()) raiseUsage(command, std::string("no ") + what + " given");
    if (options.operands.size() > 1) raiseUsage(command, "unexpected argument '" + options.operands[1] + "'");
    return options.operands[0];
}

// A bare program file must not go to a terminal unless the user asked for it with -o -.
void refuseTerminal(const char* command) {
    // Tests descriptor 1 itself, so a redirect or a pipe passes.
    if (::isatty(1)) raiseUsage(command, "standard output is a terminal; name the output file with -o");
}

}  // namespace

int runCommand(const Arguments& args) {
    const ParsedOptions options =
        parseOptions("run", args, {{nullptr, "--headless", false}, {nullptr, "--script", true}}, true);
    if (helpRequested(options, "run")) return 0;
    // The options become the settings that packed executables read from the environment.
    if (options.has("--headless")) ::setenv("FERRY_HEADLESS", "1", 1);
    // Overwrites any value already in the environment.
    if (options.has("--script")) ::setenv("FERRY_SCRIPT", options.values.at("--script").c_str(), 1);
    if (options.operands.empty()) raiseUsage("run", "no FILE given");
    const std::string& file = options.operands[0];
    const ProgramFile program(file);  // checked here, so a bad file gets the tool's words
    // FILE itself is the first element of the program's command line.
    std::vector<std::string> commandLine(options.operands.begin(), options.operands.end());
    // The runtime reopens the descriptor ProgramFile checked, not the name, so it reads the same
    // bytes, standard input included.
    return runProgram(program.reopenPath(), std::move(commandLine));
}

int packCommand(const Arguments& args) {
    const ParsedOptions options = parseOptions("pack", args, {kOutputOption});
    if (helpRequested(options, "pack")) return 0;
    const std::string& file = singleOperand(options, "pack", "FILE");
    std::string out;
    if (options.has("--output")) {
        out = options.values.at("--output");
    } else if (file == "-") {
        refuseTerminal("pack");
        out = "-";
    } else if (endsWith(file, ".fry")) {
        out = file.substr(0, file.size() - 4);
    } else {
        raiseUsage("pack", "cannot name the executable after '" + file + "' (it has no .fry extension); give -o OUT");
    }
    const ProgramFile program(file);
    const std::string runtimePath = findRuntime();
    // The runtime as built ends in the empty trailer of no program; the image takes its place.
    std::string runtimeBytes = readWholeFile(runtimePath);
    // The runtime must end in four zero bytes. They are cut off and replaced by image and length,
    // so a 1000-byte runtime and a 300-byte image give 996 + 300 + 4 bytes.
    if (runtimeBytes.size() < 4 || runtimeBytes.compare(runtimeBytes.size() - 4, 4, std::string(4, '\0')) != 0)
        throw ToolError{runtimePath + " is not a Ferry runtime (it does not end in an empty program image)"};
    runtimeBytes.resize(runtimeBytes.size() - 4);
    const std::vector<uint8_t>& image = program.image();
    std::string bytes = std::move(runtimeBytes);
    bytes.append(image.begin(), image.end());
    bytes += lengthTrailer(image.size());
    // Written with execute permission, as the umask allows.
    writeOutputFile(out, bytes, true);
    return 0;
}

int asmCommand(const Arguments& args) {
    const ParsedOptions options = parseOptions("asm", args, {kOutputOption});
    if (helpRequested(options, "asm")) return 0;
    const std::string& listingPath = singleOperand(options, "asm", "LISTING");
    std::string out;
    if (options.has("--output")) {
        out = options.values.at("--output");
    } else if (listingPath == "-") {
        refuseTerminal("asm");
        out = "-";
    } else {
        // "a.lst" becomes "a.fry" and "notes" becomes "notes.fry".
        out = (endsWith(listingPath, ".lst") ? listingPath.substr(0, listingPath.size() - 4) : listingPath) + ".fry";
    }
    const std::string text = readWholeFile(listingPath);
    std::vector<uint8_t> image;
    try {
        image = listing::assemble(text);
    } catch (const listing::AssemblyError& e) {
        // The compiler's form, which editors can jump to.
        const std::string name = listingPath == "-" ? "<stdin>" : listingPath;
        // Written straight to descriptor 2 rather than raised as a ToolError, so the line has no
        // "ferry: error:" prefix; the exit status is still 1.
        const std::string line = name + ":" + std::to_string(e.line) + ":" + std::to_string(e.column) +
                                 ": error: " + e.message + "\n";
        [[maybe_unused]] const ssize_t w = ::write(2, line.data(), line.size());
        return kExitFailure;
    }
    std::string bytes(image.begin(), image.end());
    bytes += lengthTrailer(image.size());
    // A .fry file holds only the image and its length, with no runtime in front.
    writeOutputFile(out, bytes, false);
    return 0;
}

int disCommand(const Arguments& args) {
    const ParsedOptions options =
        parseOptions("dis", args, {{nullptr, "--no-positions", false}, {nullptr, "--at", true}});
    if (helpRequested(options, "dis")) return 0;
    const std::string& file = singleOperand(options, "dis", "FILE");
    size_t at = 0;
    if (options.has("--at")) {
        const std::string& text = options.values.at("--at");
        char* end = nullptr;
        errno = 0;
        // Base 0 accepts decimal, 0x hex and leading-zero octal. The sign is refused separately
        // because strtoull accepts a minus and wraps the value.
        const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
        if (text.empty() || text[0] == '-' || *end != '\0' || errno != 0)
            raiseUsage("dis", "--at needs a code position (decimal or 0x hex), not '" + text + "'");
        at = static_cast<size_t>(v);
    }
    // --at is checked before the file is opened, so a bad number fails as a usage error before any
    // input is read.
    const ProgramFile program(file);
    if (options.has("--at")) {
        // Gives nothing when the position lies outside the image's code.
        const auto around = listing::statementsAround(program.image(), at, 5);
        if (!around)
            throw ToolError{"code position " + std::to_string(at) + " is not in the code of " +
                            (file == "-" ? std::string("standard input") : file)};
        writeStandardOutput(*around);
        return 0;
    }
    listing::DisassemblyOptions dis;
    // Positions are printed unless --no-positions was given.
    dis.positions = !options.has("--no-positions");
    writeStandardOutput(listing::disassemble(program.image(), dis));
    return 0;
}

}  // namespace ferry::tool
