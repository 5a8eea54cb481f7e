// ferry: the user's tool. Runs program files, packs them into Linux executables, and turns
// programs into listings and back. Every message of the tool is "ferry: error: WHAT: REASON";
// exit status 0 is success, 1 a program or input error, 2 a usage error.
#include <cstdio>
#include <string>
#include <vector>

#include "ferry/command_help.h"
#include "ferry/commands.h"
#include "ferry/standard_output.h"
#include "ferry/tool_error.h"
#include "stand_ins_command.h"

#ifndef FERRY_VERSION
#define FERRY_VERSION "0"
#endif

namespace {

using namespace ferry::tool;

int help(const Arguments& args) {
    if (args.empty()) {
        writeStandardOutput(overviewText());
        return 0;
    }
    if (args.size() > 1) raiseUsage("help", "one COMMAND at most");
    const CommandHelp* c = findCommandHelp(args[0]);
    if (!c) raiseUsage("help", "unknown command '" + args[0] + "'");
    writeStandardOutput(commandText(*c));
    return 0;
}

int dispatch(const std::string& command, const Arguments& args) {
    if (command == "run") return runCommand(args);
    if (command == "pack") return packCommand(args);
    if (command == "asm") return asmCommand(args);
    if (command == "dis") return disCommand(args);
    if (command == "stand-ins") return cmdStandIns(args);
    if (command == "help" || command == "--help" || command == "-h") return help(args);
    if (command == "version" || command == "--version" || command == "-V") {
        if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) return help({"version"});
        writeStandardOutput("ferry " FERRY_VERSION "\n");
        return 0;
    }
    raiseUsage("", "unknown command '" + command + "'");
}

void printError(const std::string& message) {
    const std::string line = "ferry: error: " + message + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

int main(int argc, char** argv) {
    int status = 0;
    try {
        if (argc < 2) raiseUsage("", "no command given");
        status = dispatch(argv[1], Arguments(argv + 2, argv + argc));
    } catch (const ToolError& e) {
        printError(e.message);
        status = e.status;
    }
    if (const std::string failure = finishStandardOutput(); !failure.empty()) {
        printError("standard output: " + failure);
        if (status == 0) status = kExitFailure;
    }
    return status;
}
