// kernel32 stand-ins: time, the process, the machine and user names, folders, the
// environment and the last error. Buffer rules as Windows documents them: a function that
// fills a buffer returns the length copied (without the terminating zero), or, when the
// buffer is too small, the size needed (with it).
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <thread>

#include "expr/stand_ins/stand_in_functions.h"
#include "expr/stand_ins/stand_in_paths.h"
#include "host/runtime.h"
#include "platform/path_mapper.h"
#include "services/notify_icon_records.h"

namespace ferry::standin {
namespace {

// The text of a folder or variable into a buffer of `size` bytes: the length copied, or the
// size needed when it does not fit.
uint32_t copyOrNeed(StandInCall& call, size_t buffer, const std::string& text, uint32_t size) {
    if (!call.putText(buffer, text, size)) return static_cast<uint32_t>(text.size() + 1);
    return static_cast<uint32_t>(text.size());
}

}  // namespace

uint32_t getTickCount(StandInCall&) {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// Sleep(ms); INFINITE (0xFFFFFFFF) waits for ever, as on Windows.
uint32_t sleepMilliseconds(StandInCall& call) {
    const uint32_t ms = call.u32(0);
    if (call.rt.sandboxed) return 0;
    call.rt.out.flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return 0;
}

uint32_t beep(StandInCall& call) {
    if (!call.rt.sandboxed) call.rt.console.sound(call.i32(0), call.i32(1));
    return 1;
}

uint32_t getCurrentProcessId(StandInCall&) { return static_cast<uint32_t>(getpid()); }

// GetComputerNameA(buffer, &size): on success the size becomes the length copied; when the
// buffer is too small it becomes the size needed and the call fails.
uint32_t getComputerName(StandInCall& call) {
    char host[HOST_NAME_MAX + 1] = {};
    gethostname(host, sizeof host - 1);
    std::string name(host);
    name = name.substr(0, name.find('.'));
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (call.address(1) == 0) {
        standInLastError() = 998;  // ERROR_NOACCESS
        return 0;
    }
    const uint32_t size = call.readU32(1);
    if (!call.putText(0, name, size)) {
        call.writeU32(1, static_cast<uint32_t>(name.size() + 1));
        standInLastError() = kErrorBufferOverflow;
        return 0;
    }
    call.writeU32(1, static_cast<uint32_t>(name.size()));
    return 1;
}

uint32_t getWindowsDirectory(StandInCall& call) { return copyOrNeed(call, 0, windowsFolder(), call.u32(1)); }
uint32_t getSystemDirectory(StandInCall& call) { return copyOrNeed(call, 0, systemFolder(), call.u32(1)); }

// GetTempPathA(size, buffer): the temporary folder with its trailing separator.
uint32_t getTempPath(StandInCall& call) {
    const char* t = std::getenv("TMPDIR");
    std::string path = t && *t ? t : "/tmp";
    if (path.back() != '/') path += '/';
    return copyOrNeed(call, 1, path, call.u32(0));
}

uint32_t getCurrentDirectory(StandInCall& call) {
    const std::string here = currentDirectory();
    if (here.empty()) {
        standInLastError() = windowsError(errno);
        return 0;
    }
    return copyOrNeed(call, 1, here, call.u32(0));
}

// SetCurrentDirectoryA(path): through the path rules, which also keep the current drive.
uint32_t setCurrentDirectory(StandInCall& call) {
    const WinError e = changeDirectory(call.text(0));
    if (e != WinError::Success) {
        standInLastError() = static_cast<uint32_t>(e);
        return 0;
    }
    return 1;
}

// GetModuleFileNameA(module, buffer, size): the program's path for module 0; a buffer too
// small gets the path cut to size - 1 bytes and the call returns size.
uint32_t getModuleFileName(StandInCall& call) {
    if (call.u32(0) != 0 && call.i32(0) != moduleInstanceHandle()) {
        standInLastError() = 126;  // ERROR_MOD_NOT_FOUND
        return 0;
    }
    const std::string path = call.rt.commandLine.empty() ? std::string() : call.rt.commandLine[0];
    const uint32_t size = call.u32(2);
    if (size == 0) return 0;
    if (path.size() + 1 > size) {
        std::string cut = path.substr(0, size - 1);
        call.putText(1, cut, size);
        standInLastError() = kErrorInsufficientBuffer;
        return size;
    }
    call.putText(1, path, size);
    return static_cast<uint32_t>(path.size());
}

uint32_t getEnvironmentVariable(StandInCall& call) {
    const char* v = std::getenv(call.text(0).c_str());
    if (!v) {
        standInLastError() = kErrorEnvVarNotFound;
        return 0;
    }
    return copyOrNeed(call, 1, v, call.u32(2));
}

// SetEnvironmentVariableA(name, value): a null value removes the variable.
uint32_t setEnvironmentVariable(StandInCall& call) {
    const std::string name = call.text(0);
    const int r = call.address(1) == 0 ? unsetenv(name.c_str()) : setenv(name.c_str(), call.text(1).c_str(), 1);
    if (r != 0) {
        standInLastError() = 87;  // ERROR_INVALID_PARAMETER
        return 0;
    }
    return 1;
}

uint32_t getLastError(StandInCall&) { return standInLastError(); }

uint32_t setLastError(StandInCall& call) {
    standInLastError() = call.u32(0);
    return 0;
}

}  // namespace ferry::standin
