// What the modules registered for each type: the creation hooks and the member functions
// that dispatch jumps through. Internal to the object system.
#pragma once

#include <array>
#include <memory>

#include "objects/object_registry.h"

namespace ferry {

struct MemberSlot {
    MemberStatementFn statement = nullptr;
    MemberExpressionFn expression = nullptr;
};

struct TypeRegistration {
    CreateObjectFn create = nullptr;
    DeclareRecordFn declareRecord = nullptr;
    std::unique_ptr<std::array<MemberSlot, 256>> members;  // null: no module registered members
    bool providerAsked = false;
};

// The registration of one type code (the built-in modules register on first use).
TypeRegistration& typeRegistration(uint8_t type);

// Asks the type provider (once per type) to register what the type lacks.
void provideType(Runtime& rt, uint8_t type);

}  // namespace ferry
