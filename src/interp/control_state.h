// The state of the control-flow statements, global to all runs and call levels: the loop
// stack of counting loops, the local-subroutine return table and the selector slots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ferry {

// One counting loop: where its variable lives, its limit and its step.
struct LoopRecord {
    uint8_t scope = 0;  // 1 global, anything else local to the current call level
    uint8_t type = 0;
    uint16_t index = 0;
    double limit = 0;
    double step = 0;
    // A long global stepped by a whole number (the step truncated, not 0): that number, and the
    // bound the stepped value is compared with in integers (see prepareWholeLoop); 0 otherwise.
    int32_t wholeStep = 0;
    int64_t wholeBound = 0;
    uint8_t* wholeVariable = nullptr;  // the long global's bytes (global pools never move)
};

struct SelectorSlot {
    double number = 0;
    std::string text;
    uint8_t kind = 0;  // 1 text
};

constexpr int kGosubDepth = 101;
constexpr int kSelectorSlots = 11;

struct ControlState {
    std::vector<LoopRecord> loops;  // the innermost loop is the last
    int32_t gosubReturn[kGosubDepth] = {};
    int gosubDepth = 0;
    SelectorSlot selectors[kSelectorSlots];
    int currentSelector = 0;
};

}  // namespace ferry
