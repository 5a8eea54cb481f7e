// Notification-area icon records (object type 71): 51 records of 88 bytes in the layout of
// the shell's notification-icon structure, zero at start-up. A declaration sets the size
// (88) and the icon identifier (the executable's module handle); the program fills the rest
// member by member and hands the record's address to an external call.
#pragma once

#include <cstdint>

#include "objects/object.h"

namespace ferry {

struct Runtime;

class TNotifyIconData : public Object {
public:
    static constexpr int kSize = 88;
    static constexpr int kTipOffset = 24;
    static constexpr int kTipBytes = 64;
    uint8_t bytes[kSize] = {};
};

TNotifyIconData& notifyIconRecord(Runtime& rt, int32_t index);

// The handle of the running executable's module: the address it is loaded at.
int32_t moduleInstanceHandle();

}  // namespace ferry
