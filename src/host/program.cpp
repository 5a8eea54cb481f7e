/*
 * Reads a program image appended to the end of a file, scans its sections into the runtime's
 * layout, runs the main code and shuts down, turning a run-time error or an allocation failure
 * into a one-line report and an exit status. runProgram fixes the order: readProgramImage, then
 * loadImage, which must set layout.mainStart before runMainCode, then finishPrinting and
 * finishOutput. Errors raised anywhere in that chain unwind to runProgram's handlers, which still
 * deliver printer and console output before the report.
 */
#include "host/program.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "host/format_message.h"
#include "host/messages.h"
#include "host/runtime.h"
#include "host/runtime_error.h"
#include "interp/printer_output.h"
#include "interp/compiled/code_cache.h"
#include "interp/run.h"
#include "platform/process_memory.h"

namespace ferry {
namespace {

// Closes the descriptor when the scope ends, so every raise in readProgramImage leaves no file
// open; a failed open's negative fd is skipped.
struct FileCloser {
    int fd;
    ~FileCloser() {
        if (fd >= 0) ::close(fd);
    }
};

// pread may return fewer bytes than asked, so this loops until all n are read; an error or end of
// file first (r <= 0) gives false.
bool readAt(int fd, void* buf, size_t n, off_t offset) {
    char* p = static_cast<char*>(buf);
    while (n > 0) {
        ssize_t r = ::pread(fd, p, n, offset);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
        offset += r;
    }
    return true;
}

// "/usr/bin/app" gives "app"; a path with no slash comes back whole.
std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

[[noreturn]] void raiseTruncated() { raise("Program image is truncated or malformed"); }

}  // namespace

std::optional<std::vector<uint8_t>> readProgramImage(const std::string& path) {
    FileCloser file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) raise(formatMessageText("Cannot open program file %s", path) + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(file.fd, &st) != 0 || st.st_size < 4) raise(formatMessageText("Not a program file: %s", path));
    uint8_t trailer[4];
    if (!readAt(file.fd, trailer, 4, st.st_size - 4)) raise(msg::kStreamRead);
    // A little-endian 32-bit length; the top byte is shifted as unsigned, so a byte of 0x80 or
    // more makes n negative, which is rejected below.
    const int32_t n = static_cast<int32_t>(trailer[0] | trailer[1] << 8 | trailer[2] << 16 |
                                           static_cast<uint32_t>(trailer[3]) << 24);
    if (n == 0) return std::nullopt;
    // A 100-byte file allows n up to 96, and the image then starts at offset 100 - 4 - n.
    if (n < 0 || static_cast<int64_t>(n) > st.st_size - 4) raise(formatMessage(msg::kImageTooLong, n));
    std::vector<uint8_t> image(static_cast<size_t>(n));
    if (!readAt(file.fd, image.data(), image.size(), st.st_size - 4 - n)) raise(msg::kStreamRead);
    return image;
}

bool loadImage(Runtime& rt, std::vector<uint8_t> image) {
    CodeStream& c = rt.code;
    c.load(std::move(image));
    // Every section must lie inside the image; a length that runs past its end is a
    // truncated image, and one too small to count itself is malformed.
    auto skipSection = [&](int64_t bytes) {
        // A negative length, such as a skip section claiming fewer than its own 4 bytes, counts as
        // truncated.
        if (bytes < 0 || c.pos + bytes > c.size()) raiseTruncated();
        c.skip(static_cast<uint32_t>(bytes));
    };
    auto readLength = [&]() {
        if (c.size() - c.pos < 4) raiseTruncated();
        return static_cast<int64_t>(c.i32());
    };
    auto readTag = [&]() {
        if (c.atEnd()) raiseTruncated();
        return c.u8();
    };

    uint8_t tag = readTag();
    // A skip section of length 12 holds 8 bytes after its length field.
    while (tag == 10) {  // skip sections: L counts its own 4 bytes
        skipSection(readLength() - 4);
        tag = readTag();
    }
    rt.layout.resources.clear();
    while (tag == 18) {  // resource sections: L does not count itself
        if (rt.layout.resources.size() == kMaxResources) raise(msg::kTooManyResources);
        // The length field's position, which fetchResource seeks back to.
        rt.layout.resources.push_back(c.pos);
        skipSection(readLength());
        tag = readTag();
    }
    const int64_t dataLength = readLength();  // the data section, whatever its tag
    rt.layout.dataBase = rt.layout.dataPointer = c.pos;
    skipSection(dataLength - 4);
    rt.layout.mainStart = c.pos;
    // An image of 50 bytes with mainStart 45 gives false: runProgram skips the main code but still
    // shuts down.
    return static_cast<int64_t>(c.pos) < static_cast<int64_t>(c.size()) - 4;
}

void runMainCode(Runtime& rt) {
    // The table is sized by the image length, made afresh for each run.
    if (rt.compile) rt.codeCache = std::make_unique<compiled::CodeCache>(rt.code.size());
    rt.code.pos = rt.layout.mainStart;
    run(rt);
}

void reportRuntimeError(const std::string& programName, const std::string& message, int64_t position) {
    std::string line = programName + ": " + message;
    if (position >= 0) {
        char where[64];
        std::snprintf(where, sizeof where, " (at code position %lld, 0x%llX)", static_cast<long long>(position),
                      static_cast<long long>(position));
        line += where;
    }
    line += '\n';
    [[maybe_unused]] ssize_t w = ::write(2, line.data(), line.size());
}

int finishOutput(Runtime& rt, int status) {
    rt.console.finish();
    const int error = rt.out.writeError();
    if (error == 0) return status;
    // A failed write turns even status 0 into 1.
    reportRuntimeError(rt.programName, std::string(msg::kCannotWriteOutput) + std::strerror(error), -1);
    return 1;
}

int runProgram(const std::string& path, std::vector<std::string> commandLine) {
    const std::string name = baseName(commandLine.empty() ? path : commandLine[0]);
    Runtime rt;
    // Set before any statement runs; the nesting guard compares frame addresses against it.
    rt.stackLimit = prepareInterpreterStack();
    rt.commandLine = std::move(commandLine);
    rt.programName = name;
    // The developers' switch that runs every statement on the interpreter alone.
    const char* noCompile = std::getenv("FERRY_NO_COMPILE");
    // Only the exact value "1" disables compilation.
    rt.compile = !(noCompile != nullptr && std::strcmp(noCompile, "1") == 0);
    int status = 0;
    try {
        auto image = readProgramImage(path);
        // This returns before finishOutput; nothing was run or printed yet.
        if (!image) return 0;  // no program attached: end at once, silently
        if (loadImage(rt, std::move(*image))) runMainCode(rt);
        finishPrinting(rt);  // the shutdown: an open printer job is printed
    } catch (const RuntimeError& e) {
        // What the program printed before the error still reaches the printer.
        try {
            // A second error while printing is swallowed so the first one is the one reported.
            finishPrinting(rt);
        } catch (const RuntimeError&) {
        }
        // Finishing the console first puts the program's output before the report on the terminal.
        rt.console.finish();  // the output so far, then the report
        reportRuntimeError(name, e.what(), e.position);
        status = 1;
    } catch (const std::bad_alloc&) {
        rt.console.finish();
        reportRuntimeError(name, msg::kOutOfMemory, -1);
        status = 1;
    }
    return finishOutput(rt, status);
}

}  // namespace ferry
