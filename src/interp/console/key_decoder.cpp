#include "interp/console/key_decoder.h"

#include "interp/console/cp437.h"

namespace ferry {
namespace {

constexpr int kMaxParams = 4;

// A control sequence: ESC [ (or ESC O) parameters final. Parameters are split at ';', and
// each may have sub-fields split at ':' (only the first two are kept).
struct Sequence {
    char final = 0;
    char prefix = 0;  // a private marker such as '?' or '>' right after the introducer
    int count = 0;
    int32_t p[kMaxParams][3] = {};
    bool given[kMaxParams][3] = {};
    int32_t param(int i, int sub = 0, int32_t dflt = 0) const {
        return i < count && given[i][sub] ? p[i][sub] : dflt;
    }
};

// Parses a CSI body starting at bytes[i]. Returns the index past its final byte, or 0 when
// the body is cut short.
size_t parseCsi(std::string_view bytes, size_t i, Sequence& s) {
    int field = 0, sub = 0;
    s.count = 0;
    if (i < bytes.size() && (bytes[i] == '?' || bytes[i] == '>' || bytes[i] == '<' || bytes[i] == '=')) s.prefix = bytes[i++];
    for (; i < bytes.size(); ++i) {
        const char b = bytes[i];
        if (b >= '0' && b <= '9') {
            if (field < kMaxParams && sub < 3) {
                int32_t& v = s.p[field][sub];
                if (v < 10000000) v = v * 10 + (b - '0');
                s.given[field][sub] = true;
                if (s.count <= field) s.count = field + 1;
            }
        } else if (b == ';') {
            ++field, sub = 0;
            if (s.count <= field && field < kMaxParams) s.count = field + 1;
        } else if (b == ':') {
            ++sub;
        } else if (b >= 0x20 && b <= 0x2F) {
            // intermediate bytes: no key sequence uses them, the final byte still ends it
        } else if (b >= 0x40 && b <= 0x7E) {
            s.final = b;
            return i + 1;
        } else {
            s.final = 0;  // a byte that cannot be in a sequence ends it as garbage
            return i;
        }
    }
    return 0;
}

// Modifier parameter of xterm-style sequences: 1 + (1 shift, 2 alt, 4 ctrl, 8 super, ...).
uint16_t modifierState(int32_t m) {
    const int32_t bits = m > 0 ? m - 1 : 0;
    uint16_t k = 0;
    if (bits & 1) k |= keyShift;
    if (bits & 2) k |= keyLeftAlt;
    if (bits & 4) k |= keyLeftCtrl;
    return k;
}

KeyEvent special(uint8_t scan, uint16_t state) {
    KeyEvent k;
    k.scan = scan;
    k.state = state;
    return k;
}

// The scan code of a key named by a final letter (arrows, Home, End, F1 to F4).
uint8_t letterKey(char final) {
    switch (final) {
    case 'A': return scanUp;
    case 'B': return scanDown;
    case 'C': return scanRight;
    case 'D': return scanLeft;
    case 'H': return scanHome;
    case 'F': return scanEnd;
    case 'P': return scanF1;
    case 'Q': return scanF1 + 1;
    case 'R': return scanF1 + 2;
    case 'S': return scanF1 + 3;
    default: return 0;
    }
}

// The scan code of a key named by "ESC [ n ~".
uint8_t tildeKey(int32_t n) {
    switch (n) {
    case 1: case 7: return scanHome;
    case 2: return scanInsert;
    case 3: return scanDelete;
    case 4: case 8: return scanEnd;
    case 5: return scanPageUp;
    case 6: return scanPageDown;
    case 11: case 12: case 13: case 14: case 15: return static_cast<uint8_t>(scanF1 + n - 11);
    case 17: case 18: case 19: case 20: case 21: return static_cast<uint8_t>(scanF1 + 5 + n - 17);
    case 23: return scanF11;
    case 24: return scanF12;
    default: return 0;
    }
}

bool isGreyKey(uint8_t scan) { return scan >= scanHome && scan <= scanDelete; }

KeyEvent character(uint8_t ch, uint16_t state) {
    KeyEvent k;
    k.ch = ch;
    k.state = state;
    switch (ch) {
    case 27: k.scan = scanEscape; break;
    case 8: k.scan = scanBackspace; break;
    case 9: k.scan = scanTab; break;
    case 13: k.scan = scanEnter; break;
    default: break;
    }
    return k;
}

// A key of the keyboard protocol that reports every key as "ESC [ code ; mods : event ; text u".
KeyEvent protocolKey(const Sequence& s) {
    const int32_t code = s.param(0);
    uint16_t state = modifierState(s.param(1, 0, 1));
    const int32_t event = s.param(1, 1, 1);
    KeyEvent k;
    switch (code) {
    case 57441: k = special(scanLeftShift, state | keyShift); break;
    case 57447: k = special(scanRightShift, state | keyShift); break;
    case 57442: k = special(scanCtrl, state | keyLeftCtrl); break;
    case 57448: k = special(scanCtrl, state | keyRightCtrl | keyEnhanced); break;
    case 57443: k = special(scanAlt, state | keyLeftAlt); break;
    case 57449: k = special(scanAlt, state | keyRightAlt | keyEnhanced); break;
    case 57358: k = special(scanCapsLock, state); break;
    case 57359: k = special(scanScrollLock, state); break;
    case 57360: k = special(scanNumLock, state); break;
    case 57444: case 57445: case 57446: k = special(scanLeftWindows, state | keyEnhanced); break;
    case 57450: case 57451: case 57452: k = special(scanRightWindows, state | keyEnhanced); break;
    case 13: k = character(13, state); break;
    case 9: k = character(9, state); break;
    case 27: k = character(27, state); break;
    case 127: k = character(8, state); break;
    default: {
        // The text the key types when the terminal says it, else the shifted key, else the key.
        int32_t c = s.param(2, 0, -1);
        if (c < 0 && (state & keyShift)) c = s.param(0, 1, -1);
        if (c < 0) c = code;
        if ((state & keyLeftCtrl) && ((c >= 'a' && c <= 'z') || (c >= '@' && c <= '_'))) c &= 0x1F;
        const int b = c >= 0x110000 || (c >= 57344 && c < 63744) ? -1 : unicodeToCp437(static_cast<char32_t>(c));
        if (b < 0) {
            k.valid = false;
            return k;
        }
        k = character(static_cast<uint8_t>(b), state);
        break;
    }
    }
    k.down = event != 3;
    return k;
}

KeyEvent csiKey(const Sequence& s) {
    KeyEvent bad;
    bad.valid = false;
    if (s.prefix != 0) return bad;  // replies to queries, never keys
    uint8_t scan = 0;
    uint16_t state = 0;
    switch (s.final) {
    case 'u': return protocolKey(s);
    case '~':
        if (s.param(0) == 27 && s.count >= 3) {
            // xterm's form for modified keys: ESC [ 27 ; mods ; code ~
            Sequence u;
            u.count = 2;
            u.p[0][0] = s.param(2), u.given[0][0] = true;
            u.p[1][0] = s.param(1, 0, 1), u.given[1][0] = true;
            return protocolKey(u);
        }
        scan = tildeKey(s.param(0));
        state = modifierState(s.param(1, 0, 1));
        break;
    case 'Z': return character(9, keyShift);
    default:
        scan = letterKey(s.final);
        state = modifierState(s.param(1, 0, 1));
        break;
    }
    if (scan == 0) return bad;
    if (isGreyKey(scan)) state |= keyEnhanced;
    return special(scan, state);
}

// A key not starting with ESC: one byte, or one UTF-8 character.
size_t plainKey(std::string_view bytes, bool more, KeyEvent& key, uint16_t state) {
    const auto b = static_cast<uint8_t>(bytes[0]);
    if (b == 0x7F) {
        key = character(8, state);
        return 1;
    }
    if (b < 0x80) {
        key = character(b, b < 32 && b != 27 && b != 13 && b != 9 && b != 8 ? state | keyLeftCtrl : state);
        return 1;
    }
    int32_t c;
    const size_t n = decodeUtf8(bytes, c);
    if (n == 0) {
        if (more) return 0;
        key = character(b, state);  // a cut-short sequence: the bytes as they are
        return 1;
    }
    const int cp = c < 0 ? b : unicodeToCp437(static_cast<char32_t>(c));
    if (cp < 0) {
        key = KeyEvent{};
        key.valid = false;
    } else {
        key = character(static_cast<uint8_t>(cp), state);
    }
    return n;
}

}  // namespace

size_t decodeKey(std::string_view bytes, bool more, KeyEvent& key) {
    key = KeyEvent{};
    if (bytes.empty()) return 0;
    if (bytes[0] != 27) return plainKey(bytes, more, key, 0);
    if (bytes.size() == 1) {
        if (more) return 0;
        key = character(27, 0);
        return 1;
    }
    const char second = bytes[1];
    if (second == '[') {
        // The Linux console's F1 to F5: ESC [ [ A to E.
        if (bytes.size() >= 3 && bytes[2] == '[') {
            if (bytes.size() == 3) {
                if (more) return 0;
            } else if (bytes[3] >= 'A' && bytes[3] <= 'E') {
                key = special(static_cast<uint8_t>(scanF1 + bytes[3] - 'A'), 0);
                return 4;
            }
        }
        Sequence s;
        const size_t end = parseCsi(bytes, 2, s);
        if (end == 0) {
            if (more) return 0;
            if (bytes.size() == 2) {  // Alt+[
                key = character('[', keyLeftAlt);
                return 2;
            }
            key.valid = false;
            return bytes.size();
        }
        if (s.final == 0) {
            key.valid = false;
            return end;
        }
        key = csiKey(s);
        return end;
    }
    if (second == 'O') {
        if (bytes.size() == 2) {
            if (more) return 0;
            key = character('O', keyLeftAlt);
            return 2;
        }
        const char final = bytes[2];
        if (final == 'M') {
            key = character(13, 0);
        } else if (const uint8_t scan = letterKey(final)) {
            key = special(scan, isGreyKey(scan) ? keyEnhanced : 0);
        } else {
            key.valid = false;
        }
        return 3;
    }
    if (second == 27) {  // ESC ESC: the first is the Escape key
        key = character(27, 0);
        return 1;
    }
    // ESC then a key: that key with Alt held.
    const size_t n = plainKey(bytes.substr(1), more, key, keyLeftAlt);
    return n == 0 ? 0 : n + 1;
}

int keyCode(const KeyEvent& key, bool reportModifiers) {
    const int c = key.ch, s = key.scan;
    if (key.state == 0) return c != 0 ? c : -s;
    if (key.state == keyEnhanced) return -s;
    if (c != 0) return c;
    if (reportModifiers) return -s;
    switch (s) {
    case scanCtrl: case scanLeftShift: case scanRightShift: case scanAlt:
    case scanCapsLock: case scanNumLock: case scanScrollLock: return 0;
    default: return -s;
    }
}

}  // namespace ferry
