/*
 * Writes an output file. The path is first resolved through its symlinks to the file that will
 * receive the bytes. Existing non-regular files and anything reached through /proc are opened and
 * overwritten in place. Everything else goes through a temporary file in the target's directory
 * that is renamed over the target.
 */
#include "ferry/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "ferry/standard_output.h"
#include "ferry/tool_error.h"

namespace ferry::tool {
namespace {

// "a/b" gives "a", "/b" gives "/", and "b" gives ".".
std::string directoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

// Where the bytes of `path` end up: the path itself, or the file at the end of its chain of
// symlinks (a dangling link names the file to create). `direct` is set when the chain
// passes through /proc (as /dev/stdout does): such links name open descriptors, which are
// written directly.
std::string followLinks(const std::string& path, bool& direct) {
    std::string target = path;
    for (int hop = 0;; ++hop) {
        // Once a path lies under /proc, links are no longer followed.
        if (target.rfind("/proc/", 0) == 0) direct = true;
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0) {
            // A missing path ends the chain: that name is the file to create.
            if (errno == ENOENT) return target;
            raiseSystemError("cannot write " + path, errno);
        }
        if (!S_ISLNK(st.st_mode) || direct) return target;
        // After 40 hops, gives up with ELOOP.
        if (hop == 40) raiseSystemError("cannot write " + path, ELOOP);
        std::string link(4096, '\0');
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0) raiseSystemError("cannot write " + path, errno);
        link.resize(static_cast<size_t>(n));
        // A relative link is resolved against the directory of the link that holds it.
        target = link[0] == '/' ? link : directoryOf(target) + "/" + link;
    }
}

void writeDirectly(const std::string& path, const std::string& bytes) {
    // Without O_CREAT this only writes into something that already exists; O_TRUNC empties it
    // first.
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) raiseSystemError("cannot write " + path, errno);
    const bool ok = writeAll(fd, bytes);
    // errno is saved before close can overwrite it.
    const int e = errno;
    // A close error is reported only when the write succeeded, so the write's own error takes
    // precedence.
    if (::close(fd) != 0 && ok) raiseSystemError("cannot write " + path, errno);
    if (!ok) raiseSystemError("cannot write " + path, e);
}

void replaceThroughTemporary(const std::string& path, const std::string& target, const std::string& bytes,
                             bool executable) {
    // The temporary sits beside the target so that rename stays within one filesystem: "out/prog"
    // uses "out/.prog.XXXXXX".
    std::string temporary = directoryOf(target) + "/." + baseNameOf(target) + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) raiseSystemError("cannot write " + path, errno);
    // The umask can only be read by setting it, so it is restored at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // mkstemp creates the file with mode 0600. Under umask 022 this gives 0755 for an executable
    // and 0644 otherwise.
    const mode_t mode = (executable ? 0777 : 0666) & ~mask;
    bool ok = writeAll(fd, bytes) && ::fchmod(fd, mode) == 0;
    int e = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    // Renaming over the resolved target replaces the file a symlink points to, and the link itself
    // stays.
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        raiseSystemError("cannot write " + path, e);
    }
}

}  // namespace

void writeOutputFile(const std::string& path, const std::string& bytes, bool executable) {
    if (path == "-") {
        writeStandardOutput(bytes);
        return;
    }
    bool direct = false;
    const std::string target = followLinks(path, direct);
    struct stat st {};
    // stat follows links. A missing target is created through the temporary, and an existing
    // non-regular one is written in place.
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) throw ToolError{path + " is a directory"};
        if (!S_ISREG(st.st_mode)) direct = true;
    }
    if (direct)
        writeDirectly(path, bytes);
    else
        replaceThroughTemporary(path, target, bytes, executable);
}

}  // namespace ferry::tool
