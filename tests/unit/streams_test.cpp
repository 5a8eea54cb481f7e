// File and memory streams: the width codes on both sides, texts, lines and the line count,
// the copy between streams, the memory stream's positions past its end, and file opening.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "host/runtime_error.h"
#include "services/stream_text.h"
#include "services/streams.h"

namespace ferry {
namespace {

std::vector<uint8_t> bytesOf(TMemoryStream& s) {
    return std::vector<uint8_t>(s.memory(), s.memory() + s.size());
}

std::string errorOf(auto&& f) {
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(StreamWidths, WrittenBytes) {
    struct Case { double value, width; std::vector<uint8_t> bytes; };
    const Case cases[] = {
        {300, 1, {44}},
        {-1, 3, {0xFF, 0xFF}},
        {-2.9, 2, {0xFE, 0xFF}},                       // truncated toward zero
        {70000, 4, {0x70, 0x11, 0x01, 0x00}},
        {-1, 5, {0xFF, 0xFF, 0xFF, 0xFF}},
        {1.5, 6, {0x00, 0x00, 0xC0, 0x3F}},
        {1.5, 8, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
        {1.5, 2.5, {0, 0}},                            // not exactly 2: the image's first 2 bytes
        {1.5, 7, {0, 0, 0, 0, 0, 0, 0xF8}},
        {1.5, 0, {}},
        {1e10, 8, {0, 0, 0, 0x20, 0x5F, 0xA0, 0x02, 0x42}},
    };
    for (const Case& c : cases) {
        TMemoryStream s;
        writeNumber(s, c.value, c.width);
        EXPECT_EQ(bytesOf(s), c.bytes) << c.value << " width " << c.width;
    }
}

TEST(StreamWidths, ReadBack) {
    TMemoryStream s;
    writeNumber(s, -1, 3);
    s.setPosition(0);
    EXPECT_EQ(readNumber(s, 3), 65535);
    s.setPosition(0);
    EXPECT_EQ(readNumber(s, 2), -1);
    s.setPosition(0);
    EXPECT_EQ(readNumber(s, -3), 65535);  // the absolute value of the width counts
    s.setPosition(0);
    EXPECT_EQ(readNumber(s, 1), 255);

    TMemoryStream f;
    writeNumber(f, 0.1, 6);
    writeNumber(f, 0.1, 8);
    writeNumber(f, -5, 4);
    f.setPosition(0);
    EXPECT_EQ(readNumber(f, 6), static_cast<double>(0.1f));
    EXPECT_EQ(readNumber(f, 8), 0.1);
    EXPECT_EQ(readNumber(f, 5), -5);
    EXPECT_EQ(readNumber(f, 0), 0);  // width 0 reads nothing: the width itself
    EXPECT_EQ(f.position(), 16);
    EXPECT_EQ(readNumber(f, 1), 0);  // past the end: a defined 0
}

TEST(StreamWidths, SevenBytesOverTheWidthsImage) {
    // 7.0 is 0x401C000000000000; seven bytes 00 .. 00 F8 over it leave its top byte 40:
    // 0x40F8000000000000 is 98304.
    TMemoryStream s;
    const uint8_t b[7] = {0, 0, 0, 0, 0, 0, 0xF8};
    s.write(b, 7);
    s.setPosition(0);
    EXPECT_EQ(readNumber(s, 7), 98304.0);
    // With fewer bytes left, the rest of the image stays the width's: three zero bytes over
    // the low end of -7.0's image change nothing.
    TMemoryStream t;
    t.write(b, 3);
    t.setPosition(0);
    EXPECT_EQ(readNumber(t, -7), -7.0);
}

TEST(StreamWidths, OutOfRangeWidthsAreErrors) {
    TMemoryStream s;
    EXPECT_EQ(errorOf([&] { writeNumber(s, 1, 9); }), "Number width 9 out of range (0 to 8)");
    EXPECT_EQ(errorOf([&] { writeNumber(s, 1, -4); }), "Number width -4 out of range (0 to 8)");
    EXPECT_EQ(errorOf([&] { readNumber(s, 9); }), "Number width 9 out of range (0 to 8)");
    EXPECT_EQ(errorOf([&] { writeNumber(s, 3e9, 4); }), "Invalid floating point operation");
    EXPECT_EQ(s.size(), 0);
}

TEST(StreamText, ReadTextPadsWithSpaces) {
    TMemoryStream s;
    writeText(s, std::string("ab\0cdef", 7), 5);
    writeText(s, "xy", 10);  // never more than the text holds
    writeText(s, "zz", -1);
    EXPECT_EQ(s.size(), 7);
    s.setPosition(4);
    EXPECT_EQ(readText(s, 5), "dxy  ");
    s.setPosition(0);
    EXPECT_EQ(readText(s, 3), std::string("ab\0", 3));
    EXPECT_EQ(readText(s, 0), "");
}

TEST(StreamLines, LinesAndCount) {
    TMemoryStream s;
    s.write("ab\r\nc\nd", 7);
    EXPECT_EQ(lineCount(s), 2);
    EXPECT_EQ(s.position(), 7);  // kept
    s.setPosition(0);
    EXPECT_EQ(readLine(s), "ab");
    EXPECT_EQ(readLine(s), "c");
    EXPECT_EQ(readLine(s), "d");
    EXPECT_EQ(readLine(s), "");
    EXPECT_EQ(s.position(), 7);
}

TEST(StreamLines, LongLinesZeroBytesAndBlockEdges) {
    TMemoryStream s;
    const std::string longLine(600, 'x');
    writeLine(s, longLine);
    s.write("p\0q\nnext\n", 9);  // a zero byte hides the rest of its block, line feeds too
    s.setPosition(0);
    EXPECT_EQ(readLine(s), longLine);
    EXPECT_EQ(readLine(s), "p");
    EXPECT_EQ(s.position(), s.size());  // the zero byte's block was consumed whole
    EXPECT_EQ(readLine(s), "");

    // A carriage return ending a 255-byte block and the line feed starting the next stay apart.
    TMemoryStream edge;
    edge.write(std::string(254, 'y').data(), 254);
    edge.write("\r\nz", 3);
    edge.setPosition(0);
    EXPECT_EQ(readLine(edge), std::string(254, 'y') + "\r");
    EXPECT_EQ(readLine(edge), "z");
}

TEST(StreamCopy, CountZeroCopiesTheWholeSource) {
    TMemoryStream src, dst;
    src.write("hello", 5);
    src.setPosition(3);
    dst.copyFrom(src, 0);
    EXPECT_EQ(bytesOf(dst), std::vector<uint8_t>({'h', 'e', 'l', 'l', 'o'}));
    src.setPosition(1);
    dst.copyFrom(src, 2);
    EXPECT_EQ(dst.size(), 7);
    EXPECT_EQ(errorOf([&] { dst.copyFrom(src, 10); }), "Stream read error");
}

TEST(MemoryStream, PositionsPastTheEndAndSizes) {
    TMemoryStream s;
    EXPECT_EQ(s.memory(), nullptr);
    s.seek(4, soFromBeginning);
    s.write("a", 1);
    EXPECT_EQ(bytesOf(s), std::vector<uint8_t>({0, 0, 0, 0, 'a'}));
    s.seek(-10, soFromCurrent);  // before the beginning: reads and writes move nothing
    char c = 'x';
    EXPECT_EQ(s.read(&c, 1), 0);
    EXPECT_EQ(s.write(&c, 1), 0);
    s.setSize(2);
    s.setPosition(10);
    s.setSize(3);
    EXPECT_EQ(s.position(), 3);
    EXPECT_EQ(bytesOf(s), std::vector<uint8_t>({0, 0, 0}));
    EXPECT_EQ(errorOf([&] { s.setSize(-1); }), "Stream write error");
    s.clear();
    EXPECT_EQ(s.size(), 0);
    EXPECT_EQ(s.memory(), nullptr);
}

TEST(FileStream, OpenModesAndErrors) {
    char dir[] = "/tmp/ferry-streams-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/f.bin";
    EXPECT_EQ(errorOf([&] { delete openFileStream(path, 0x40); }), "Cannot open file " + path);
    EXPECT_EQ(errorOf([&] { delete openFileStream(dir, fmCreate); }), "Cannot create file " + std::string(dir));
    EXPECT_EQ(errorOf([&] { delete openFileStream(dir, 0x40); }), "Cannot open file " + std::string(dir));  // a folder
    {
        std::unique_ptr<TFileStream> f(openFileStream(path, fmCreate));
        writeLine(*f, "one");
        writeLine(*f, "two");
        EXPECT_EQ(f->size(), 10);
        EXPECT_EQ(lineCount(*f), 2);
        f->setPosition(0);
        EXPECT_EQ(readLine(*f), "one");
    }
    EXPECT_EQ(errorOf([&] { delete openFileStream(path, 3); }), "Cannot open file " + path);  // no such access
    {
        std::unique_ptr<TFileStream> f(openFileStream(std::string(dir) + "\\F.BIN", 0x40));  // read only
        EXPECT_EQ(f->write("x", 1), 0);                                     // refused quietly
        EXPECT_EQ(errorOf([&] { f->writeBuffer("x", 1); }), "Stream write error");
        f->seek(-5, soFromEnd);
        EXPECT_EQ(readLine(*f), "two");
    }
    unlink(path.c_str());
    rmdir(dir);
}

}  // namespace
}  // namespace ferry
