// The paths the stand-ins take, through the path rules every program path follows, and the
// Windows error codes they report through GetLastError.
#pragma once

#include <cstdint>
#include <string>

namespace ferry::standin {

enum : uint32_t {
    kErrorFileNotFound = 2,
    kErrorPathNotFound = 3,
    kErrorAccessDenied = 5,
    kErrorFileExists = 80,
    kErrorInsufficientBuffer = 122,
    kErrorBufferOverflow = 111,
    kErrorAlreadyExists = 183,
    kErrorEnvVarNotFound = 203,
};

// A program's path as a Linux path; `error` is the Windows error the name itself causes
// (0 when it can be used).
struct HostPath {
    std::string path;
    uint32_t error = 0;
};
HostPath hostPath(const std::string& programPath);

// The Windows error for a failed Linux call's errno value.
uint32_t windowsError(int errnoValue);

// The Linux folders that stand for C:\Windows and C:\Windows\System32, created on first use.
std::string windowsFolder();
std::string systemFolder();

}  // namespace ferry::standin
