/*
 * Implements the stream base and its two media. TStream derives size, whole-buffer transfers and
 * chunked copying from the read, write and seek each medium supplies. TFileStream maps them onto
 * POSIX calls on a descriptor it closes when destroyed; openFileStream turns a program's file name
 * and mode word into that descriptor. TMemoryStream keeps size, capacity and position over a block
 * from the program block allocator, growing capacity in 8 KiB steps and zero-filling every byte it
 * adds.
 */
#include "services/streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "expr/arrays.h"
#include "host/format_message.h"
#include "host/messages.h"
#include "host/runtime_error.h"
#include "platform/low_memory.h"
#include "platform/path_mapper.h"

namespace ferry {

// --- TStream ---

int64_t TStream::size() {
    // Size is found by seeking to the end and back, so the position is restored; a refused seek
    // makes the size -1.
    const int64_t here = seek(0, soFromCurrent);
    const int64_t end = seek(0, soFromEnd);
    seek(here, soFromBeginning);
    return end;
}

void TStream::readBuffer(void* buffer, int64_t count) {
    // A count of 0 never reads; asking for 10 bytes and getting 7 raises.
    if (count != 0 && read(buffer, count) != count) raise(msg::kStreamRead);
}

void TStream::writeBuffer(const void* buffer, int64_t count) {
    if (count != 0 && write(buffer, count) != count) raise(msg::kStreamWrite);
}

int64_t TStream::copyFrom(TStream& source, int64_t count) {
    // Count 0 rewinds the source and takes its whole size, so the copy ignores where the source
    // stood.
    if (count == 0) {
        source.setPosition(0);
        count = source.size();
    }
    constexpr int64_t kChunk = 61440;
    // The buffer is no bigger than the copy: 100 bytes allocate 100, while 200000 bytes use 61440
    // over four passes, the last one of 15680.
    std::vector<uint8_t> buf(static_cast<size_t>(count < kChunk ? (count > 0 ? count : 0) : kChunk));
    const int64_t total = count;
    while (count > 0) {
        const int64_t n = count < kChunk ? count : kChunk;
        // A short source raises mid-copy, after earlier chunks have already been written to this
        // stream.
        source.readBuffer(buf.data(), n);
        writeBuffer(buf.data(), n);
        count -= n;
    }
    return total;
}

// --- TFileStream ---

TFileStream::~TFileStream() { ::close(fd_); }

int64_t TFileStream::read(void* buffer, int64_t count) {
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd_, static_cast<uint8_t*>(buffer) + done, static_cast<size_t>(count - done));
        // An interrupted call is retried; end of file or any other error stops the loop with the
        // bytes done so far.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

int64_t TFileStream::write(const void* buffer, int64_t count) {
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, static_cast<const uint8_t*>(buffer) + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

int64_t TFileStream::seek(int64_t offset, int origin) {
    // Any origin other than current or end seeks from the beginning.
    const int whence = origin == soFromCurrent ? SEEK_CUR : origin == soFromEnd ? SEEK_END : SEEK_SET;
    return ::lseek(fd_, offset, whence);
}

void TFileStream::setSize(int64_t size) {
    if (size < 0 || ::ftruncate(fd_, size) != 0) raise(msg::kStreamWrite);
    // After shrinking, a position past the new end is moved to the end.
    if (position() > size) seek(0, soFromEnd);
}

TFileStream* openFileStream(const std::string& programName, uint32_t mode) {
    const MappedPath path = mapPath(programName);
    // With the share bit added by the caller, 0xFFFF stays fmCreate while read, write and
    // read-write keep their low two bits.
    mode &= 0xFFFF;  // the mode is a 16-bit word
    const bool create = mode == fmCreate;
    int flags = O_CLOEXEC;
    if (create) {
        flags |= O_RDWR | O_CREAT | O_TRUNC;
    } else {
        switch (mode & 3) {
        case 0: flags |= O_RDONLY; break;
        case 1: flags |= O_WRONLY; break;
        case 2: flags |= O_RDWR; break;
        // Marking flags -1 skips the open, so access 3 fails like a missing file.
        default: flags = -1; break;  // access 3 names no mode
        }
    }
    int fd = -1;
    if (flags != -1 && path.ok()) {
        // The 0666 permission only matters when O_CREAT is set, that is for fmCreate.
        do fd = ::open(path.path.c_str(), flags, 0666);
        while (fd < 0 && errno == EINTR);
    }
    struct stat st {};
    // A directory can be opened read-only, so it is rejected after opening and its descriptor
    // closed.
    if (fd >= 0 && (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    if (fd < 0) raise(formatMessageText(create ? msg::kCannotCreateFile : msg::kCannotOpenFile, programName));
    // The caller owns the returned stream; destroying it closes the descriptor.
    return new TFileStream(fd);
}

// --- TMemoryStream ---

TMemoryStream::~TMemoryStream() { freeProgramBlock(memory_); }

void TMemoryStream::setCapacity(int64_t capacity) {
    constexpr int64_t kDelta = 0x2000;
    // Rounds up to a multiple of 8192: 1 becomes 8192 and 8193 becomes 16384; zero or less frees
    // the block.
    if (capacity > 0) capacity = (capacity + (kDelta - 1)) & ~(kDelta - 1);
    else capacity = 0;
    // An unchanged rounded capacity skips reallocation, so the block's address stays put.
    if (capacity == capacity_) return;
    if (capacity == 0) {
        freeProgramBlock(memory_);
        memory_ = nullptr;
        capacity_ = 0;
        return;
    }
    checkBlockBytes(static_cast<uint64_t>(capacity));
    // The block comes from the low-memory region, so its address fits a program's variable.
    memory_ = static_cast<uint8_t*>(resizeProgramBlock(memory_, static_cast<size_t>(capacity)));
    // New capacity is zeroed so grown regions read as zeros.
    if (capacity > capacity_) std::memset(memory_ + capacity_, 0, static_cast<size_t>(capacity - capacity_));
    capacity_ = capacity;
}

int64_t TMemoryStream::read(void* buffer, int64_t count) {
    if (position_ < 0 || count < 0) return 0;
    // A position at or past the size leaves n at zero or below, so nothing is read.
    int64_t n = size_ - position_;
    if (n <= 0) return 0;
    if (n > count) n = count;
    std::memcpy(buffer, memory_ + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

int64_t TMemoryStream::write(const void* buffer, int64_t count) {
    if (position_ < 0 || count < 0) return 0;
    // Writing 4 bytes at position 20 of a 10-byte stream zeroes bytes 10 to 19 and leaves the size
    // 24.
    const int64_t end = position_ + count;
    // Both values are non-negative here, so this only catches an empty write at position 0.
    if (end <= 0) return 0;
    if (end > size_) {
        if (end > capacity_) setCapacity(end);
        // Bytes between the old end and a position past it read as zeros.
        if (position_ > size_) std::memset(memory_ + size_, 0, static_cast<size_t>(position_ - size_));
        size_ = end;
    }
    if (count) std::memcpy(memory_ + position_, buffer, static_cast<size_t>(count));
    position_ = end;
    return count;
}

int64_t TMemoryStream::seek(int64_t offset, int origin) {
    switch (origin) {
    // Any position is accepted, even a negative one; an unknown origin leaves it unchanged.
    case soFromBeginning: position_ = offset; break;
    case soFromCurrent: position_ += offset; break;
    case soFromEnd: position_ = size_ + offset; break;
    default: break;
    }
    return position_;
}

void TMemoryStream::setSize(int64_t size) {
    if (size < 0) raise(msg::kStreamWrite);
    const int64_t old = position_;
    setCapacity(size);
    // Bytes between the old size and the old capacity may still hold data from before an earlier
    // shrink, so growing zeroes them explicitly.
    if (size > size_) std::memset(memory_ + size_, 0, static_cast<size_t>(size - size_));
    size_ = size;
    // The position is clamped only when it lay beyond the new size: position 50 with setSize(20)
    // becomes 20.
    if (old > size) position_ = size;
}

void TMemoryStream::clear() {
    // Frees the block, so memory() returns null until the next write or setSize.
    setCapacity(0);
    size_ = 0;
    position_ = 0;
}

}  // namespace ferry
