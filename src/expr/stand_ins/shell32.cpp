// shell32 stand-in: ShellExecuteA opens documents, folders and URLs with the desktop's
// opener (xdg-open) and runs programs as child processes. The name is always handed over as
// one argument of its own, never inside a shell command, so no name can change what runs.
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "expr/stand_ins/stand_in_functions.h"
#include "expr/stand_ins/stand_in_paths.h"
#include "host/runtime.h"

namespace ferry::standin {
namespace {

constexpr uint32_t kStarted = 42;        // any value above 32 means success
constexpr uint32_t kNoAssociation = 31;  // SE_ERR_NOASSOC: nothing can open it

bool isUrl(const std::string& s) {
    return s.find("://") != std::string::npos || s.rfind("mailto:", 0) == 0;
}

// Starts argv[0] (looked up in PATH) in `dir` without waiting for it: an intermediate child
// starts it and ends at once, so no child is left for the runtime to collect. Returns
// whether the program could be started.
bool startDetached(const std::vector<std::string>& args, const std::string& dir) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return false;
    const pid_t middle = fork();
    if (middle < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (middle == 0) {
        const pid_t child = fork();
        if (child == 0) {
            if (!dir.empty() && chdir(dir.c_str()) != 0) {
                const int e = errno;
                [[maybe_unused]] ssize_t w = write(report[1], &e, sizeof e);
                _exit(127);
            }
            execvp(argv[0], argv.data());
            const int e = errno;
            [[maybe_unused]] ssize_t w = write(report[1], &e, sizeof e);
            _exit(127);
        }
        _exit(child < 0 ? 1 : 0);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t n;
    while ((n = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
}

}  // namespace

// ShellExecuteA(window, verb, file, parameters, directory, show): a value above 32 when it
// started, 2 (ERROR_FILE_NOT_FOUND) for a missing file, 31 when nothing can open it.
uint32_t shellExecute(StandInCall& call) {
    const std::string file = call.text(2);
    const std::string parameters = call.text(3);
    std::string dir;
    if (call.address(4)) {
        const std::string d = call.text(4);
        if (!d.empty()) dir = hostPath(d).path;
        char full[PATH_MAX];
        if (!dir.empty() && realpath(dir.c_str(), full)) dir = full;
    }
    call.rt.out.flush();
    if (isUrl(file)) return startDetached({"xdg-open", file}, dir) ? kStarted : kNoAssociation;

    std::string path = hostPath(file).path;
    if (!dir.empty() && !path.empty() && path[0] != '/') path = dir + "/" + path;
    struct stat st;
    if (file.empty() || stat(path.c_str(), &st) != 0) {
        standInLastError() = kErrorFileNotFound;
        return kErrorFileNotFound;
    }
    if (S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0) {
        // A program: its parameters are a command line of its own, read by the shell as the
        // run statements read theirs; the program's path is the shell's $0, never parsed.
        if (path.find('/') == std::string::npos) path = "./" + path;
        return startDetached({"/bin/sh", "-c", "exec \"$0\" " + parameters, path}, dir) ? kStarted : kErrorFileNotFound;
    }
    return startDetached({"xdg-open", path}, dir) ? kStarted : kNoAssociation;
}

}  // namespace ferry::standin
