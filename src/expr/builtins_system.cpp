// The system built-ins: the tick count, today's date and the time, the environment, starting
// a program, the value registers and the processor's input ports.
#include <chrono>
#include <cstdlib>
#include <ctime>

#include "expr/builtin_args.h"
#include "expr/builtin_table.h"
#include "host/messages.h"
#include "host/runtime.h"
#include "host/runtime_error.h"
#include "interp/codes.h"
#include "platform/child_process.h"
#include "platform/ports.h"

namespace ferry {
namespace {

// Milliseconds since the machine started, as Windows counts them: a 32-bit count read as a
// signed value (negative after 24.8 days), in seconds.
void timer(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    if (rt.sandboxed) return f.pushNumber(0);  // a sandboxed run's output follows from its image alone
    // The steady clock counts from the machine's start (it stands still while the machine sleeps).
    const uint64_t ms = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
    f.pushNumber(static_cast<int32_t>(static_cast<uint32_t>(ms)) * 0.001);
}

tm localNow(const Runtime& rt) {
    const time_t now = rt.sandboxed ? 0 : time(nullptr);
    tm lt{};
    localtime_r(&now, &lt);
    return lt;
}

void date(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    const tm lt = localNow(rt);
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", lt.tm_mon + 1, lt.tm_mday, lt.tm_year + 1900);
    f.pushText(text);
}

void timeOfDay(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    const tm lt = localNow(rt);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", lt.tm_hour, lt.tm_min, lt.tm_sec);
    f.pushText(text);
}

// The name ends at a zero byte, where Windows would see it end.
void environment(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    std::string name = evalText(rt);
    name.resize(name.find('\0') == std::string::npos ? name.size() : name.find('\0'));
    const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
    f.pushText(value ? value : "");
}

// The child's process id is the program's handle to it; 0 when it cannot start. The show
// state is accepted and has no meaning here.
void runProgram(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    const std::string command = evalText(rt);
    evalRound(rt);
    if (rt.sandboxed) {
        f.pushNumber(0);
        return;
    }
    rt.out.flush();
    rt.console.releaseKeys();
    f.pushNumber(startDetached(command));
}

void pushRegister(Runtime& rt, EvalFrame& f, const std::string& text, double number) {
    if (rt.system.registers.kind == kindText)
        f.pushText(text);
    else
        f.pushNumber(number);
}

void registerA(Runtime& rt, EvalFrame& f) { pushRegister(rt, f, rt.system.registers.textA, rt.system.registers.numberA); }
void registerB(Runtime& rt, EvalFrame& f) { pushRegister(rt, f, rt.system.registers.textB, rt.system.registers.numberB); }

void portInWord(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    const auto port = static_cast<uint16_t>(evalRound(rt));
    uint16_t value = 0;
    if (rt.sandboxed || !portRead16(port, value)) raise(msg::kPrivilegedInstruction);
    f.pushNumber(value);
}

void portInByte(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    const auto port = static_cast<uint16_t>(evalRound(rt));
    uint8_t value = 0;
    if (rt.sandboxed || !portRead8(port, value)) raise(msg::kPrivilegedInstruction);
    f.pushNumber(value);
}

}  // namespace

void registerSystemBuiltins(BuiltinTable& t) {
    t[bfTimer] = timer;
    t[bfDate] = date;
    t[bfTime] = timeOfDay;
    t[bfEnvironment] = environment;
    t[bfRunProgram] = runProgram;
    t[bfRegisterA] = registerA;
    t[bfRegisterB] = registerB;
    t[bfPortInWord] = portInWord;
    t[bfPortInByte] = portInByte;
}

}  // namespace ferry
