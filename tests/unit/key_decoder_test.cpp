// The key decoder and the key codes programs see, over the byte sequences terminals send.
#include <gtest/gtest.h>

#include <string>

#include "interp/console/key_decoder.h"

namespace ferry {
namespace {

// Decodes one key from complete input and returns its code (INT32_MIN: no key).
int codeOf(const std::string& bytes, bool reportModifiers = false, size_t* taken = nullptr) {
    KeyEvent k;
    const size_t n = decodeKey(bytes, false, k);
    if (taken) *taken = n;
    if (!k.valid || !k.down) return INT32_MIN;
    return keyCode(k, reportModifiers);
}

TEST(KeyDecoder, TerminalSequencesGiveCharactersOrNegatedScanCodes) {
    struct Case {
        const char* name;
        std::string bytes;
        int code;
    } cases[] = {
        {"letter", "a", 'a'},
        {"capital", "Q", 'Q'},
        {"enter", "\r", 13},
        {"tab", "\t", 9},
        {"backspace (DEL)", "\x7f", 8},
        {"ctrl+a", "\x01", 1},
        {"escape alone", "\x1b", 27},
        {"up", "\x1b[A", -72},
        {"down", "\x1b[B", -80},
        {"right", "\x1b[C", -77},
        {"left", "\x1b[D", -75},
        {"up, application mode", "\x1bOA", -72},
        {"home", "\x1b[H", -71},
        {"end", "\x1b[F", -79},
        {"home tilde", "\x1b[1~", -71},
        {"end tilde", "\x1b[4~", -79},
        {"insert", "\x1b[2~", -82},
        {"delete", "\x1b[3~", -83},
        {"page up", "\x1b[5~", -73},
        {"page down", "\x1b[6~", -81},
        {"F1", "\x1bOP", -59},
        {"F4", "\x1bOS", -62},
        {"F5", "\x1b[15~", -63},
        {"F10", "\x1b[21~", -68},
        {"F11", "\x1b[23~", -87},
        {"F12", "\x1b[24~", -88},
        {"F1 Linux console", "\x1b[[A", -59},
        {"shift+up", "\x1b[1;2A", -72},
        {"ctrl+delete", "\x1b[3;5~", -83},
        {"shift+F1", "\x1b[1;2P", -59},
        {"shift+tab", "\x1b[Z", 9},
        {"alt+x", "\x1bx", 'x'},
        {"e acute (UTF-8)", "\xc3\xa9", 0x82},
        {"box corner (UTF-8)", "\xe2\x95\x94", 0xC9},
        {"keyboard protocol: a", "\x1b[97u", 'a'},
        {"keyboard protocol: shift+a with text", "\x1b[97;2;65u", 'A'},
        {"keyboard protocol: ctrl+c", "\x1b[99;5u", 3},
        {"keyboard protocol: enter", "\x1b[13u", 13},
        {"keyboard protocol: backspace", "\x1b[127u", 8},
        {"xterm modified key: ctrl+shift+a", "\x1b[27;6;65~", 1},
        {"xterm modified key: alt+enter", "\x1b[27;3;13~", 13},
    };
    for (const Case& c : cases) {
        size_t taken = 0;
        EXPECT_EQ(codeOf(c.bytes, false, &taken), c.code) << c.name;
        EXPECT_EQ(taken, c.bytes.size()) << c.name;
    }
}

TEST(KeyDecoder, LoneModifiersAreZeroUnlessReported) {
    struct Case {
        const char* name;
        std::string bytes;
        int quiet, reported;
    } cases[] = {
        {"left shift", "\x1b[57441;2u", 0, -42},
        {"right shift", "\x1b[57447;2u", 0, -54},
        {"left ctrl", "\x1b[57442;5u", 0, -29},
        {"left alt", "\x1b[57443;3u", 0, -56},
        {"caps lock with shift held", "\x1b[57358;2u", 0, -58},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(codeOf(c.bytes, false), c.quiet) << c.name;
        EXPECT_EQ(codeOf(c.bytes, true), c.reported) << c.name;
    }
    // A release is decoded but is no key press.
    EXPECT_EQ(codeOf("\x1b[57441;2:3u"), INT32_MIN);
}

TEST(KeyDecoder, CutShortSequencesWaitForMoreOrStandAlone) {
    KeyEvent k;
    for (const std::string partial : {"\x1b", "\x1b[", "\x1b[1;", "\x1bO", "\xe2\x95"})
        EXPECT_EQ(decodeKey(partial, true, k), 0u) << partial.size();
    // With nothing more to come a lone ESC is the Escape key, and the next key follows.
    EXPECT_EQ(decodeKey("\x1b", false, k), 1u);
    EXPECT_EQ(keyCode(k, false), 27);
    EXPECT_EQ(decodeKey("\x1b\x1b[A", false, k), 1u);
    EXPECT_EQ(keyCode(k, false), 27);
    // Two keys in one read: the first takes only its own bytes.
    EXPECT_EQ(decodeKey("\x1b[Ab", true, k), 3u);
    EXPECT_EQ(keyCode(k, false), -72);
    // Replies to terminal queries and unknown sequences name no key.
    EXPECT_EQ(decodeKey("\x1b[?1u", true, k), 5u);
    EXPECT_FALSE(k.valid);
    EXPECT_EQ(decodeKey("\x1b[99~", true, k), 5u);
    EXPECT_FALSE(k.valid);
}

TEST(KeyDecoder, KeyCodeFollowsTheModifierRules) {
    auto ev = [](uint8_t ch, uint8_t scan, uint16_t state) {
        KeyEvent k;
        k.ch = ch, k.scan = scan, k.state = state;
        return k;
    };
    EXPECT_EQ(keyCode(ev(0, 59, 0), false), -59);                  // no modifiers, no character
    EXPECT_EQ(keyCode(ev(0, 72, keyEnhanced), false), -72);        // grey key alone
    EXPECT_EQ(keyCode(ev('a', 30, keyShift), false), 'a');         // character wins
    EXPECT_EQ(keyCode(ev(0, 72, keyEnhanced | keyShift), false), -72);
    EXPECT_EQ(keyCode(ev(0, 42, keyShift), false), 0);
    EXPECT_EQ(keyCode(ev(0, 42, keyShift), true), -42);
    EXPECT_EQ(keyCode(ev(0, 70, keyLeftCtrl), false), 0);          // scroll lock among the quiet ones
}

}  // namespace
}  // namespace ferry
