// The console layer: the screen model, its view on the terminal, the key reader and the
// standard-input readers, behind the operations the console statements and built-ins use.
//
// When standard output is a terminal the model is drawn there; when it is not, printed text
// goes out as plain bytes and the screen operations change only the model. Nothing is drawn
// and no terminal mode is switched until a statement or key read needs it.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "interp/console/key_decoder.h"
#include "interp/console/screen_model.h"
#include "interp/console/standard_input.h"
#include "interp/console/terminal_view.h"

namespace ferry {

class TextOutput;

class Console {
public:
    explicit Console(TextOutput& out);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    const ScreenModel& model() const { return model_; }

    // Text of the print statements (console form already applied), CR LF included.
    void print(std::string_view text);
    // Bytes straight to standard output (stStdOut): no translation, the model does not see them.
    void writeRaw(std::string_view bytes);
    void goTo(int x, int y);
    void cursorShape(int size);
    void clear();
    void textColour(int32_t c);
    void textBackground(int32_t c);
    void title(std::string_view text);
    void screenPoke(uint32_t offset, uint16_t value);
    void pagePoke(int page, uint32_t offset, uint16_t value) { model_.pagePoke(page, offset, value); }
    void pageWrite(int page, std::string_view text) { model_.pageWrite(page, text); }
    void pageNewLine() { model_.pageNewLine(); }
    void copyPage(int from, int to);
    void saveScreen(int page) { model_.saveScreen(page); }

    // Keys: whether one is waiting, and the code of the next key press (0 when none).
    void setModifierKeys(bool on);
    bool keyPressed();
    int readKey();

    // Standard input as lines or blocks; the terminal reads them in its line mode.
    std::string readLine();
    std::string readInput(size_t n);

    // A tone of `frequency` Hz for `milliseconds` (silent at 18 Hz or less).
    void sound(int frequency, int milliseconds);

    // Puts the terminal back as the program found it; the program may go on using the console.
    void finish();
    // Leaves the raw key-reading mode (until the next key read), so that another program
    // started on the same terminal reads it in its ordinary line mode.
    void releaseKeys() { leaveKeyMode(); }

private:
    bool onTerminal() const;
    void show();  // draws the model when the terminal shows it
    void activate();
    void enterKeyMode();
    void leaveKeyMode();
    void collectKeys();
    void waitWhenIdle();

    TextOutput& out_;
    ScreenModel model_;
    TerminalView view_;
    StandardInput input_;
    std::deque<KeyEvent> keys_;
    std::string draw_;  // control sequences of one operation, written at once
    bool modifierKeys_ = false;
    bool keyMode_ = false;          // standard input is in raw mode for key reading
    bool inputIsTerminal_ = true;   // until a first try to switch it says otherwise
    bool protocolPushed_ = false;   // the terminal reports every key as a sequence
    // Empty key polls that followed each other with next to nothing done in between.
    int emptyPolls_ = 0;                              // empty polls in a row
    std::chrono::nanoseconds emptyPollGap_{};         // their running average distance
    std::chrono::steady_clock::time_point lastEmptyPoll_{};
};

}  // namespace ferry
