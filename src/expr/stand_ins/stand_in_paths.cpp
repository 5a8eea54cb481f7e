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

// A folder on drive C, made when missing so that programs can keep files there.
std::string folderOnDriveC(const char* programPath) {
    const MappedPath m = mapPath(programPath);
    std::string partial;
    const std::string root = driveFolder('C');
    for (size_t i = root.size() + 1; i <= m.path.size(); ++i)
        if (i == m.path.size() || m.path[i] == '/') mkdir(m.path.substr(0, i).c_str(), 0777);
    return m.path;
}

}  // namespace

std::string windowsFolder() { return folderOnDriveC("C:\\Windows"); }
std::string systemFolder() { return folderOnDriveC("C:\\Windows\\System32"); }

}  // namespace ferry::standin
