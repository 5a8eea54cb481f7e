/*
 * Checks host services that follow Windows and DOS behaviour: wildcard matching, short 8.3 names,
 * packed DOS date-time stamps, the date, time and timer built-ins with the sleep statement, and
 * refused port access. The clock and port tests build small code images by hand, token then
 * operands then tkEnd, load them into a fresh Runtime and evaluate or execute them directly. The
 * stamp test sets TZ to UTC only for its own span, and the port test forks so that its drop of
 * privilege stays in the child.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <unordered_set>
#include <vector>

#include "expr/evaluator.h"
#include "host/runtime.h"
#include "host/runtime_error.h"
#include "interp/codes.h"
#include "interp/statement_table.h"
#include "platform/directory_search.h"

namespace ferry {
namespace {

// A pattern ending in a dot or in dot-star also matches a name with no extension, trailing
// question marks may match nothing, and an empty pattern matches no name.
TEST(Wildcards, MatchAsWindowsDoes) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"ReadMe.txt", "*.*", true},   {"README", "*.*", true},        {"readme.txt", "README.TXT", true},
        {"a.txt", "*.TXT", true},      {"a.txt.bak", "*.txt", false},  {"a.txt.bak", "*.bak", true},
        {"abc", "a?c", true},          {"ac", "a?c", false},           {"a", "a??", true},
        {"ab", "a??", true},           {"abcd", "a??", false},         {"a.c", "a??.c", true},
        {"readme", "*.", true},        {"read.me", "*.", false},       {"readme", "readme.*", true},
        {"readme.x", "readme.*", true}, {"readmex", "readme.*", false}, {"x", "", false},
        {"a*b", "a*b", true},          {"aXXXb", "a*b", true},         {"aXXXc", "a*b", false},
    };
    for (const auto& c : cases) EXPECT_EQ(matchesWildcard(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

// A name that does not fit 8.3 becomes up to six upper-case characters, with spaces and extra dots
// dropped and + = [ ] turned into _, then ~1, with the extension cut to three.
TEST(ShortNames, AreMadeOnlyForNamesThatDoNotFit) {
    const std::unordered_set<std::string> none;
    struct Case {
        const char* name;
        const char* shortName;
    } cases[] = {
        {"README.TXT", ""},
        {"readme.txt", ""},  // fits, whatever the case
        {"Long File Name.html", "LONGFI~1.HTM"},
        {"a.b.c.txt", "ABC~1.TXT"},
        {".bashrc", "BASHRC~1"},
        {"x+y=z[1].dat", "X_Y_Z_~1.DAT"},
        {"abcdefghi", "ABCDEF~1"},
        {"file.jpeg", "FILE~1.JPE"},
    };
    for (const auto& c : cases) EXPECT_EQ(shortNameFor(c.name, none), c.shortName) << c.name;

    std::unordered_set<std::string> taken;
    // With ~1 to ~9 all taken, the base shrinks to five characters so that ~10 still fits in
    // eight.
    for (int k = 1; k <= 9; ++k) taken.insert("LONGFI~" + std::to_string(k) + ".HTM");
    EXPECT_EQ(shortNameFor("Long File Ten.html", taken), "LONGF~10.HTM");
}

TEST(DosStamps, PackTheLocalDateAndTime) {
    setenv("TZ", "UTC", 1);
    tzset();
    // 5 March 2007 09:05:07: date 27 << 9 | 3 << 5 | 5, time 9 << 11 | 5 << 5 | 7 / 2.
    EXPECT_EQ(dosDateTime(1173085507), (13925u << 16) | 18595u);
    // DOS years count from 1980 in seven bits, so times before 1980 or after 2107 pack as 0.
    EXPECT_EQ(dosDateTime(0), 0u);  // 1970: before the DOS epoch
    EXPECT_EQ(dosDateTime(4354819200), 0u);  // 2108
    unsetenv("TZ");
    tzset();
}

// A built-in without arguments, evaluated on its own.
std::string evalBuiltinText(uint8_t number) {
    Runtime rt;
    rt.code.load({tkBuiltin, number, tkEnd});
    EvalFrame& f = evalExpression(rt);
    // A result of another kind gives an empty text, which then fails the comparisons in the
    // callers.
    return f.flag == kindText ? f.str[0] : std::string();
}

TEST(Clock, DateAndTimeAreLocalAndPadded) {
    char want[32];
    time_t now = time(nullptr);
    tm lt{};
    localtime_r(&now, &lt);
    strftime(want, sizeof want, "%m-%d-%Y", &lt);
    EXPECT_EQ(evalBuiltinText(bfDate), want);
    const std::string t = evalBuiltinText(bfTime);
    ASSERT_EQ(t.size(), 8u);
    EXPECT_EQ(t[2], ':');
    EXPECT_EQ(t[5], ':');

    Runtime rt;
    rt.code.load({tkBuiltin, bfTimer, tkEnd});
    const double first = evalNumber(rt);
    // Sleep for 0.25 s: the statement's operand, then the timer again.
    std::vector<uint8_t> sleep = {tkLiteral, vtDouble};
    const double quarter = 0.25;
    const auto* b = reinterpret_cast<const uint8_t*>(&quarter);
    sleep.insert(sleep.end(), b, b + 8);
    sleep.push_back(tkEnd);
    rt.code.load(sleep);
    executeTableStatement(rt, stSleep);
    rt.code.load({tkBuiltin, bfTimer, tkEnd});
    const double second = evalNumber(rt);
    // The lower bound leaves a little slack for timer rounding; the upper one catches a sleep that
    // runs far too long.
    EXPECT_GE(second - first, 0.245);
    EXPECT_LT(second - first, 5.0);
}

// Port access in a child without the raw-I/O privilege (an ordinary user): every port
// statement and function is the run-time error "Privileged instruction", never a crash.
TEST(Ports, RefusedAccessIsARunTimeError) {
    // Forking keeps the setuid and any crash inside the child, and alarm turns a hang into a
    // signal that fails WIFEXITED.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(20);
        if (getuid() == 0 && setuid(65534) != 0) _exit(3);
        const std::vector<uint8_t> port = {tkLiteral, vtLong, 0x80, 0, 0, 0, tkEnd};
        int refused = 0;
        for (int form = 0; form < 4; ++form) {
            Runtime rt;
            std::vector<uint8_t> code;
            // Forms 0 and 1 are the two port input functions, with the port as their argument;
            // forms 2 and 3 are the output statements, given two operands that are both the same
            // literal.
            if (form < 2) {
                code = {tkBuiltin, static_cast<uint8_t>(form == 0 ? bfPortInByte : bfPortInWord)};
                code.insert(code.end(), port.begin(), port.end());
                code.push_back(tkEnd);
            } else {
                code = port;
                code.insert(code.end(), port.begin(), port.end());
            }
            rt.code.load(code);
            try {
                if (form < 2)
                    evalExpression(rt);
                else
                    executeTableStatement(rt, form == 2 ? stPortOut : stPortOutWord);
            } catch (const RuntimeError& e) {
                if (std::string(e.what()) == "Privileged instruction") ++refused;
            }
        }
        // _exit skips the test framework's exit handlers in the child; status 0 only when all four
        // forms raised the expected error.
        _exit(refused == 4 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child crashed or hung";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace ferry
