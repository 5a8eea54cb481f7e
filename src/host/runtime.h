// The runtime: every table the program's runs share, from the code stream to the variable
// store. One instance exists per running program; the statement loop, the evaluator and the
// object system all work on it. Later subsystems add their tables here, next to the ones
// they build on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "expr/eval_frame.h"
#include "expr/store.h"
#include "host/code_stream.h"
#include "host/desktop.h"
#include "host/regional_settings.h"
#include "interp/call_state.h"
#include "interp/console/console.h"
#include "interp/console/text_output.h"
#include "interp/control_state.h"
#include "objects/event_dispatch.h"
#include "interp/system_state.h"
#include "objects/object_registry.h"

namespace ferry {

namespace compiled {
class CodeCache;
}
struct NativeState;
class RegistryStore;

constexpr int kMaxResources = 201;

// Where the sections of the program image are.
struct ImageLayout {
    std::vector<uint32_t> resources;  // position of each resource's length field
    uint32_t dataBase = 0;            // first byte after the data section's length field
    uint32_t dataPointer = 0;         // next item to read from the data section
    uint32_t mainStart = 0;           // first statement of the main code
};

struct Runtime {
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // --- program image and host (start-up and shutdown) ---
    CodeStream code;
    ImageLayout layout;
    std::vector<std::string> commandLine;  // entry 0 is the program's path
    std::string programName;               // for the error report
    Bytes scratch;                         // resource scratch stream: the last fetched resource
    char decimalSeparator = '.';
    StartupRegionalSettings regional;  // named at start-up, read at the first use

    // --- statement interpreter ---
    // The compiled-code table (decoded statements by code position); none when the
    // program runs on the interpreter alone (FERRY_NO_COMPILE=1).
    std::unique_ptr<compiled::CodeCache> codeCache;
    bool compile = true;  // make the table when the main code starts
    CallState calls;
    ControlState control;
    uint32_t randomSeed = 0;
    TextOutput out;
    Console console{out};  // the text screen, keys and standard input; draws through `out`
    SystemState system;    // value registers, printer job, directory search

    // --- expressions and data ---
    Store store;
    std::vector<std::unique_ptr<EvalFrame>> evalFrames;  // one per nesting depth, reused
    int evalDepth = 0;
    std::unique_ptr<NativeState> native;  // external libraries and callbacks, made on first use
    // A sandboxed run's registry: in memory, private to the run and gone with it (an
    // ordinary run uses the user's registry file, shared by every run of the process).
    std::unique_ptr<RegistryStore> sandboxRegistry;

    // --- desktop: loaded on first need (host/desktop.h) ---
    DesktopSettings desktopSettings = desktopSettingsFromEnvironment();
    const DesktopApi* desktop = nullptr;
    EventFlags events;  // the event flags and the last mouse position (objects/event_dispatch.h)
    // --- object system ---
    ObjectStore objects;

    // --- nesting guard: runs and evaluations together ---
    int nesting = 0;
    int maxNesting = 0;
    uintptr_t stackLimit = 0;  // lowest stack address the interpreter may reach
    // Steps left before a run stops (the fuzz target's bound on endless loops); 0: no bound.
    uint64_t stepBudget = 0;
    // Statements until the statement loop's next poll (pollStatementLoop), and how many the
    // countdown started from.
    uint32_t pollCountdown = 1;
    uint32_t pollChunk = 1;
    // A sandboxed run (the fuzz target) never ends the process and never waits: statements
    // that would raise a run-time error instead. Its clock stands still (timer 0, the date
    // and time of the epoch, the clock seed 0), so two runs of one image print the same.
    bool sandboxed = false;
};

// Copies resource k into the scratch stream (position 0). Resource numbers outside the table
// are a run-time error.
void fetchResource(Runtime& rt, int k);

}  // namespace ferry
