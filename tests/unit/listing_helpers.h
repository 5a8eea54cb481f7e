// Helpers for unit tests that run small listings inside the test process.
#pragma once

#include <string>
#include <vector>

#include "host/program.h"
#include "host/runtime.h"
#include "listing/listing.h"

namespace ferry::testing {

// Assembles a listing and loads it; returns whether a main code follows.
inline bool load(Runtime& rt, const std::string& listing) {
    return loadImage(rt, listing::assemble(listing));
}

// Assembles, loads and runs a listing's main code.
inline void runListing(Runtime& rt, const std::string& listing) {
    if (load(rt, listing)) runMainCode(rt);
}

}  // namespace ferry::testing
