// Drive scripts: input for a desktop program read from a text file, one command a line, so
// that programs run without a person (tests, unattended runs). This is the reader; the
// desktop layer carries the commands out whenever the program is in a message loop.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ui::script {

enum class Kind { Wait, Click, DblClick, Drag, Key, Type, Close, Snap, Menu, Answer };

// What a command acts on: a caption or text (first match in creation order), or a type and
// the object index (`#TBitBtns:2` or `#32:2`).
struct Target {
    std::string caption;
    std::string typeName;  // empty when the target is a caption
    int typeCode = -1;     // when given as a number
    int index = -1;
};

struct Command {
    Kind kind = Kind::Wait;
    int line = 0;
    int milliseconds = 0;  // wait
    Target target;
    bool hasPoint = false;  // click: X Y given
    int x = 0, y = 0;
    int toX = 0, toY = 0;  // drag: where the button is released
    bool right = false;   // click with the right button
    std::string text;     // key name, typed text, file, menu path, button caption
};

// Reads a script. A line that is not a command stops the reading with a message naming the
// line; the commands before it are kept.
struct Script {
    std::vector<Command> commands;
    std::string error;  // empty when every line was read
};
Script parse(const std::string& text);

// A key as the `key` command names it: `Enter`, `Esc`, `F1`, `a`, `Ctrl+S`, `Shift+Tab` ...
struct KeyStroke {
    int virtualKey = 0;  // Windows virtual-key code
    bool shift = false, ctrl = false, alt = false;
    char character = 0;  // the character the key types, 0 for none
};
std::optional<KeyStroke> parseKey(const std::string& name);

}  // namespace ui::script
