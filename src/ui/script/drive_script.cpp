/*
 * Turns drive-script text into a list of commands and reads key names for the key command. parse
 * takes the text line by line, drops a trailing carriage return, and splits each line with words
 * into words marked as quoted or not. It skips blank and comment lines and picks the command by
 * its verb in any case; number and target check the operands, and parseKey checks key names. The
 * first line that fails ends the reading: error names the line, and the commands read before it
 * stay in the result.
 */
#include "ui/script/drive_script.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace ui::script {

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Splits a line into words; a word in double quotes may hold blanks (\" and \\ inside).
bool words(const std::string& line, std::vector<std::string>& out, std::vector<bool>& quoted) {
    size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        std::string w;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                // A backslash takes the next character literally, so the quoted text a\"b gives
                // a"b; a backslash that ends the line has nothing to take, and the word is then
                // left unclosed.
                if (line[i] == '\\' && i + 1 < line.size()) {
                    w += line[i + 1];
                    i += 2;
                } else if (line[i] == '"') {
                    ++i;
                    closed = true;
                    break;
                } else {
                    w += line[i++];
                }
            }
            if (!closed) return false;
            quoted.push_back(true);
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) w += line[i++];
            quoted.push_back(false);
        }
        out.push_back(w);
    }
    return true;
}

// Accepts a base-10 whole number from -1000000000 to 1000000000 with nothing after it. strtol lets
// leading blanks and a sign through, and the clamped result it gives for an overflowing text lies
// outside the range, so it is refused. out is written only on success.
bool number(const std::string& s, int& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || v < -1000000000L || v > 1000000000L) return false;
    out = static_cast<int>(v);
    return true;
}

// A quoted word is always a caption, even an empty one. Otherwise the word must be #type:index
// with a type of at least one character and a non-negative index, split at the first colon, so
// #a:b:1 fails on the index b:1. #TBitBtns:2 gives typeName TBitBtns, typeCode -1 and index 2;
// #32:2 gives typeCode 32 and typeName #32.
bool target(const std::string& word, bool quoted, Target& t) {
    if (quoted) {
        t.caption = word;
        return true;
    }
    if (word.size() < 4 || word[0] != '#') return false;
    const size_t colon = word.find(':');
    if (colon == std::string::npos || colon == 1) return false;
    const std::string type = word.substr(1, colon - 1);
    if (!number(word.substr(colon + 1), t.index) || t.index < 0) return false;
    if (!number(type, t.typeCode)) {
        t.typeCode = -1;
        t.typeName = type;
    } else {
        t.typeName = "#" + type;
    }
    return true;
}

}  // namespace

Script parse(const std::string& text) {
    Script script;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> w;
        std::vector<bool> q;
        auto fail = [&](const std::string& why) {
            script.error = "line " + std::to_string(lineNo) + ": " + why + ": " + line;
        };
        if (!words(line, w, q)) {
            fail("unclosed quote");
            return script;
        }
        // An unquoted word is never empty, so w[0][0] exists when q[0] is false; a quoted first
        // word that begins with # is read as a verb, not as a comment.
        if (w.empty() || (!q[0] && w[0][0] == '#')) continue;  // blank line or comment
        Command c;
        c.line = lineNo;
        const std::string verb = lower(w[0]);
        const size_t n = w.size();
        bool ok = false;
        if (verb == "wait") {
            c.kind = Kind::Wait;
            ok = n == 2 && number(w[1], c.milliseconds) && c.milliseconds >= 0;
        } else if (verb == "click" || verb == "dblclick") {
            c.kind = verb == "click" ? Kind::Click : Kind::DblClick;
            // X and Y count only as a pair, and right counts only for click, so dblclick with
            // right leaves i short of n and fails. Traced: click "OK" 5 7 right ends with i = 5 =
            // n; click "OK" 5 ends with i = 2 against n = 3.
            ok = n >= 2 && target(w[1], q[1], c.target);
            size_t i = 2;
            if (ok && n >= 4 && number(w[2], c.x) && number(w[3], c.y)) {
                c.hasPoint = true;
                i = 4;
            }
            if (ok && i < n && c.kind == Kind::Click && lower(w[i]) == "right") {
                c.right = true;
                ++i;
            }
            ok = ok && i == n;
        } else if (verb == "drag") {
            c.kind = Kind::Drag;
            c.hasPoint = true;
            ok = n == 6 && target(w[1], q[1], c.target) && number(w[2], c.x) && number(w[3], c.y) &&
                 number(w[4], c.toX) && number(w[5], c.toY);
        } else if (verb == "key" || verb == "type") {
            c.kind = verb == "key" ? Kind::Key : Kind::Type;
            ok = n == 3 && target(w[1], q[1], c.target);
            if (ok) c.text = w[2];
            if (ok && c.kind == Kind::Key) ok = parseKey(c.text).has_value();
        } else if (verb == "close") {
            c.kind = Kind::Close;
            ok = n == 2 && target(w[1], q[1], c.target);
        } else if (verb == "snap") {
            c.kind = Kind::Snap;
            ok = n == 3 && target(w[1], q[1], c.target);
            if (ok) c.text = w[2];
        } else if (verb == "menu") {
            c.kind = Kind::Menu;
            ok = n == 2 && !w[1].empty();
            if (ok) c.text = w[1];
        } else if (verb == "answer") {
            c.kind = Kind::Answer;
            ok = n == 2 && !w[1].empty();
            if (ok) c.text = w[1];
        } else {
            fail("unknown command '" + w[0] + "'");
            return script;
        }
        if (!ok) {
            fail("bad operands for " + verb);
            return script;
        }
        script.commands.push_back(std::move(c));
    }
    return script;
}

