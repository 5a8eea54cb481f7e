// The section scan of program images: skip, resource and data sections and where the main
// code starts.
#include <gtest/gtest.h>

#include "listing_helpers.h"

namespace ferry {
namespace {

TEST(ImageSections, ResourcesAreRecordedInOrderAndFetchedIntoTheScratchStream) {
    Runtime rt;
    testing::load(rt, "skip { 9 9 } resource { 1 2 3 } resource { } data { 5 } code opEndRun");
    ASSERT_EQ(rt.layout.resources.size(), 2u);
    // skip: tag, L, 2 bytes (7 bytes); resource 0's length field follows its tag.
    EXPECT_EQ(rt.layout.resources[0], 8u);
    fetchResource(rt, 0);
    EXPECT_EQ(rt.scratch, (Bytes{1, 2, 3}));
    fetchResource(rt, 1);
    EXPECT_TRUE(rt.scratch.empty());
    EXPECT_THROW(fetchResource(rt, 2), RuntimeError);
    // The data section: tag and L after the second resource (at 15 + 5), one byte of data.
    EXPECT_EQ(rt.layout.dataBase, 25u);
    EXPECT_EQ(rt.layout.dataPointer, 25u);
    EXPECT_EQ(rt.layout.mainStart, 26u);
}

TEST(ImageSections, ASkipSectionAfterAResourceOpensTheDataSection) {
    Runtime rt;
    // resource { 7 } is 6 bytes; then tag 10 is taken as the data section's tag, L = 4.
    testing::load(rt, "resource { 7 } raw { 10 d 4 } code opEndRun opEndRun");
    EXPECT_EQ(rt.layout.resources.size(), 1u);
    EXPECT_EQ(rt.layout.dataBase, 11u);
    EXPECT_EQ(rt.layout.mainStart, 11u);
}

TEST(ImageSections, OnlyAMainCodeOfFiveBytesOrMoreRuns) {
    Runtime rt;
    EXPECT_FALSE(testing::load(rt, "code db { 1 2 3 4 }"));
    Runtime rt2;
    EXPECT_TRUE(testing::load(rt2, "code db { 1 2 3 4 5 }"));
}

TEST(ImageSections, MalformedImagesAreRunTimeErrors) {
    const char* cases[] = {
        "raw { }",                          // no data section at all
        "raw { 0 d 3 }",                    // a data length that cannot count itself
        "raw { 0 d 9 1 }",                  // a data section past the end
        "raw { 10 d 100 }",                 // a skip section past the end
        "raw { 18 d -1 0 d 4 }",            // a negative resource length
    };
    for (const char* c : cases) {
        Runtime rt;
        EXPECT_THROW(testing::load(rt, c), RuntimeError) << c;
    }
}

}  // namespace
}  // namespace ferry
