// Code page 437: the console's character set. Bytes are stored and compared as they are;
// only the terminal's edge converts them to and from UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ferry {

// The character the byte shows on the screen. The control bytes 1 to 31 and 127 show their
// graphic forms (smileys, arrows, the house); byte 0 shows as a blank.
char32_t cp437ToUnicode(uint8_t byte);

// The byte that shows `c`, or -1 when code page 437 has no such character.
int unicodeToCp437(char32_t c);

// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t c);

// Appends the UTF-8 form of what the byte shows on the screen.
inline void appendCp437Glyph(std::string& out, uint8_t byte) {
    if (byte >= 32 && byte < 127)
        out += static_cast<char>(byte);
    else
        appendUtf8(out, cp437ToUnicode(byte));
}

// Decodes one UTF-8 sequence at the front of `bytes`. Returns the bytes it takes (0 when the
// sequence is cut short, so more bytes are needed) and the code point; an invalid lead or
// continuation byte takes 1 byte and gives -1.
size_t decodeUtf8(std::string_view bytes, int32_t& codePoint);

}  // namespace ferry