// Peels modifier prefixes that end in + off the front, then reads what remains as a named key, an
// F key or one printable character. A modifier may repeat; an empty or unknown one makes the whole
// name fail.
std::optional<KeyStroke> parseKey(const std::string& name) {
    KeyStroke k;
    std::string rest = name;
    for (;;) {
        const size_t plus = rest.find('+');
        // A + that ends the text is the key itself: Ctrl++ takes Ctrl, leaves +, and stops here.
        if (plus == std::string::npos || plus + 1 >= rest.size()) break;
        const std::string mod = lower(rest.substr(0, plus));
        if (mod == "ctrl")
            k.ctrl = true;
        else if (mod == "shift")
            k.shift = true;
        else if (mod == "alt")
            k.alt = true;
        else
            return std::nullopt;
        rest = rest.substr(plus + 1);
    }
    const std::string key = lower(rest);
    struct Named {
        const char* name;
        int vk;
        char ch;
    };
    static const Named kNamed[] = {
        {"enter", 0x0D, '\r'}, {"return", 0x0D, '\r'}, {"esc", 0x1B, 27},     {"escape", 0x1B, 27},
        {"tab", 0x09, '\t'},   {"space", 0x20, ' '},    {"backspace", 0x08, 8}, {"delete", 0x2E, 0},
        {"del", 0x2E, 0},      {"insert", 0x2D, 0},     {"home", 0x24, 0},     {"end", 0x23, 0},
        {"pgup", 0x21, 0},     {"pageup", 0x21, 0},     {"pgdn", 0x22, 0},     {"pagedown", 0x22, 0},
        {"left", 0x25, 0},     {"up", 0x26, 0},         {"right", 0x27, 0},    {"down", 0x28, 0},
    };
    for (const Named& n : kNamed)
        if (key == n.name) {
            k.virtualKey = n.vk;
            k.character = n.ch;
            return k;
        }
    // F1 to F24 map to consecutive codes: F5 gives 0x6F + 5 = 0x74. F0, F25 and longer names fall
    // through and are refused, and a lone f is read as a letter.
    if (key.size() >= 2 && key[0] == 'f') {
        int f = 0;
        if (number(key.substr(1), f) && f >= 1 && f <= 24) {
            k.virtualKey = 0x6F + f;
            return k;
        }
    }
    if (rest.size() == 1 && std::isprint(static_cast<unsigned char>(rest[0]))) {
        const char c = rest[0];
        k.character = c;
        if (std::isalpha(static_cast<unsigned char>(c))) {
            k.virtualKey = std::toupper(static_cast<unsigned char>(c));
            // An uppercase letter alone is typed with Shift; with Ctrl or Alt ("Ctrl+S") the
            // letter names the key whatever its case.
            if (std::isupper(static_cast<unsigned char>(c)) && !k.ctrl && !k.alt) k.shift = true;
            // Ctrl with a letter types the control character (Ctrl+A is 1).
            if (k.ctrl) k.character = static_cast<char>(k.virtualKey - 'A' + 1);
            else if (k.shift) k.character = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            k.virtualKey = c;
        } else {
            k.virtualKey = c == ' ' ? 0x20 : 0;
        }
        // With Alt the key types nothing, even for a letter or a digit.
        if (k.alt) k.character = 0;
        return k;
    }
    return std::nullopt;
}

}  // namespace ui::script
