// The state of routine calls shared by every run: the call level, the eleven-slot call
// frames (numeric, string and by-reference parts, each in its own store), the
// return-position stack, the value lists of value-list calls and the function result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interp/record_stack.h"

namespace ferry {

constexpr int kSlotsPerFrame = 11;
constexpr int kInitialSlots = 50;
constexpr int kSlotGrowth = 12;

// A by-reference slot: what the index names (9 variant, 13 + t array of type t, 29 record,
// 30 to 115 object) and the index.
struct RefSlot {
    uint8_t kind = 0;
    uint16_t index = 0;
};

struct CallState {
    int32_t level = 0;

    // Slot s of frame f is entry 11 f + s of each store. The stores only grow.
    std::vector<double> numSlots = std::vector<double>(kInitialSlots, 0.0);
    std::vector<std::string> strSlots = std::vector<std::string>(kInitialSlots);
    std::vector<RefSlot> refSlots = std::vector<RefSlot>(kInitialSlots);

    RecordStack<int32_t> returnStack;
    // Every call level up to this one has its frame in the slot stores (a lower bound, since
    // the stores only grow): a call to a level seen before compares one number.
    int32_t readyLevel = 0;

    // Value lists of the value-list calls, numbered from 1.
    double valueNumbers[256] = {};
    std::string valueTexts[256];
    int numberCount = 0, textCount = 0;

    // The function result: kind (1 text), and one holder per kind.
    uint8_t resultKind = 0;
    std::string resultText;
    double resultNumber = 0;
};

}  // namespace ferry
