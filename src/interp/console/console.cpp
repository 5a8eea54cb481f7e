#include "interp/console/console.h"

#include <algorithm>

#include <termios.h>
#include <unistd.h>

#include "interp/console/sound.h"
#include "interp/console/terminal_guard.h"
#include "interp/console/text_output.h"

namespace ferry {
namespace {
// How long the rest of an escape sequence may take to arrive before a lone ESC counts as the
// Escape key.
constexpr int kSequenceWaitMs = 30;
// A program that polls for a key in a tight loop would keep a core busy. After a run of
// kIdleRun empty polls that came on average less than kQuickPoll apart, each poll waits up to
// kIdleWaitMs for input before it answers empty: the loop then costs next to nothing, and a
// key still ends the wait at once. A program that works between its polls (an animation's
// frame) never polls that quickly, and is not slowed. The distance is a running average
// (each new gap weighs 1/16): a single long gap — the process set aside on a busy machine —
// only lifts it for a few dozen polls, where requiring every gap to be short never let an
// idle loop settle on a loaded machine.
constexpr auto kQuickPoll = std::chrono::microseconds(10);
constexpr int kIdleRun = 1000;
constexpr int kIdleWaitMs = 5;
// The keyboard protocol flags asked for while lone modifier keys are reported: disambiguate,
// report every key as a sequence, and say the text a key types.
constexpr const char* kPushProtocol = "\x1b[>25u";
constexpr const char* kPopProtocol = "\x1b[<u";
}  // namespace

Console::Console(TextOutput& out) : out_(out) {
    // Keys typed before the program started are not meant for it.
    if (::isatty(0) == 1) ::tcflush(0, TCIFLUSH);
}

Console::~Console() { finish(); }

bool Console::onTerminal() const { return out_.isTerminal(); }

void Console::show() {
    if (!view_.active()) return;
    view_.present(draw_, model_);
    out_.write(draw_);
    draw_.clear();
}

void Console::activate() {
    if (!onTerminal()) return;
    if (!view_.active()) view_.activate(draw_, out_.fd());
    show();
}

void Console::print(std::string_view text) {
    if (!onTerminal()) {
        out_.write(text);
        model_.print(text);
        return;
    }
    if (view_.active()) {
        if (model_.print(text) > 0) draw_ += '\a';
        show();
        return;
    }
    view_.stream(draw_, text, model_.attribute());
    model_.print(text);
    out_.write(draw_);
    draw_.clear();
}

void Console::writeRaw(std::string_view bytes) {
    out_.write(bytes);
    view_.forgetCursor();
}

void Console::goTo(int x, int y) {
    model_.goTo(x, y);
    activate();
}

void Console::cursorShape(int size) {
    model_.setCursorShape(size);
    if (!onTerminal()) return;
    view_.cursorShape(draw_, model_);
    out_.write(draw_);
    draw_.clear();
}

void Console::clear() {
    model_.clear();
    activate();
}

void Console::textColour(int32_t c) {
    model_.textColour(c);
    show();
}

void Console::textBackground(int32_t c) {
    model_.textBackground(c);
    show();
}

void Console::title(std::string_view text) {
    if (!onTerminal()) return;
    view_.title(draw_, text);
    out_.write(draw_);
    draw_.clear();
}

void Console::screenPoke(uint32_t offset, uint16_t value) {
    model_.screenPoke(offset, value);
    activate();
}

void Console::copyPage(int from, int to) {
    model_.copyPage(from, to);
    if (to == 0) activate();
}

void Console::setModifierKeys(bool on) {
    modifierKeys_ = on;
    if (!keyMode_ || !onTerminal()) return;
    if (on && !protocolPushed_) {
        out_.write(kPushProtocol);
        protocolPushed_ = true;
        terminal::noteOutputChange(terminal::pushedKeyboardProtocol);
    } else if (!on && protocolPushed_) {
        out_.write(kPopProtocol);
        protocolPushed_ = false;
        terminal::forgetOutputChange(terminal::pushedKeyboardProtocol);
    }
}

void Console::enterKeyMode() {
    if (keyMode_ || !inputIsTerminal_) return;
    out_.flush();
    keyMode_ = terminal::enterRawInput();
    inputIsTerminal_ = keyMode_;  // a pipe or file: keys are decoded from its bytes as they are
    if (keyMode_) setModifierKeys(modifierKeys_);
}

void Console::leaveKeyMode() {
    if (!keyMode_) return;
    if (protocolPushed_) {
        out_.write(kPopProtocol);
        protocolPushed_ = false;
        terminal::forgetOutputChange(terminal::pushedKeyboardProtocol);
    }
    terminal::leaveRawInput();
    keyMode_ = false;
}

// Decodes every complete key in the input buffer. A sequence cut short gets a moment to
// arrive in full; what is still missing then is decoded as it stands.
void Console::collectKeys() {
    input_.fillAvailable(0);
    for (;;) {
        const std::string_view bytes = input_.pending();
        if (bytes.empty()) return;
        KeyEvent key;
        size_t n = decodeKey(bytes, true, key);
        if (n == 0) {
            if (input_.fillAvailable(kSequenceWaitMs)) continue;
            n = decodeKey(input_.pending(), false, key);
        }
        input_.consume(n);
        if (key.valid) keys_.push_back(key);
    }
}

bool Console::keyPressed() {
    enterKeyMode();
    if (keys_.empty()) collectKeys();
    if (keys_.empty()) waitWhenIdle();
    if (!keys_.empty()) emptyPolls_ = 0;
    return !keys_.empty();
}

void Console::waitWhenIdle() {
    const auto now = std::chrono::steady_clock::now();
    const auto gap = std::min<std::chrono::nanoseconds>(now - lastEmptyPoll_, std::chrono::seconds(1));
    if (emptyPolls_ == 0) emptyPollGap_ = std::chrono::seconds(1);  // a new run starts busy
    emptyPollGap_ += (gap - emptyPollGap_) / 16;
    if (emptyPolls_ < kIdleRun) ++emptyPolls_;
    if (emptyPolls_ >= kIdleRun && emptyPollGap_ < kQuickPoll) {
        out_.flush();
        if (!input_.atEnd() && input_.fillAvailable(kIdleWaitMs))
            collectKeys();
        else if (input_.atEnd())  // no key can come any more: wait all the same
            ::usleep(kIdleWaitMs * 1000);
    }
    lastEmptyPoll_ = std::chrono::steady_clock::now();
}

int Console::readKey() {
    if (!keyPressed()) return 0;
    while (!keys_.empty()) {
        const KeyEvent key = keys_.front();
        keys_.pop_front();
        if (key.down) return keyCode(key, modifierKeys_);
    }
    return 0;
}

std::string Console::readLine() {
    leaveKeyMode();
    out_.flush();
    std::string line = input_.readLine();
    // A terminal echoed the line and the Enter key; the screen shows them, so does the model.
    if (onTerminal() && ::isatty(0) == 1) {
        model_.print(line);
        model_.print("\r\n");
        view_.assumeShown(model_);
        show();
    }
    return line;
}

std::string Console::readInput(size_t n) {
    leaveKeyMode();
    out_.flush();
    return input_.readUpTo(n);
}

void Console::sound(int frequency, int milliseconds) {
    out_.flush();
    playTone(frequency, milliseconds);
}

void Console::finish() {
    leaveKeyMode();
    if (view_.active()) view_.noteFinalPosition(model_);
    out_.flush();
    terminal::restoreTerminal();
    // The terminal is the shell's again: a later finish (the runtime's own end after an error
    // report) must not move the cursor back over what was written since.
    view_ = TerminalView{};
}

}  // namespace ferry
