// Event dispatch: runs a program's event handler for an event the desktop raised. The
// event's parameters go into the frame of the current call level (numbers, texts and the
// Sender's descriptor, each into its slot), the code position is pushed, the call level
// raised and a nested run started at the handler; afterwards the code position moves back
// and by-reference parameters are read back from their slots.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace ferry {

struct Runtime;

// The process-wide event flags and the last mouse position.
struct EventFlags {
    bool busy = false;     // a form's resize or a mouse-move handler runs: mouse down/move dropped
    bool closing = false;  // a form closed without handler or with action 2
    bool drawing = false;  // an owner-draw handler runs
    int32_t mouseX = 0, mouseY = 0;
};

// One parameter of an event: a number, a text or an object descriptor in slot `slot`.
struct EventParam {
    enum Kind : uint8_t { Number, Text, Object } kind;
    int slot;
    double number = 0;
    std::string text;
    uint8_t type = 0;     // Object: the type code
    uint16_t index = 0;   // Object: the object index

    static EventParam num(int slot, double v) { return {Number, slot, v, {}, 0, 0}; }
    static EventParam str(int slot, std::string v) { return {Text, slot, 0, std::move(v), 0, 0}; }
    static EventParam object(int slot, uint8_t type, uint16_t index) { return {Object, slot, 0, {}, type, index}; }
};

// Runs the handler at `address` (0: nothing runs, false). Returns true when the handler ran
// to its end; an error inside it is swallowed: the code position, the call level and the
// return-position stack are put back as they were before the event, and false is returned.
bool runEventHandler(Runtime& rt, uint32_t address, std::initializer_list<EventParam> params);

// After runEventHandler returned true: the numeric slot `slot` of the event's frame,
// truncated to an integer (by-reference parameters).
int32_t eventResult(Runtime& rt, int slot);

}  // namespace ferry
