#include "expr/stand_ins/stand_in_paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace ferry::standin {

HostPath hostPath(const std::string& programPath) {
    HostPath h;
    h.path = programPath;
    for (char& c : h.path)
        if (c == '\\') c = '/';
    if (h.path.empty()) h.error = kErrorPathNotFound;
    return h;
}

uint32_t windowsError(int e) {
    switch (e) {
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EEXIST: return kErrorAlreadyExists;
    case EACCES: case EPERM: case EROFS: return kErrorAccessDenied;
    default: return 31;  // ERROR_GEN_FAILURE
    }
}

namespace {
std::string driveC() {
    if (const char* d = std::getenv("FERRY_DRIVE_C"); d && *d) return d;
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string base = data && *data ? data : std::string(std::getenv("HOME") ? std::getenv("HOME") : "") + "/.local/share";
    return base + "/ferry/drives/c";
}

std::string madeFolder(const std::string& path) {
    std::string partial;
    for (size_t i = 0; i <= path.size(); ++i)
        if (i == path.size() || (path[i] == '/' && i > 0)) mkdir(path.substr(0, i).c_str(), 0777);
    return path;
}
}  // namespace

std::string windowsFolder() { return madeFolder(driveC() + "/Windows"); }
std::string systemFolder() { return madeFolder(driveC() + "/Windows/System32"); }

}  // namespace ferry::standin
