// The working state of one evaluation: two 8-entry stacks and the result-kind flag. Frames
// are kept per nesting depth in the runtime and reused, so their strings keep their capacity
// and numeric work never allocates.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/messages.h"
#include "host/runtime_error.h"

namespace ferry {

constexpr int kStackEntries = 8;
enum : uint8_t { kindNumber = 0, kindText = 1 };

struct EvalFrame {
    double num[kStackEntries];
    std::string str[kStackEntries];
    int nc = 0;  // number stack count
    int sc = 0;  // string stack count
    uint8_t flag = kindText;
    // A number delivered alongside a text result (the line reader's number output).
    bool hasNumberOutput = false;
    double numberOutput = 0;

    void reset() {
        nc = sc = 0;
        flag = kindText;
        hasNumberOutput = false;
        num[0] = 0;
        str[0].clear();
    }
    [[gnu::always_inline]] void pushNumber(double v) {
        if (nc >= kStackEntries) [[unlikely]]
            raise(msg::kStackFull);
        num[nc++] = v;
        flag = kindNumber;
    }
    // The string stack entry to fill with a new value; the caller assigns into it.
    std::string& pushTextSlot() {
        if (sc >= kStackEntries) [[unlikely]]
            raise(msg::kStackFull);
        flag = kindText;
        return str[sc++];
    }
    void pushText(std::string_view s) { pushTextSlot().assign(s.data(), s.size()); }
};

}  // namespace ferry
