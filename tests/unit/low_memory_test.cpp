// The low-memory region: blocks stay below 2 GiB, never overlap, keep their bytes through
// growth, merge when freed, and a full region is a clean failure, not a wrong address.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "host/runtime_error.h"
#include "platform/low_memory.h"

namespace ferry {
namespace {

// Lowers the region's limit for one test and puts it back.
struct RegionLimit {
    size_t saved = programRegionLimit();
    explicit RegionLimit(size_t extra) { setProgramRegionLimit(programRegionHighWater() + extra); }
    ~RegionLimit() { setProgramRegionLimit(saved); }
};

struct Block {
    size_t size;
    uint8_t fill;
};

// A random mix of allocations, growths, shrinks and frees of sizes from a few bytes to a few
// MiB; every block is filled with its own byte and checked before it changes or goes.
TEST(LowMemory, RandomBlocksStayApartAlignedAndIntact) {
    std::mt19937 rng(12345);
    std::map<uint8_t*, Block> live;
    auto randomSize = [&] {
        const int shape = static_cast<int>(rng() % 20);
        if (shape < 12) return static_cast<size_t>(rng() % 300);
        if (shape < 19) return static_cast<size_t>(rng() % 70000);
        return static_cast<size_t>(rng() % (size_t{3} << 20));
    };
    auto check = [&](uint8_t* p, const Block& b) {
        for (size_t i = 0; i < b.size; i += 1 + b.size / 64)
            ASSERT_EQ(p[i], b.fill) << "block of " << b.size << " bytes lost its contents";
        if (b.size > 0) {
            ASSERT_EQ(p[b.size - 1], b.fill);
        }
    };
    // No overlap with the live neighbours on either side.
    auto apart = [&](uint8_t* p, size_t size) {
        auto after = live.lower_bound(p);
        if (after != live.end()) {
            ASSERT_LE(p + size, after->first);
        }
        if (after != live.begin()) {
            auto before = std::prev(after);
            ASSERT_LE(before->first + before->second.size, p);
        }
    };
    for (int step = 0; step < 20000; ++step) {
        int op = static_cast<int>(rng() % 4);
        if (live.size() > 1000 && op < 2) op = 2;  // keeps the test's memory small
        if (op <= 1 || live.empty()) {
            const size_t size = randomSize();
            const size_t alignment = rng() % 8 == 0 ? size_t{64} << (rng() % 4) : 16;
            auto* p = static_cast<uint8_t*>(alignment > 16 ? allocateAlignedProgramBlock(size, alignment)
                                                           : allocateProgramBlock(size));
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
            ASSERT_TRUE(inProgramRegion(p));
            ASSERT_LT(reinterpret_cast<uintptr_t>(p) + size, kProgramAddressLimit);
            ASSERT_GE(programBlockCapacity(p), size);
            apart(p, size);
            const auto fill = static_cast<uint8_t>(rng());
            std::memset(p, fill, size);
            live[p] = {size, fill};
        } else {
            auto it = live.begin();
            std::advance(it, static_cast<long>(rng() % live.size()));
            check(it->first, it->second);
            if (op == 2) {
                freeProgramBlock(it->first);
                live.erase(it);
            } else {
                const Block old = it->second;
                uint8_t* const was = it->first;
                const size_t size = randomSize();
                live.erase(it);
                auto* p = static_cast<uint8_t*>(resizeProgramBlock(was, size));
                const size_t kept = std::min(old.size, size);
                for (size_t i = 0; i < kept; i += 1 + kept / 64) ASSERT_EQ(p[i], old.fill);
                std::memset(p, old.fill, size);
                apart(p, size);
                live[p] = {size, old.fill};
            }
        }
    }
    for (auto& [p, b] : live) {
        check(p, b);
        freeProgramBlock(p);
    }
}

TEST(LowMemory, FreedNeighboursMergeIntoOneBlock) {
    std::vector<void*> blocks;
    for (int i = 0; i < 4; ++i) blocks.push_back(allocateProgramBlock(size_t{1} << 20));
    void* keep = allocateProgramBlock(64);  // keeps the four from going back to the top
    auto* first = static_cast<uint8_t*>(blocks[0]);
    for (void* b : blocks) freeProgramBlock(b);
    // The four freed neighbours hold one block of nearly four times the size, at the first's place.
    void* big = allocateProgramBlock((size_t{4} << 20) - 64);
    EXPECT_EQ(big, first);
    freeProgramBlock(big);
    freeProgramBlock(keep);
}

TEST(LowMemory, AFullRegionFailsCleanlyAndRecoversWhenBlocksAreFreed) {
    std::vector<void*> blocks;
    {
        RegionLimit limit(size_t{16} << 20);
        try {
            for (;;) blocks.push_back(allocateProgramBlock(size_t{1} << 20));
        } catch (const std::bad_alloc&) {
        }
        EXPECT_GE(blocks.size(), 8u);
        EXPECT_LE(blocks.size(), 16u);
        EXPECT_EQ(allocateProgramBlockOrNull(size_t{1} << 20), nullptr);
        void* small = allocateProgramBlock(100);  // small blocks still find room (for the error report)
        freeProgramBlock(small);
        freeProgramBlock(blocks.back());
        blocks.pop_back();
        void* again = allocateProgramBlock(size_t{1} << 20);
        blocks.push_back(again);
        EXPECT_THROW((void)std::string(size_t{64} << 20, 'x'), std::bad_alloc);  // operator new is the region
    }
    for (void* b : blocks) freeProgramBlock(b);
}

TEST(LowMemory, ProgramAddressesAreCheckedNotCut) {
    void* low = allocateProgramBlock(16);
    EXPECT_EQ(programAddress(low), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(low)));
    EXPECT_EQ(programAddress(nullptr), 0u);
    freeProgramBlock(low);
    const auto* high = reinterpret_cast<const void*>(uintptr_t{0x1'2345'6780});
    try {
        (void)programAddress(high);
        FAIL() << "an address above 4 GiB was cut";
    } catch (const RuntimeError& e) {
        EXPECT_STREQ(e.what(), "Machine address 0x123456780 lies beyond the 2 GiB a program can address");
    }
    EXPECT_THROW((void)programAddress(reinterpret_cast<const void*>(kProgramAddressLimit)), RuntimeError);
}

}  // namespace
}  // namespace ferry
