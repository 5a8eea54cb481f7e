/*
 * Encodes numbers, counted texts and lines onto a stream and decodes them back, using only
 * TStream's read, write, seek and position. Numbers travel as little-endian byte images chosen by
 * a width code; the text helpers clip to a count; readLine scans 255-byte blocks and seeks back so
 * the next read begins just after the line feed; lineCount scans from the start and restores the
 * position.
 */
#include "services/stream_text.h"

#include <cstring>
#include <vector>

#include "expr/arrays.h"
#include "expr/convert.h"
#include "expr/store_access.h"
#include "host/format_message.h"
#include "host/messages.h"

namespace ferry {

void writeNumber(TStream& s, double value, double width) {
    uint8_t bytes[8];
    int n = 0;
    // Width 1 gives 1 byte, 2 and 3 give 2, 4 and 5 give 4: value 300 at width 1 writes 44, the
    // low byte.
    if (width == 1 || width == 2 || width == 3 || width == 4 || width == 5) {
        const uint32_t v = static_cast<uint32_t>(trunc32(value));
        n = width == 1 ? 1 : width <= 3 ? 2 : 4;
        std::memcpy(bytes, &v, 4);  // little-endian: the low bytes come first
    } else if (width == 6) {
        const float f = toSingle(value);
        std::memcpy(bytes, &f, 4);
        n = 4;
    } else {
        // A width such as 2.5 matches none of the exact codes and truncates to 2, writing the
        // first two bytes of the binary64 image.
        const int32_t w = trunc32(width);
        if (w < 0 || w > 8) raise(formatMessage(msg::kNumberWidth, w));
        std::memcpy(bytes, &value, 8);
        n = w;
    }
    s.write(bytes, n);
}

double readNumber(TStream& s, int32_t width) {
    // The sign only matters in the default case, where the signed width's own image is the base.
    const int64_t w = width < 0 ? -int64_t{width} : int64_t{width};
    if (w > 8) raise(formatMessage(msg::kNumberWidth, static_cast<int>(width)));
    uint8_t b[8] = {};
    switch (w) {
    case 1: s.read(b, 1); return b[0];
    // Width 2 is signed and width 3 unsigned: the bytes FF FF read as -1 and 65535.
    case 2: { s.read(b, 2); int16_t v; std::memcpy(&v, b, 2); return v; }
    case 3: { s.read(b, 2); uint16_t v; std::memcpy(&v, b, 2); return v; }
    case 4:
    case 5: { s.read(b, 4); int32_t v; std::memcpy(&v, b, 4); return v; }
    case 6: { s.read(b, 4); float v; std::memcpy(&v, b, 4); return v; }
    case 8: { s.read(b, 8); double v; std::memcpy(&v, b, 8); return v; }
    // Width 0 reads nothing and returns the width itself, 0.0; width 7 replaces the low 7 bytes,
    // keeping the top byte of 7.0.
    default: {  // 0 and 7: over the image of the width argument
        const double arg = width;
        std::memcpy(b, &arg, 8);
        uint8_t got[8];
        const int64_t n = s.read(got, w);
        std::memcpy(b, got, static_cast<size_t>(n));
        double v;
        std::memcpy(&v, b, 8);
        return v;
    }
    }
}

std::string readText(TStream& s, int32_t count) {
    if (count <= 0) return {};
    checkBlockBytes(static_cast<uint64_t>(count));
    std::string text(static_cast<size_t>(count), ' ');
    s.read(text.data(), count);
    return text;
}

void writeText(TStream& s, const std::string& text, int32_t count) {
    if (count <= 0) return;
    // Text is clipped, never padded: "abc" with count 5 writes 3 bytes.
    const int64_t n = static_cast<size_t>(count) < text.size() ? count : static_cast<int64_t>(text.size());
    s.write(text.data(), n);
}

std::string readLine(TStream& s) {
    std::string line;
    char block[255];
    for (;;) {
        const int64_t v = s.read(block, sizeof block);
        // The block counts as text up to its first zero byte; the rest of it is consumed.
        const void* zero = std::memchr(block, 0, static_cast<size_t>(v));
        const int64_t textLen = zero ? static_cast<const char*>(zero) - block : v;
        const void* lf = std::memchr(block, '\n', static_cast<size_t>(textLen));
        if (lf) {
            const int64_t m = static_cast<const char*>(lf) - block + 1;  // 1-based
            // m counts bytes through the line feed; seeking back v - m leaves the position just
            // past it: with 255 bytes read and the feed at index 9, m is 10 and the seek is -245.
            s.seek(-(v - m), soFromCurrent);
            int64_t keep = m - 1;
            // Only a carriage return inside this block is dropped; one that ended the previous
            // block stays in the line.
            if (keep > 0 && block[keep - 1] == '\r') --keep;
            line.append(block, static_cast<size_t>(keep));
            return line;
        }
        line.append(block, static_cast<size_t>(textLen));
        // Ends on an empty read or at the stream's end; otherwise the next block continues the
        // line.
        if (v == 0 || s.position() >= s.size()) return line;
    }
}

void writeLine(TStream& s, const std::string& text) {
    s.write(text.data(), static_cast<int64_t>(text.size()));
    // The carriage return is the one readLine strips before the line feed.
    s.write("\r\n", 2);
}

int64_t lineCount(TStream& s) {
    const int64_t here = s.position();
    // Counting always starts at 0, whatever the current position; a block shorter than 32000 bytes
    // ends the scan.
    s.setPosition(0);
    constexpr int64_t kBlock = 32000;
    std::vector<char> buf(kBlock);
    int64_t count = 0;
    for (;;) {
        const int64_t n = s.read(buf.data(), kBlock);
        for (int64_t i = 0; i < n; ++i) count += buf[static_cast<size_t>(i)] == '\n';
        if (n < kBlock) break;
    }
    s.setPosition(here);
    return count;
}

}  // namespace ferry
