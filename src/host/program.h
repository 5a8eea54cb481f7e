// Program files and the life of a program: reading the image from the end of a file,
// cutting it into its sections, running the main code and shutting down.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ferry {

struct Runtime;

// Reads the program image at the end of a program file: the last 4 bytes hold its length
// N, the N bytes before them the image. Returns nothing when N is 0 (no program attached);
// a length that does not fit the file, or a file that cannot be read, raises a RuntimeError.
std::optional<std::vector<uint8_t>> readProgramImage(const std::string& path);

// Loads the image into the code stream and scans its sections: skip sections, resource
// sections (into the resource table), the data section. Returns whether a main code long
// enough to run follows.
bool loadImage(Runtime& rt, std::vector<uint8_t> image);

// Runs the main code of a loaded image from its first statement, then shuts down.
void runMainCode(Runtime& rt);

// The whole life of a program, as the runtime binary and `ferry run` start it: start-up,
// the main code, shutdown. Returns the process exit status: 0 for every orderly end, 1
// after a run-time error, which is reported on standard error, and 1 when writing standard
// output failed.
int runProgram(const std::string& path, std::vector<std::string> commandLine);

// The end of the program's output: gives the terminal back and writes what is collected.
// When a write of standard output failed (a full disk, a closed pipe with SIGPIPE ignored)
// it is reported once, with the system's reason, and the exit status becomes 1; otherwise
// `status` is returned.
int finishOutput(Runtime& rt, int status);

// Writes the one-line report of a run-time error that reached the top of the program.
void reportRuntimeError(const std::string& programName, const std::string& message, int64_t position);

}  // namespace ferry
