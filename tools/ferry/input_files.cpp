/*
 * Reads the files the user names. Listings and the runtime are read whole through readWholeFile.
 * Program files are checked by ProgramFile, which keeps the descriptor open and reads only the
 * length at the end and the image before it. Standard input is copied into an anonymous memory
 * file, so both paths work on a positionable, reopenable descriptor.
 */
#include "ferry/input_files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ferry/tool_error.h"

namespace ferry::tool {
namespace {

std::string displayName(const std::string& path) { return path == "-" ? "standard input" : path; }

// Reads until end of file in 64 KiB chunks and retries reads interrupted by a signal.
std::string readAllFrom(int fd, const std::string& name) {
    std::string out;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) return out;
        if (n < 0) {
            if (errno == EINTR) continue;
            raiseSystemError("cannot read " + name, errno);
        }
        out.append(buf, static_cast<size_t>(n));
    }
}

// Returns false on an error or when the file ends before n bytes. In that second case errno may be
// unset, so callers fall back to EIO.
bool readAt(int fd, void* buf, size_t n, off_t offset) {
    char* p = static_cast<char*>(buf);
    while (n > 0) {
        const ssize_t r = ::pread(fd, p, n, offset);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
        offset += r;
    }
    return true;
}

// Opens a named file for reading without blocking (a FIFO with no writer would otherwise
// hang here) and refuses what is not a regular file.
int openRegularFile(const std::string& path, struct stat& st) {
    // Each failure after a successful open closes the descriptor before raising.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) raiseSystemError(path, errno);
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        raiseSystemError(path, e);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw ToolError{path + (S_ISDIR(st.st_mode) ? " is a directory" : " is not a regular file")};
    }
    return fd;
}

// Standard input copied into an anonymous file, so that it can be read by position and
// opened again by the runtime like any program file.
int standardInputAsFile(struct stat& st) {
    // All of standard input is held in memory first, then copied into the memory file.
    const std::string bytes = readAllFrom(0, "standard input");
    const int fd = ::memfd_create("ferry-program", MFD_CLOEXEC);
    if (fd < 0) raiseSystemError("cannot hold standard input", errno);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            const int e = errno;
            ::close(fd);
            raiseSystemError("cannot hold standard input", e);
        }
        done += static_cast<size_t>(w);
    }
    ::fstat(fd, &st);
    return fd;
}

}  // namespace

std::string readWholeFile(const std::string& path) {
    // For "-", standard input is read as it comes, with no regular-file check.
    if (path == "-") return readAllFrom(0, "standard input");
    struct stat st {};
    const int fd = openRegularFile(path, st);
    // The descriptor is closed whichever way reading ends.
    try {
        std::string text = readAllFrom(fd, path);
        ::close(fd);
        return text;
    } catch (...) {
        ::close(fd);
        throw;
    }
}

ProgramFile::ProgramFile(const std::string& path) {
    struct stat st {};
    // fd_ owns the descriptor from here, so every later throw in this constructor still closes it.
    fd_.fd = path == "-" ? standardInputAsFile(st) : openRegularFile(path, st);
    const std::string name = displayName(path);
    if (st.st_size < 4) throw ToolError{name + " is not a program file (it is shorter than the 4-byte length at its end)"};
    uint8_t trailer[4];
    if (!readAt(fd_.fd, trailer, 4, st.st_size - 4)) raiseSystemError("cannot read " + name, errno ? errno : EIO);
    // Little-endian decode: bytes 2C 01 00 00 give 300. The top byte is widened first so the shift
    // by 24 cannot reach a signed int's sign bit.
    const uint32_t n = trailer[0] | trailer[1] << 8 | trailer[2] << 16 | static_cast<uint32_t>(trailer[3]) << 24;
    if (n == 0) throw ToolError{name + " holds no program image"};
    // Compared in 64 bits. A 100-byte file claiming 300 bytes is refused, as is a listing whose
    // last four characters read as a large number.
    if (static_cast<int64_t>(n) > st.st_size - 4)
        throw ToolError{name + " is not a program file (its last 4 bytes give an image length of " + std::to_string(n) +
                        ", larger than the file); if it is a listing, assemble it with `ferry asm`"};
    image_.resize(n);
    // The image sits just before the trailer, so anything in front of it, such as a packed
    // runtime, is skipped. For a 1000-byte file and n = 300, the read starts at offset 696.
    if (!readAt(fd_.fd, image_.data(), n, st.st_size - 4 - static_cast<off_t>(n)))
        raiseSystemError("cannot read " + name, errno ? errno : EIO);
}

ProgramFile::Descriptor::~Descriptor() {
    if (fd >= 0) ::close(fd);
}

// The path stays valid only while this object, and with it the descriptor, lives.
std::string ProgramFile::reopenPath() const { return "/proc/self/fd/" + std::to_string(fd_.fd); }

}  // namespace ferry::tool
