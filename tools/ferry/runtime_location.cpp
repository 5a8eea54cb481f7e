/*
 * Builds the ordered list of places ferry-runtime may be, starting from the directory of the
 * running binary, and returns the first that is a regular file. If none is, it raises an error
 * that lists every place tried.
 */
#include "ferry/runtime_location.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "ferry/tool_error.h"

#ifndef FERRY_RUNTIME_DIR
// Empty means no configured directory, and that candidate is then left out.
#define FERRY_RUNTIME_DIR ""
#endif
#ifndef FERRY_RUNTIME_FROM_BIN
#define FERRY_RUNTIME_FROM_BIN "../lib/ferry"
#endif

namespace ferry::tool {
namespace {

std::string ownDirectory() {
    char self[4096];
    // One byte is kept spare in the buffer. If the link cannot be read, the current directory
    // stands in for the binary's directory.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return ".";
    const std::string path(self, static_cast<size_t>(n));
    return path.substr(0, path.find_last_of('/'));
}

}  // namespace

std::vector<std::string> runtimeCandidates() {
    const std::string dir = ownDirectory();
    std::vector<std::string> places = {dir + "/ferry-runtime", dir + "/" FERRY_RUNTIME_FROM_BIN "/ferry-runtime"};
    if (*FERRY_RUNTIME_DIR) places.push_back(std::string(FERRY_RUNTIME_DIR) + "/ferry-runtime");
    // Looked at last, so it is used only when no earlier place has a runtime; an empty value is
    // ignored.
    if (const char* env = std::getenv("FERRY_RUNTIME"); env && *env) places.emplace_back(env);
    return places;
}

std::string findRuntime() {
    std::string tried;
    for (const std::string& place : runtimeCandidates()) {
        struct stat st {};
        // stat follows symlinks, so a link to the runtime counts.
        if (::stat(place.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return place;
        tried += (tried.empty() ? "" : ", ") + place;
    }
    throw ToolError{"cannot find ferry-runtime (looked at " + tried + "); set FERRY_RUNTIME to its path"};
}

}  // namespace ferry::tool
