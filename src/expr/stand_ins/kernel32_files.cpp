// kernel32 stand-ins for files and folders. Every path goes through the path rules; failures
// return 0 (or -1 for attributes) and leave the Windows error for GetLastError.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "expr/stand_ins/stand_in_functions.h"
#include "expr/stand_ins/stand_in_paths.h"

namespace ferry::standin {
namespace {

uint32_t fail(uint32_t error) {
    standInLastError() = error;
    return 0;
}

// A path argument, or the error its name causes.
bool pathArgument(StandInCall& call, size_t i, std::string& path) {
    const HostPath p = hostPath(call.text(i));
    if (p.error) {
        standInLastError() = p.error;
        return false;
    }
    path = p.path;
    return true;
}

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Copies a regular file's bytes and permission bits; the target is replaced unless
// `failIfExists`. A partial copy is removed.
uint32_t copyBytes(const std::string& from, const std::string& to, bool failIfExists) {
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return fail(windowsError(errno));
    struct stat st;
    if (fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(in);
        return fail(kErrorAccessDenied);
    }
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0),
                         st.st_mode & 07777);
    if (out < 0) {
        const int e = errno;
        close(in);
        return fail(e == EEXIST ? kErrorFileExists : windowsError(e));
    }
    char buf[1 << 16];
    bool ok = true;
    for (;;) {
        const ssize_t n = read(in, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    const int e = errno;
    close(in);
    if (close(out) != 0) ok = false;
    if (!ok) {
        unlink(to.c_str());
        return fail(windowsError(e));
    }
    return 1;
}

}  // namespace

// CopyFileA(existing, new, failIfExists)
uint32_t copyFile(StandInCall& call) {
    std::string from, to;
    if (!pathArgument(call, 0, from) || !pathArgument(call, 1, to)) return 0;
    return copyBytes(from, to, call.u32(2) != 0);
}

uint32_t deleteFile(StandInCall& call) {
    std::string path;
    if (!pathArgument(call, 0, path)) return 0;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return fail(kErrorAccessDenied);
    if (unlink(path.c_str()) != 0) return fail(windowsError(errno));
    return 1;
}

// MoveFileA(existing, new): an existing target is an error, as on Windows; across file
// systems the file is copied and the original deleted.
uint32_t moveFile(StandInCall& call) {
    std::string from, to;
    if (!pathArgument(call, 0, from) || !pathArgument(call, 1, to)) return 0;
    if (!exists(from)) return fail(kErrorFileNotFound);
    if (exists(to)) return fail(kErrorAlreadyExists);
    if (rename(from.c_str(), to.c_str()) == 0) return 1;
    if (errno != EXDEV) return fail(windowsError(errno));
    if (!copyBytes(from, to, true)) return 0;
    unlink(from.c_str());
    return 1;
}

uint32_t createDirectory(StandInCall& call) {
    std::string path;
    if (!pathArgument(call, 0, path)) return 0;
    if (mkdir(path.c_str(), 0777) != 0) return fail(errno == ENOENT ? kErrorPathNotFound : windowsError(errno));
    return 1;
}

uint32_t removeDirectory(StandInCall& call) {
    std::string path;
    if (!pathArgument(call, 0, path)) return 0;
    if (rmdir(path.c_str()) != 0) return fail(errno == ENOTEMPTY ? 145u : windowsError(errno));
    return 1;
}

// The attribute bits of a file or folder: read-only 1 (the user may not write it), hidden 2
// (a name with a leading dot), directory 16, archive 32 (files); -1 when it does not exist.
uint32_t getFileAttributes(StandInCall& call) {
    std::string path;
    if (!pathArgument(call, 0, path)) return 0xFFFFFFFF;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        standInLastError() = errno == ENOENT ? kErrorFileNotFound : windowsError(errno);
        return 0xFFFFFFFF;
    }
    uint32_t a = S_ISDIR(st.st_mode) ? 16 : 32;
    if (access(path.c_str(), W_OK) != 0) a |= 1;
    std::string name = path;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    const size_t slash = name.find_last_of('/');
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (base.size() > 1 && base[0] == '.' && base != "..") a |= 2;
    return a;
}

}  // namespace ferry::standin
