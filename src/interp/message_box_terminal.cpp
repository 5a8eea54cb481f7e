// The dialogs without a desktop: on the terminal when the user is there to answer, else as a
// line on standard error.
//
// On the terminal the dialog takes the alternate screen, so whatever the console shows stays
// as it was and comes back when the dialog closes. The user picks a button by its accelerator
// letter (or the first letter of a button without one), moves between buttons with the arrow
// keys or Tab and presses Enter, or presses Escape when the dialog allows it.
#include <unistd.h>

#include <chrono>
#include <thread>

#include "host/runtime.h"
#include "interp/console/terminal_guard.h"
#include "interp/message_box.h"

namespace ferry {
namespace {

constexpr int kKeyEnter = 13, kKeyEscape = 27, kKeyTab = 9, kKeyLeft = -75, kKeyRight = -77, kKeyShiftTab = -15;

// Window text is Windows-1252; the terminal shows UTF-8.
void appendWindowsText(std::string& out, const std::string& text) {
    static const char16_t kHigh[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    for (unsigned char c : text) {
        if (c == '\n') {
            out += "\r\n  ";
            continue;
        }
        if (c == '\r') continue;
        if (c < 0x20 || c == 0x7F) {
            out += ' ';
            continue;
        }
        const unsigned u = c < 0x80 ? c : c < 0xA0 ? kHigh[c - 0x80] : c;
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
}

const char* iconWord(DialogIcon icon) {
    switch (icon) {
    case DialogIcon::Error: return "(x) ";
    case DialogIcon::Question: return "(?) ";
    case DialogIcon::Warning: return "(!) ";
    case DialogIcon::Information: return "(i) ";
    default: return "";
    }
}

// The letter that picks a button: the one after "&", else the caption's first letter.
char acceleratorOf(const std::string& caption) {
    const size_t amp = caption.find('&');
    const char c = amp != std::string::npos && amp + 1 < caption.size() ? caption[amp + 1] : caption.empty() ? 0 : caption[0];
    return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
}

// A button as "[ Yes ]" with the accelerator underlined, in reverse video when it has focus.
void appendButton(std::string& out, const std::string& caption, bool focused) {
    out += focused ? "\x1b[7m[ " : "[ ";
    const size_t amp = caption.find('&');
    for (size_t i = 0; i < caption.size(); ++i) {
        if (i == amp) continue;
        const bool underline = amp != std::string::npos && i == amp + 1;
        if (underline) out += "\x1b[4m";
        appendWindowsText(out, std::string(1, caption[i]));
        if (underline) out += "\x1b[24m";
    }
    out += focused ? " ]\x1b[27m" : " ]";
}

void draw(Runtime& rt, const DialogRequest& r, size_t focus) {
    std::string s = "\x1b[H\x1b[2J\r\n  \x1b[1m";
    appendWindowsText(s, r.caption);
    s += "\x1b[22m\r\n\r\n  ";
    s += iconWord(r.icon);
    appendWindowsText(s, r.text);
    s += "\r\n\r\n  ";
    for (size_t i = 0; i < r.buttons.size(); ++i) {
        if (i) s += "  ";
        appendButton(s, r.buttons[i].caption, i == focus);
    }
    s += "\r\n";
    rt.out.write(s);
    rt.out.flush();
}

int presentOnTerminal(Runtime& rt, const DialogRequest& r) {
    rt.out.write("\x1b[?1049h");
    terminal::noteOutputChange(terminal::enteredAlternateScreen);
    size_t focus = r.defaultButton < r.buttons.size() ? r.defaultButton : 0;
    int result = -1;
    while (result < 0) {
        draw(rt, r, focus);
        while (!rt.console.keyPressed()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const int key = rt.console.readKey();
        if (key == kKeyEnter) {
            if (r.buttons[focus].result != 0) result = r.buttons[focus].result;
        } else if (key == kKeyEscape) {
            if (r.escapeResult != 0) result = r.escapeResult;
        } else if (key == kKeyRight || key == kKeyTab) {
            focus = (focus + 1) % r.buttons.size();
        } else if (key == kKeyLeft || key == kKeyShiftTab) {
            focus = (focus + r.buttons.size() - 1) % r.buttons.size();
        } else if (key > 0 && key < 256) {
            const char c = static_cast<char>(key >= 'a' && key <= 'z' ? key - 32 : key);
            for (size_t i = 0; i < r.buttons.size(); ++i) {
                if (acceleratorOf(r.buttons[i].caption) != c) continue;
                focus = i;
                if (r.buttons[i].result != 0) result = r.buttons[i].result;
                break;
            }
        }
    }
    rt.out.write("\x1b[?1049l");
    rt.out.flush();
    terminal::forgetOutputChange(terminal::enteredAlternateScreen);
    return result;
}

}  // namespace

int presentWithoutDesktop(Runtime& rt, const DialogRequest& r) {
    if (r.buttons.empty()) return 0;
    const DialogButton& def = r.buttons[r.defaultButton < r.buttons.size() ? r.defaultButton : 0];
    const int defaultResult = def.result != 0 ? def.result : r.escapeResult;
    if (rt.sandboxed) return defaultResult;  // never waits for a user
    if (::isatty(0) == 1 && rt.out.isTerminal()) return presentOnTerminal(rt, r);

    std::string line;
    if (!r.caption.empty()) line = r.caption + ": ";
    line += r.text;
    line += '\n';
    for (size_t done = 0; done < line.size();) {
        const ssize_t n = ::write(2, line.data() + done, line.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return defaultResult;
}

}  // namespace ferry
