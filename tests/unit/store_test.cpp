// The variable store: bounds lists, descriptors, element numbers and where pools live.
#include <gtest/gtest.h>

#include <cstdint>

#include "listing_helpers.h"

namespace ferry {
namespace {

// One declaration's expected layout: offset and span of the first two dimensions, and the pool
// size it reaches.
struct BoundsCase {
    const char* bounds;  // a bounds list in listing form
    int32_t offset[2];
    int32_t span[2];
    double elements;
    size_t allocated;  // bytes in the long pool
};

// Pool 3 grows by four bytes per element here: span 11 gives 44 bytes, span 15 gives 60, the
// fractional bound 2.7 gives span 3 and 12 bytes, and the reversed range with span -2 leaves the
// pool at 0.
TEST(Store, BoundsListsGiveOffsetsSpansAndElementCounts) {
    const BoundsCase cases[] = {
        {"[ 10 ] 0 11", {0, 0}, {11, 1}, 11, 44},
        {"[ 1 ] 9 [ 3 ] 1 [ 0 ] 9 [ 4 ] 11", {-1, 0}, {15, 5}, 15, 60},
        {"[ 2.7 ] 0 11", {0, 0}, {3, 1}, 3.7, 12},
        {"[ 5 ] 9 [ 2 ] 11", {-5, 0}, {-2, 1}, -2, 0},  // an empty range allocates nothing
    };
    for (const auto& c : cases) {
        // A fresh Runtime for each case, so the pool size measures that declaration alone.
        Runtime rt;
        testing::runListing(rt, std::string("code stDeclare 0 3 ") + c.bounds + " 3 0 opEndRun opEndRun");
        const ArrayDescriptor& d = rt.store.descriptor(3, 0);
        EXPECT_EQ(d.offset[0], c.offset[0]) << c.bounds;
        EXPECT_EQ(d.offset[1], c.offset[1]) << c.bounds;
        EXPECT_EQ(d.span[0], c.span[0]) << c.bounds;
        EXPECT_EQ(d.span[1], c.span[1]) << c.bounds;
        EXPECT_EQ(d.span[2], 1) << c.bounds;
        EXPECT_EQ(rt.store.arrayPools[3].size(), c.allocated) << c.bounds;
    }
}

TEST(Store, ASecondDeclarationTakesFreshSpaceAtThePoolsEnd) {
    Runtime rt;
    testing::runListing(rt, "code stDeclare 0 3 [ 3 ] 0 11 1 0 stDeclare 0 3 [ 1 ] 0 11 1 0 opEndRun opEndRun");
    // The first declaration's span of 4 takes elements 0 to 3, so the second starts at 4 and the
    // pool ends at 4 + 2 = 6.
    EXPECT_EQ(rt.store.descriptor(1, 0).base, 4);
    EXPECT_EQ(rt.store.arrayPools[1].size(), 6u);
}

TEST(Store, VariantArraysKeepTheFirst101CellsForScalars) {
    Runtime rt;
    testing::runListing(rt, "code stDeclare 0 3 [ 2 ] 0 11 9 4 opEndRun opEndRun");
    ASSERT_TRUE(rt.store.variantArrays[4]);
    // Cells 0 to 100 of the variant cells stay for scalar variants, and the array's cells follow
    // them.
    EXPECT_EQ(rt.store.variantArrays[4]->base, 101);
    EXPECT_EQ(rt.store.variants.size(), 101u + 4u);  // Trunc(E) + 1 cells
}

// Programs keep the addresses of variables in signed 32-bit variables.
TEST(Store, PoolElementsAndStringBytesLiveBelow2GiB) {
    Runtime rt;
    testing::runListing(rt, "code stDeclare 0 3 [ 300000 ] 0 11 7 0 stDeclare 0 1 0 0 "
                            "opAssignVar 0 0 [ \"a text long enough to leave the string object\" ] opEndRun opEndRun");
    // Both the last element of the 300000-element pool and the heap bytes of the long text must
    // lie below 2^31.
    const auto last = reinterpret_cast<uintptr_t>(&rt.store.arrayPools[7].back());
    const auto text = reinterpret_cast<uintptr_t>(rt.store.strings[0].data());
    EXPECT_LT(last, uintptr_t{1} << 31);
    EXPECT_LT(text, uintptr_t{1} << 31);
}

}  // namespace
}  // namespace ferry
