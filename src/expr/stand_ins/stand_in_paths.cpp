#include "expr/stand_ins/stand_in_paths.h"

#include <sys/stat.h>

#include "platform/path_mapper.h"

namespace ferry::standin {

HostPath hostPath(const std::string& programPath) {
    const MappedPath m = mapPath(programPath);
    return {m.path, static_cast<uint32_t>(m.error)};
}

uint32_t windowsError(int errnoValue) { return static_cast<uint32_t>(winErrorFromErrno(errnoValue)); }

namespace {

// A folder on drive C, made (with the folders above it) when missing, so that programs can
// keep files there.
std::string folderOnDriveC(const char* programPath) {
    const std::string path = mapPath(programPath).path;
    driveFolder('C');
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0777);
    return path;
}

}  // namespace

std::string windowsFolder() { return folderOnDriveC("C:\\Windows"); }
std::string systemFolder() { return folderOnDriveC("C:\\Windows\\System32"); }

}  // namespace ferry::standin
