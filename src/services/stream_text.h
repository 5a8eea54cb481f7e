// What the stream members put on and take off a stream: numbers in their width codes, texts
// of a given length, and lines. Shared by the file and memory stream members.
#pragma once

#include <cstdint>
#include <string>

#include "services/streams.h"

namespace ferry {

// Writes `value` in the form width code `width` names: 1 to 5 the truncated value's low 8,
// 16 or 32 bits, 6 a binary32, 8 the binary64 unchanged, and any other width from 0 to 8
// the first (truncated width) bytes of the binary64 image. Other widths are an error.
void writeNumber(TStream& s, double value, double width);

// Reads a number of width code |width| (width already rounded). Widths 0 and 7 lay their
// bytes over the binary64 image of the width itself. Bytes the stream does not hold read
// as zero. Widths above 8 are an error.
double readNumber(TStream& s, int32_t width);

// Reads `count` bytes as text, spaces standing for bytes past the end; "" for count <= 0.
std::string readText(TStream& s, int32_t count);

// Writes the first `count` bytes of `text` (no more than the text holds).
void writeText(TStream& s, const std::string& text, int32_t count);

// Reads the next line: up to a line feed, without it and without a carriage return right
// before it, in blocks of 255 bytes; "" at the end of the stream.
std::string readLine(TStream& s);

// Writes text, carriage return, line feed.
void writeLine(TStream& s, const std::string& text);

// The number of line-feed bytes in the whole stream; the position is kept.
int64_t lineCount(TStream& s);

}  // namespace ferry
