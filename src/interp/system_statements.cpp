// The system statements: ending the process at once, waiting, the decimal separator, the
// value registers, the environment and the command-line list.
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "expr/builtin_args.h"
#include "expr/evaluator.h"
#include "expr/store_access.h"
#include "host/program.h"
#include "host/runtime.h"
#include "host/runtime_error.h"
#include "interp/codes.h"
#include "interp/statement_table.h"

namespace ferry {
namespace {

// Ends the process with status 0 at once, without the shutdown; output already written
// stays written and the terminal is left as the program found it.
void execTerminate(Runtime& rt) {
    if (rt.sandboxed) raise("Terminated");
    // Flushes the output and gives the terminal back; a failed write of standard output is
    // reported and ends the process with status 1.
    std::_Exit(finishOutput(rt, 0));
}

// Waits Trunc(seconds * 1000) milliseconds. A negative time waits not at all (Windows would
// take it as an unsigned count of about 49 days).
void execSleep(Runtime& rt) {
    const int32_t ms = trunc32(evalNumber(rt) * 1000.0);
    rt.out.flush();  // what was printed before the pause is seen during it
    if (ms <= 0 || rt.sandboxed) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));  // resumes after signals
}

// The decimal separator of every number/text conversion that honours it: the first
// character of a text (an empty text changes nothing), or the character with the code of a
// number.
void execDecimalSeparator(Runtime& rt) {
    EvalFrame& f = evalExpression(rt);
    if (f.flag == kindText) {
        if (!f.str[0].empty()) rt.decimalSeparator = f.str[0][0];
    } else {
        rt.decimalSeparator = static_cast<char>(static_cast<uint8_t>(trunc32(f.num[0]) % 256));
    }
}

// A text goes into the register's text part, a number into its number part; the kind flag
// shared by both registers follows the last value stored.
void setRegister(Runtime& rt, std::string& text, double& number) {
    EvalFrame& f = evalExpression(rt);
    ValueRegisters& r = rt.system.registers;
    if (f.flag == kindText) {
        text.swap(f.str[0]);
        r.kind = kindText;
    } else {
        number = f.num[0];
        r.kind = kindNumber;
    }
}

void execSetRegisterA(Runtime& rt) { setRegister(rt, rt.system.registers.textA, rt.system.registers.numberA); }
void execSetRegisterB(Runtime& rt) { setRegister(rt, rt.system.registers.textB, rt.system.registers.numberB); }

// "NAME=VALUE", or "NAME VALUE" when there is no "=": the name ends at the first "=", or
// without one at the first blank. An empty name (or one Linux cannot hold) changes nothing.
void execSetEnv(Runtime& rt) {
    const std::string text = evalText(rt);
    size_t p = text.find('=');
    if (p == std::string::npos) p = text.find(' ');
    if (p == std::string::npos || p == 0) return;
    const std::string name = text.substr(0, p);
    const std::string value = text.substr(p + 1);
    if (name.find('\0') != std::string::npos) return;
    setenv(name.c_str(), value.substr(0, value.find('\0')).c_str(), 1);
}

// Entry i of the command-line list := the value; the list grows with empty entries to reach it.
void execSetCommandArg(Runtime& rt) {
    const int32_t i = evalTrunc(rt);
    std::string value = evalText(rt);
    if (i < 0) raiseListIndex(i);
    if (static_cast<size_t>(i) >= rt.commandLine.size()) {
        if (i >= (1 << 24)) raise(msg::kOutOfMemory);
        rt.commandLine.resize(static_cast<size_t>(i) + 1);
    }
    rt.commandLine[static_cast<size_t>(i)].swap(value);
}

}  // namespace

void registerSystemStatements(StatementTable& t) {
    t[stTerminate] = execTerminate;
    t[stSleep] = execSleep;
    t[stDecimalSeparator] = execDecimalSeparator;
    t[stSetRegisterA] = execSetRegisterA;
    t[stSetRegisterB] = execSetRegisterB;
    t[stSetEnv] = execSetEnv;
    t[stSetCommandArg] = execSetCommandArg;
}

}  // namespace ferry
