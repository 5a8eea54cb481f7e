#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace ferry {
namespace {

// In the child: closes every descriptor above standard error and runs the shell. Only
// async-signal-safe calls here, since the parent may be anything.
[[noreturn]] void execShell(const char* commandLine) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    if (syscall(SYS_close_range, 3u, ~0u, 0u) != 0) {
        for (int fd = 3; fd < 1024; ++fd) close(fd);
    }
    const char* argv[] = {"sh", "-c", commandLine, nullptr};
    execve("/bin/sh", const_cast<char* const*>(argv), environ);
    _exit(127);
}

pid_t waitFor(pid_t pid, int* status) {
    pid_t r;
    do {
        r = waitpid(pid, status, 0);
    } while (r < 0 && errno == EINTR);
    return r;
}

}  // namespace

int startDetached(const std::string& commandLine) {
    // The child starts a grandchild and ends at once; the grandchild, adopted by the system,
    // runs the command. Its id comes back through a pipe.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return 0;
    const pid_t middle = fork();
    if (middle < 0) {
        close(fds[0]);
        close(fds[1]);
        return 0;
    }
    if (middle == 0) {
        const pid_t grandchild = fork();
        if (grandchild == 0) execShell(commandLine.c_str());
        const int id = grandchild > 0 ? grandchild : 0;
        [[maybe_unused]] ssize_t w = write(fds[1], &id, sizeof id);
        _exit(0);
    }
    close(fds[1]);
    int id = 0;
    ssize_t n;
    do {
        n = read(fds[0], &id, sizeof id);
    } while (n < 0 && errno == EINTR);
    close(fds[0]);
    int status = 0;
    waitFor(middle, &status);
    return n == static_cast<ssize_t>(sizeof id) ? id : 0;
}

bool runAndWait(const std::string& commandLine) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) execShell(commandLine.c_str());
    int status = 0;
    return waitFor(child, &status) == child;
}

}  // namespace ferry
