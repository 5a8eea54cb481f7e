// The low-memory region and its allocator.
//
// The region is reserved inaccessible at the first allocation and made writable in steps as
// blocks reach further into it, so the memory the kernel charges follows what the program
// uses. Blocks are served by a two-level segregated fit: free blocks sit in lists by size
// class (a power of two split in 16 steps), a bitmap per level finds the smallest non-empty
// class that fits in constant time, and a freed block merges with free neighbours at once.
// Space beyond the highest block (the top) is handed out when no free block fits; a block
// freed next to the top goes back to it.
//
// Layout: every block starts with an 8-byte header (its size, a multiple of 16, and two flag
// bits: the block is free; the block before it is free) and its payload follows, aligned to
// 16. A free block keeps its list links at the start of the payload and its size again in
// its last 8 bytes, where the next block finds it to merge backwards.
#include "platform/low_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/single_threaded.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "host/format_message.h"
#include "host/runtime_error.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FERRY_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define FERRY_ASAN 1
#endif

#ifdef FERRY_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
// The allocator reads and writes headers that programs must not touch (they stay poisoned).
#define FERRY_ALLOCATOR_CODE __attribute__((no_sanitize("address")))
#define FERRY_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define FERRY_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define FERRY_ALLOCATOR_CODE
#define FERRY_POISON(p, n) ((void)(p), (void)(n))
#define FERRY_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace ferry {
namespace {

// The region runs from 16 MiB (small numbers stay invalid addresses) to 1.6875 GiB. Ferry is
// linked at 1.75 GiB, so the program and the C library's heap, which the kernel places at a
// random distance above the program, are out of its way; the 64 MiB between the region and
// the program stay free for mappings that ask the kernel for low addresses themselves
// (MAP_32BIT, which looks between 1 and 2 GiB).
constexpr uintptr_t kRegionStart = 0x01000000;
constexpr uintptr_t kRegionEnd = 0x6C000000;
constexpr size_t kSmallestRegion = size_t{64} << 20;
constexpr size_t kCommitStep = size_t{4} << 20;   // writable in 4 MiB steps
constexpr size_t kPage = 4096;

constexpr size_t kHeader = 8;
constexpr size_t kMinBlock = 32;  // header, two links, footer
constexpr uint64_t kFreeBit = 1;
constexpr uint64_t kPrevFreeBit = 2;
constexpr uint64_t kSizeMask = ~uint64_t{15};

// A request larger than this fails rather than take the last kHeadroom bytes, which stay
// for the small blocks an error report needs after an out-of-memory failure.
constexpr size_t kLargeRequest = size_t{64} << 10;
constexpr size_t kHeadroom = size_t{1} << 20;
// Free space of at least this size gives its pages back to the kernel.
constexpr size_t kReleaseSize = size_t{32} << 20;

// Size classes: below 256 bytes one class per 16 bytes (first level 0); above, first level
// f - 7 for sizes in [2^f, 2^(f+1)), split in 16 second-level classes.
constexpr int kSecondBits = 4;
constexpr int kSecond = 1 << kSecondBits;
constexpr size_t kSmallLimit = 256;
constexpr int kFirst = 26;  // up to blocks of 2^32 bytes

struct FreeLinks {
    uintptr_t next;
    uintptr_t prev;
};

struct Region {
    uintptr_t base = 0;
    size_t size = 0;
    size_t limit = 0;
    uintptr_t top = 0;        // header position of the next block carved from the top
    uintptr_t committed = 0;  // end of the writable part
    uintptr_t touched = 0;    // highest top since pages were last given back
    bool failed = false;      // the reservation failed: every allocation fails
    uint32_t firstMap = 0;
    uint32_t secondMap[kFirst] = {};
    uintptr_t heads[kFirst][kSecond] = {};
};

constinit Region gRegion;
constinit std::mutex gLock;

// A lock only when other threads exist: the interpreter runs on one thread, and libraries
// that start threads (a desktop toolkit) make the process multi-threaded for good.
class RegionLock {
public:
    RegionLock() : locked_(!__libc_single_threaded) {
        if (locked_) gLock.lock();
    }
    ~RegionLock() {
        if (locked_) gLock.unlock();
    }
    RegionLock(const RegionLock&) = delete;
    RegionLock& operator=(const RegionLock&) = delete;

private:
    bool locked_;
};

FERRY_ALLOCATOR_CODE inline uint64_t& word(uintptr_t a) { return *reinterpret_cast<uint64_t*>(a); }
FERRY_ALLOCATOR_CODE inline size_t blockSize(uintptr_t h) { return static_cast<size_t>(word(h) & kSizeMask); }
FERRY_ALLOCATOR_CODE inline FreeLinks& links(uintptr_t h) { return *reinterpret_cast<FreeLinks*>(h + kHeader); }

struct SizeClass {
    int first;
    int second;
};

inline int highBit(size_t v) { return 63 - __builtin_clzll(v); }

inline SizeClass classOf(size_t size) {
    if (size < kSmallLimit) return {0, static_cast<int>(size >> 4)};
    const int f = highBit(size);
    return {f - 7, static_cast<int>((size >> (f - kSecondBits)) & (kSecond - 1))};
}

// The class to search from: every block in it or above holds `size`.
inline SizeClass searchClassOf(size_t& size) {
    if (size >= kSmallLimit) size += (size_t{1} << (highBit(size) - kSecondBits)) - 1;
    return classOf(size);
}

FERRY_ALLOCATOR_CODE void insertFree(Region& r, uintptr_t h, size_t size) {
    const SizeClass c = classOf(size);
    uintptr_t& head = r.heads[c.first][c.second];
    links(h) = {head, 0};
    if (head != 0) links(head).prev = h;
    head = h;
    r.firstMap |= 1u << c.first;
    r.secondMap[c.first] |= 1u << c.second;
}

FERRY_ALLOCATOR_CODE void removeFree(Region& r, uintptr_t h, size_t size) {
    const SizeClass c = classOf(size);
    const FreeLinks l = links(h);
    if (l.next != 0) links(l.next).prev = l.prev;
    if (l.prev != 0) {
        links(l.prev).next = l.next;
    } else {
        r.heads[c.first][c.second] = l.next;
        if (l.next == 0) {
            r.secondMap[c.first] &= ~(1u << c.second);
            if (r.secondMap[c.first] == 0) r.firstMap &= ~(1u << c.first);
        }
    }
}

// Writes a free block (header, footer) and tells the next block.
FERRY_ALLOCATOR_CODE void markFree(uintptr_t h, size_t size) {
    word(h) = size | kFreeBit;  // the block before a free block is never free
    word(h + size - 8) = size;
    word(h + size) |= kPrevFreeBit;
}

// Gives the pages inside [from, to) back to the kernel; they read as zeros when used again.
void releasePages(uintptr_t from, uintptr_t to) {
    from = (from + kPage - 1) & ~(kPage - 1);
    to &= ~(kPage - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

struct Stretch {
    uintptr_t start = 0;
    uintptr_t end = 0;
};

// The largest stretch of [kRegionStart, kRegionEnd) that nothing is mapped in, from the
// kernel's list of the process's mappings (read without allocating: this runs inside the
// first operator new). Lines are sorted by address.
Stretch largestFreeStretch() {
    Stretch best{kRegionStart, kRegionEnd};
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return best;  // without the list: try the whole window
    best = {};
    static char buf[8192];
    size_t have = 0;
    uintptr_t cursor = kRegionStart;
    auto take = [&](uintptr_t from, uintptr_t to) {
        if (to > from && to - from > best.end - best.start) best = {from, to};
    };
    auto hex = [](const char*& p) {
        uintptr_t v = 0;
        for (;; ++p) {
            const char c = *p;
            if (c >= '0' && c <= '9') v = v * 16 + static_cast<uintptr_t>(c - '0');
            else if (c >= 'a' && c <= 'f') v = v * 16 + static_cast<uintptr_t>(c - 'a' + 10);
            else return v;
        }
    };
    for (;;) {
        const ssize_t n = ::read(fd, buf + have, sizeof buf - 1 - have);
        if (n <= 0) break;
        have += static_cast<size_t>(n);
        buf[have] = 0;
        char* line = buf;
        for (char* nl; (nl = static_cast<char*>(std::memchr(line, '\n', have - static_cast<size_t>(line - buf))));
             line = nl + 1) {
            const char* p = line;
            const uintptr_t from = hex(p);
            ++p;  // the '-'
            const uintptr_t to = hex(p);
            if (to > cursor && from < kRegionEnd) {
                take(cursor, from < kRegionEnd ? from : kRegionEnd);
                cursor = to;
            }
        }
        have -= static_cast<size_t>(line - buf);
        std::memmove(buf, line, have);
    }
    ::close(fd);
    take(cursor, kRegionEnd);
    return best;
}

// Maps [start, start + size) inaccessible, exactly there; errno says why not.
bool mapExactly(uintptr_t start, size_t size) {
    void* p = ::mmap(reinterpret_cast<void*>(start), size, PROT_NONE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (p == MAP_FAILED) return false;
    if (reinterpret_cast<uintptr_t>(p) != start) {  // a kernel that ignores the flag
        ::munmap(p, size);
        errno = EEXIST;
        return false;
    }
    return true;
}

// Reserves the region: the largest free stretch of the window, and less when the process's
// address-space limit allows less (down to 64 MiB).
bool reserve(Region& r) {
    if (r.failed) return false;
    // Usually nothing is mapped in the window at the first allocation: the whole window is
    // then the largest free stretch, taken without reading the kernel's list of mappings (a
    // mapping in the way fails the attempt before the address-space limit is looked at).
    Stretch free{kRegionStart, kRegionEnd};
    size_t size = kRegionEnd - kRegionStart;
    bool mapped = mapExactly(free.start, size);
    if (!mapped) {
        free = largestFreeStretch();
        for (size = (free.end - free.start) & ~(kPage - 1); size >= kSmallestRegion; size /= 2) {
            if ((mapped = mapExactly(free.start, size))) break;
            if (errno != ENOMEM) break;  // ENOMEM: over the address-space limit, try less
        }
    }
    if (mapped) {
        r.base = free.start;
        r.size = size;
        if (r.limit == 0 || r.limit > size) r.limit = size;
        r.top = r.touched = r.base + kHeader;  // the first payload is 16-aligned
        r.committed = r.base;
#ifdef FERRY_ASAN
        __lsan_register_root_region(reinterpret_cast<void*>(free.start), size);
#endif
        return true;
    }
    r.failed = true;
    return false;
}

// Makes the region writable up to `end`.
FERRY_ALLOCATOR_CODE bool commitTo(Region& r, uintptr_t end) {
    if (end <= r.committed) return true;
    uintptr_t want = r.base + ((end - r.base + kCommitStep - 1) / kCommitStep) * kCommitStep;
    if (want > r.base + r.size) want = r.base + r.size;
    if (::mprotect(reinterpret_cast<void*>(r.committed), want - r.committed, PROT_READ | PROT_WRITE) != 0)
        return false;
    FERRY_POISON(reinterpret_cast<void*>(r.committed), want - r.committed);
    r.committed = want;
    return true;
}

// A block of `size` bytes from the top, or 0 when the region cannot hold it.
FERRY_ALLOCATOR_CODE uintptr_t carveFromTop(Region& r, size_t size, size_t request) {
    const uintptr_t end = r.base + r.limit - (request > kLargeRequest ? kHeadroom : 0);
    // The header of the block after the new one (the next top) must fit as well.
    if (r.top + size + kHeader > end || r.top + size + kHeader < r.top) return 0;
    if (!commitTo(r, r.top + size + kHeader)) return 0;
    const uintptr_t h = r.top;
    word(h) = size;  // the block before the top is never free
    r.top += size;
    if (r.top > r.touched) r.touched = r.top;
    return h;
}

// Cuts the tail beyond `size` off a used block h (of `have` bytes) when it is big enough to
// be a block of its own, and frees it.
FERRY_ALLOCATOR_CODE void trimTail(Region& r, uintptr_t h, size_t have, size_t size);

FERRY_ALLOCATOR_CODE uintptr_t allocateBlock(Region& r, size_t request) {
    if (r.base == 0 && !reserve(r)) return 0;
    if (request > r.limit) return 0;
    size_t size = (request + kHeader + 15) & ~size_t{15};
    if (size < kMinBlock) size = kMinBlock;
    size_t searched = size;
    const SizeClass c = searchClassOf(searched);
    if (c.first < kFirst) {
        int first = c.first;
        uint32_t seconds = r.secondMap[first] & (~0u << c.second);
        if (seconds == 0) {
            const uint32_t firsts = first + 1 < 32 ? r.firstMap & (~0u << (first + 1)) : 0;
            if (firsts != 0) {
                first = __builtin_ctz(firsts);
                seconds = r.secondMap[first];
            }
        }
        if (seconds != 0) {
            const int second = __builtin_ctz(seconds);
            const uintptr_t h = r.heads[first][second];
            const size_t have = blockSize(h);
            removeFree(r, h, have);
            word(h) = have;  // used; the block before it was used (it was free itself)
            word(h + have) &= ~kPrevFreeBit;
            trimTail(r, h, have, size);
            return h;
        }
    }
    return carveFromTop(r, size, request);
}

FERRY_ALLOCATOR_CODE void freeBlock(Region& r, uintptr_t h) {
    size_t size = blockSize(h);
    if (word(h) & kPrevFreeBit) {
        const size_t before = static_cast<size_t>(word(h - 8));
        h -= before;
        removeFree(r, h, before);
        size += before;
    }
    const uintptr_t next = h + size;
    if (next == r.top) {  // back to the top
        r.top = h;
        if (r.touched - r.top >= kReleaseSize) {
            releasePages(r.top + kHeader, r.touched);
            r.touched = r.top;
        }
        return;
    }
    if (word(next) & kFreeBit) {
        const size_t after = blockSize(next);
        removeFree(r, next, after);
        size += after;
    }
    markFree(h, size);
    insertFree(r, h, size);
    if (size >= kReleaseSize) releasePages(h + kHeader + sizeof(FreeLinks), h + size - 8);
}

FERRY_ALLOCATOR_CODE void trimTail(Region& r, uintptr_t h, size_t have, size_t size) {
    if (have - size < kMinBlock) return;
    word(h) = size | (word(h) & kPrevFreeBit);
    const uintptr_t tail = h + size;
    word(tail) = have - size;  // used for a moment, after a used block
    freeBlock(r, tail);
}

FERRY_ALLOCATOR_CODE void* payload(uintptr_t h, size_t request) {
    void* p = reinterpret_cast<void*>(h + kHeader);
    FERRY_UNPOISON(p, request);
    return p;
}

}  // namespace

FERRY_ALLOCATOR_CODE void* allocateProgramBlockOrNull(size_t bytes) noexcept {
    uintptr_t h;
    {
        RegionLock lock;
        h = allocateBlock(gRegion, bytes);
    }
    return h == 0 ? nullptr : payload(h, bytes);
}

void* allocateProgramBlock(size_t bytes) {
    void* p = allocateProgramBlockOrNull(bytes);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void* allocateAlignedProgramBlock(size_t bytes, size_t alignment) {
    void* p = allocateAlignedProgramBlockOrNull(bytes, alignment);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

FERRY_ALLOCATOR_CODE void* allocateAlignedProgramBlockOrNull(size_t bytes, size_t alignment) noexcept {
    if (alignment <= 16) return allocateProgramBlockOrNull(bytes);
    if (bytes > SIZE_MAX - alignment - 2 * kMinBlock) return nullptr;
    RegionLock lock;
    Region& r = gRegion;
    // Room for the payload at the alignment, a free block before it, and a whole block after.
    uintptr_t h = allocateBlock(r, bytes + alignment + 2 * kMinBlock);
    if (h == 0) return nullptr;
    // Move the payload up to the alignment; the gap before it becomes a free block of its
    // own (at least kMinBlock bytes, so the payload may move by one more step).
    uintptr_t p = (h + kHeader + alignment - 1) & ~(alignment - 1);
    if (p != h + kHeader && p - (h + kHeader) < kMinBlock) p += alignment;
    if (p != h + kHeader) {
        const size_t lead = p - (h + kHeader);
        const size_t have = blockSize(h);
        const uintptr_t moved = h + lead;
        word(moved) = have - lead;
        word(h) = lead;  // a used block for a moment, after a used block
        freeBlock(r, h);  // cannot reach the top: the moved block follows it and is marked
        h = moved;
    }
    size_t size = (bytes + kHeader + 15) & ~size_t{15};
    if (size < kMinBlock) size = kMinBlock;
    trimTail(r, h, blockSize(h), size);
    return payload(h, bytes);
}

FERRY_ALLOCATOR_CODE void freeProgramBlock(void* block) noexcept {
    if (block == nullptr) return;
    const uintptr_t h = reinterpret_cast<uintptr_t>(block) - kHeader;
    FERRY_POISON(block, blockSize(h) - kHeader);
    RegionLock lock;
    freeBlock(gRegion, h);
}

FERRY_ALLOCATOR_CODE size_t programBlockCapacity(const void* block) noexcept {
    return blockSize(reinterpret_cast<uintptr_t>(block) - kHeader) - kHeader;
}

FERRY_ALLOCATOR_CODE void* resizeProgramBlock(void* block, size_t bytes) {
    if (block == nullptr) return allocateProgramBlock(bytes);
    if (bytes > SIZE_MAX - 64) throw std::bad_alloc();
    const uintptr_t h = reinterpret_cast<uintptr_t>(block) - kHeader;
    size_t size = (bytes + kHeader + 15) & ~size_t{15};
    if (size < kMinBlock) size = kMinBlock;
    {
        RegionLock lock;
        Region& r = gRegion;
        const size_t have = blockSize(h);
        if (size <= have) {
            trimTail(r, h, have, size);
            FERRY_POISON(block, have - kHeader);
            return payload(h, bytes);
        }
        const uintptr_t next = h + have;
        if (next == r.top) {  // grow into the top
            const uintptr_t top = r.top;
            const uint64_t flags = word(h) & kPrevFreeBit;
            r.top = h;
            if (carveFromTop(r, size, bytes) != 0) {
                word(h) = size | flags;
                return payload(h, bytes);
            }
            r.top = top;
        } else if ((word(next) & kFreeBit) && have + blockSize(next) >= size) {  // take the free block after it
            const size_t after = blockSize(next);
            removeFree(r, next, after);
            word(h) = (have + after) | (word(h) & kPrevFreeBit);
            word(h + have + after) &= ~kPrevFreeBit;
            trimTail(r, h, have + after, size);
            return payload(h, bytes);
        }
    }
    void* moved = allocateProgramBlock(bytes);
    const size_t keep = programBlockCapacity(block);
    FERRY_UNPOISON(block, keep);
    std::memcpy(moved, block, keep < bytes ? keep : bytes);
    freeProgramBlock(block);
    return moved;
}

bool inProgramRegion(const void* p) noexcept {
    const auto a = reinterpret_cast<uintptr_t>(p);
    return gRegion.base != 0 && a >= gRegion.base && a < gRegion.base + gRegion.size;
}

size_t programRegionSize() noexcept { return gRegion.size; }
size_t programRegionLimit() noexcept { return gRegion.limit; }
size_t programRegionHighWater() noexcept { return gRegion.base == 0 ? 0 : gRegion.top - gRegion.base; }

void setProgramRegionLimit(size_t bytes) noexcept {
    RegionLock lock;
    Region& r = gRegion;
    if (r.base == 0 && !reserve(r)) return;
    if (bytes > r.size) bytes = r.size;
    const size_t used = r.top + kHeader - r.base;
    r.limit = bytes < used ? used : bytes;
}

void raiseAddressBeyondProgramMemory(uintptr_t address) {
    raise(formatMessage("Machine address 0x%llX lies beyond the 2 GiB a program can address",
                        static_cast<unsigned long long>(address)));
}

}  // namespace ferry
