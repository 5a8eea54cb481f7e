// What external calls keep for the whole run: the loaded-library table and the native
// callback entries. Made on first use, so programs that call nothing outside pay nothing.
#pragma once

#include "expr/external_libraries.h"
#include "expr/native_callbacks.h"

namespace ferry {

struct Runtime;

struct NativeState {
    LibraryTable libraries;
    CallbackEntries callbacks;
};

NativeState& nativeState(Runtime& rt);

}  // namespace ferry
