// Byte streams that programs read and write: the file stream (object type 46) on a named
// file and the memory stream (object type 47) on a growable block whose address programs may
// take. Both share `TStream`'s positioning, the checked whole-buffer transfers and the copy
// between streams; other object types (pictures, grids, rich edits, string lists) read and
// write them through the same interface.
#pragma once

#include <cstdint>
#include <string>

#include "objects/object.h"

namespace ferry {

// Origins of a seek.
enum SeekOrigin : int { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };

class TStream : public Object {
public:

    // Transfers up to `count` bytes at the position and moves it by the bytes moved; returns
    // how many (0 at the end, for a negative count, or when the medium refuses).
    virtual int64_t read(void* buffer, int64_t count) = 0;
    virtual int64_t write(const void* buffer, int64_t count) = 0;
    // Moves the position and returns the new one (-1 when the medium refuses the move, which
    // leaves the position as it was).
    virtual int64_t seek(int64_t offset, int origin) = 0;
    virtual void setSize(int64_t size) = 0;
    virtual int64_t size();

    int64_t position() { return seek(0, soFromCurrent); }
    void setPosition(int64_t p) { seek(p, soFromBeginning); }

    // Whole transfers: a shortage raises "Stream read error" / "Stream write error".
    void readBuffer(void* buffer, int64_t count);
    void writeBuffer(const void* buffer, int64_t count);

    // Copies `count` bytes from the source's position; a count of 0 copies the whole source
    // from its beginning. Returns the bytes copied.
    int64_t copyFrom(TStream& source, int64_t count);
};

// A stream on an open file descriptor. Opening is done by `openFileStream`.
class TFileStream : public TStream {
public:
    explicit TFileStream(int fd) : fd_(fd) {}
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    int64_t read(void* buffer, int64_t count) override;
    int64_t write(const void* buffer, int64_t count) override;
    int64_t seek(int64_t offset, int origin) override;
    void setSize(int64_t size) override;

    int handle() const { return fd_; }

private:
    int fd_;
};

// File modes of the open member: 0 read, 1 write, 2 read and write (share bits above are
// accepted and have no effect on Linux), fmCreate creates or truncates.
constexpr uint32_t fmCreate = 0xFFFF;
constexpr uint32_t fmShareDenyNone = 0x40;

// Opens the file a program names (mapped by the path mapper) in `mode`. On failure raises
// "Cannot open file NAME" or, for fmCreate, "Cannot create file NAME", where NAME is the
// name as the program gave it. A directory cannot be opened as a file stream.
TFileStream* openFileStream(const std::string& programName, uint32_t mode);

// A stream on a block of memory. The block's capacity grows in steps of 8 KiB and moves
// only when it grows; its address is what the memory-address member hands to programs.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    ~TMemoryStream() override;
    TMemoryStream(const TMemoryStream&) = delete;
    TMemoryStream& operator=(const TMemoryStream&) = delete;

    int64_t read(void* buffer, int64_t count) override;
    int64_t write(const void* buffer, int64_t count) override;
    int64_t seek(int64_t offset, int origin) override;
    void setSize(int64_t size) override;
    int64_t size() override { return size_; }

    void clear();
    uint8_t* memory() { return memory_; }  // null while the stream has no block

private:
    void setCapacity(int64_t capacity);

    uint8_t* memory_ = nullptr;
    int64_t size_ = 0;
    int64_t capacity_ = 0;
    int64_t position_ = 0;  // may lie before 0 or past the end; reads there transfer nothing
};

}  // namespace ferry
