#include "interp/console/terminal_guard.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ferry::terminal {
namespace {

// Everything here is plain static data: a signal handler reads it.
struct termios savedModes;
volatile sig_atomic_t haveSavedModes = 0;
volatile sig_atomic_t rawNow = 0;
volatile sig_atomic_t changes = 0;
volatile sig_atomic_t finalRow = 0;
volatile sig_atomic_t finalLineFeed = 0;
volatile sig_atomic_t handlersInstalled = 0;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTSTP};
struct sigaction previous[sizeof kSignals / sizeof kSignals[0]];

void put(char*& p, const char* s) {
    while (*s) *p++ = *s++;
}

void putNumber(char*& p, int v) {
    char digits[12];
    int n = 0;
    do digits[n++] = static_cast<char>('0' + v % 10), v /= 10;
    while (v > 0);
    while (n > 0) *p++ = digits[--n];
}

void writeAll(const char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(1, p, n);
        if (w <= 0) return;
        p += w;
        n -= static_cast<size_t>(w);
    }
}

void applyRaw() {
    struct termios raw = savedModes;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(0, TCSANOW, &raw);
}

void restoreOutput() {
    const int c = changes;
    if (c == 0 && finalRow == 0) return;
    char buf[128];
    char* p = buf;
    if (c & pushedKeyboardProtocol) put(p, "\x1b[<u");
    if (c & enteredAlternateScreen) put(p, "\x1b[?1049l");
    if (finalRow > 0) {
        put(p, "\x1b[");
        putNumber(p, finalRow);
        put(p, ";1H");
        if (finalLineFeed) put(p, "\r\n");
    }
    if (c & changedColours) put(p, "\x1b[0m");
    if (c & changedCursorShape) put(p, "\x1b[0 q");
    if (c & changedCursorVisibility) put(p, "\x1b[?25h");
    if (c & pushedTitle) put(p, "\x1b[23;0t");
    writeAll(buf, static_cast<size_t>(p - buf));
    changes = 0;
    finalRow = 0;
}

int signalIndex(int sig) {
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
        if (kSignals[i] == sig) return static_cast<int>(i);
    return -1;
}


void onSignal(int sig) {
    const int saved = errno;
    const int i = signalIndex(sig);
    if (sig == SIGTSTP) {
        // Suspend with the terminal as the shell expects it, and take raw mode back on resume.
        const bool wasRaw = rawNow;
        if (haveSavedModes) ::tcsetattr(0, TCSANOW, &savedModes);
        ::signal(SIGTSTP, SIG_DFL);
        // The signal is blocked while its handler runs: unblock it, so the process stops here
        // and not again and again after the handler returns.
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTSTP);
        ::raise(SIGTSTP);
        ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
        // resumed here
        struct sigaction sa {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        ::sigaction(SIGTSTP, &sa, nullptr);
        if (wasRaw) applyRaw();
        errno = saved;
        return;
    }
    restoreTerminal();
    // Hand the signal to whoever had it before (a crash reporter, or the default action).
    if (i >= 0) ::sigaction(sig, &previous[i], nullptr);
    ::raise(sig);
    errno = saved;
}

void installHandlers() {
    if (handlersInstalled) return;
    handlersInstalled = 1;
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
        ::sigaction(kSignals[i], nullptr, &previous[i]);
        // A signal the process was started to ignore stays ignored.
        if (previous[i].sa_handler == SIG_IGN) continue;
        ::sigaction(kSignals[i], &sa, nullptr);
    }
}

}  // namespace

bool enterRawInput() {
    if (rawNow) return true;
    if (!haveSavedModes) {
        if (::isatty(0) != 1 || ::tcgetattr(0, &savedModes) != 0) return false;
        haveSavedModes = 1;
    }
    installHandlers();
    applyRaw();
    rawNow = 1;
    return true;
}

void leaveRawInput() {
    if (!rawNow) return;
    rawNow = 0;
    ::tcsetattr(0, TCSANOW, &savedModes);
}

void noteOutputChange(unsigned c) {
    installHandlers();
    changes = static_cast<sig_atomic_t>(changes | static_cast<int>(c));
}

void forgetOutputChange(unsigned c) { changes = static_cast<sig_atomic_t>(changes & ~static_cast<int>(c)); }

void setFinalCursorRow(int row, bool lineFeedAfter) {
    installHandlers();  // an interrupted drawing leaves the shell below it as well
    finalRow = row;
    finalLineFeed = lineFeedAfter;
}

void restoreTerminal() {
    if (rawNow) {
        rawNow = 0;
        ::tcsetattr(0, TCSANOW, &savedModes);
    }
    restoreOutput();
}

}  // namespace ferry::terminal
