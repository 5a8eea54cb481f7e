#include <gtest/gtest.h>

#include "host/code_stream.h"

namespace ferry {
namespace {

// Reads past the end deliver zeros and leave the position at the end, never outside the image.
TEST(CodeStream, ReadsPastTheEndGiveZerosAndStopAtTheEnd) {
    CodeStream c;
    c.load({0x34, 0x12, 0xFF});
    EXPECT_EQ(c.u16(), 0x1234);
    EXPECT_EQ(c.i32(), 0xFF);  // one byte there, zeros above
    EXPECT_TRUE(c.atEnd());
    EXPECT_EQ(c.u8(), 0);
    EXPECT_EQ(c.pos, 3u);
    c.seek(-5);
    EXPECT_TRUE(c.atEnd());
    c.seek(1);
    c.jump(100);
    EXPECT_TRUE(c.atEnd());
}

}  // namespace
}  // namespace ferry
