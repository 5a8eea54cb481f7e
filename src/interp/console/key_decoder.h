// Turns the bytes a terminal sends for key presses into key events shaped like a PC
// keyboard's: a character code, a scan code and the state of the modifier keys. The key
// reader then picks the code a program sees (the character, or the negated scan code).
#pragma once

#include <cstdint>
#include <string_view>

namespace ferry {

// Modifier and key-kind flags of a key event.
enum KeyState : uint16_t {
    keyRightAlt = 1,
    keyLeftAlt = 2,
    keyRightCtrl = 4,
    keyLeftCtrl = 8,
    keyShift = 16,
    keyEnhanced = 256,  // a key of the grey block: arrows, Home, End, Insert, Delete, pages
};

// PC scan codes of the keys the reader may report by number.
enum ScanCode : uint8_t {
    scanEscape = 1,
    scanBackspace = 14,
    scanTab = 15,
    scanEnter = 28,
    scanCtrl = 29,
    scanLeftShift = 42,
    scanRightShift = 54,
    scanAlt = 56,
    scanCapsLock = 58,
    scanF1 = 59,  // F1 to F10 are 59 to 68
    scanNumLock = 69,
    scanScrollLock = 70,
    scanHome = 71,
    scanUp = 72,
    scanPageUp = 73,
    scanLeft = 75,
    scanRight = 77,
    scanEnd = 79,
    scanDown = 80,
    scanPageDown = 81,
    scanInsert = 82,
    scanDelete = 83,
    scanF11 = 87,
    scanF12 = 88,
    scanLeftWindows = 91,
    scanRightWindows = 92,
};

struct KeyEvent {
    uint8_t ch = 0;    // character code (code page 437), 0 for keys without one
    uint8_t scan = 0;  // PC scan code, 0 when not known (plain characters)
    uint16_t state = 0;
    bool down = true;  // false for a key release (reported only by terminals that can)
    bool valid = true;  // false: the bytes were a sequence that names no key
};

// Decodes the key at the front of `bytes`. Returns how many bytes it takes; 0 when the bytes
// may be the start of a longer sequence and more are expected (`more` true). With `more`
// false every byte sequence decodes (a lone ESC is the Escape key).
size_t decodeKey(std::string_view bytes, bool more, KeyEvent& key);

// The code the key reader gives for a key-down event: the character code, or the negated
// scan code for keys without one. Lone modifier keys give 0 unless `reportModifiers`.
int keyCode(const KeyEvent& key, bool reportModifiers);

}  // namespace ferry
