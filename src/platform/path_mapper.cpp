/*
 * Turns a program's Windows-style path into a Linux path and keeps each drive's current directory.
 * mapPath picks where the walk starts (a drive's folder, a drive's current directory, "/" or "."),
 * splits the rest into components, resolves ".." inside drive folders, then checks each component
 * with lstat and falls back to a case-insensitive directory scan. changeDirectory maps the path,
 * calls chdir, then updates the process-wide DriveState: the drive being left keeps the directory
 * it was in. driveCurrentDirectory reads that state, so how "X:name" maps depends on earlier
 * changeDirectory calls.
 */
#include "platform/path_mapper.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace ferry {
namespace {

// The longest component splitComponents accepts after trimming; a longer one gives
// FilenameExcedRange.
constexpr size_t kMaxComponent = 255;

// The per-drive state: which drive is current, and the directory each drive was left in.
struct DriveState {
    // An upper-case letter, or 0 while no drive has been chosen.
    char current = 0;
    // Indexed by letter minus 'A'; an empty entry means the drive has none yet, so
    // driveCurrentDirectory falls back to the drive's folder.
    std::array<std::string, 26> remembered;
};

// One instance for the whole process, built on first use; resetDrives overwrites it.
DriveState& drives() {
    static DriveState state;
    return state;
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// ASCII only: bytes outside 'a' to 'z', including non-ASCII ones, pass through unchanged.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool hasDrive(std::string_view p) { return p.size() >= 2 && isLetter(p[0]) && p[1] == ':'; }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// A name with no letters cannot match under case folding except exactly, so mapPath skips the
// directory scan for it.
bool hasLetters(std::string_view s) {
    for (char c : s)
        if (isLetter(c)) return true;
    return false;
}

// Creates a directory and its missing parents; failures show up later as a missing folder.
void makeDirectories(const std::string& path) {
    // Calls mkdir on every prefix that ends before a '/', then on the whole path: "/a/b" tries
    // "/a", then "/a/b". Errors from mkdir, such as an existing directory, are ignored.
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}

std::string homeDirectory() {
    // HOME when set and non-empty, then the password database entry, then "/tmp".
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

std::string join(const std::string& dir, std::string_view name) {
    // A walk that starts at "." yields "name", not "./name".
    if (dir.empty() || dir == ".") return std::string(name);
    if (dir.back() == '/') return dir + std::string(name);
    return dir + "/" + std::string(name);
}

// The entry of `dir` whose name equals `name` apart from ASCII letter case, the first in
// byte order when several do; "" when none does.
std::string findIgnoringCase(const std::string& dir, std::string_view name) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    std::string best;
    while (const dirent* e = readdir(d)) {
        std::string_view entry = e->d_name;
        // Keeps the smallest match in byte order, so with both "ABC" and "abc" present, "ABC" wins
        // because upper-case letters sort lower.
        if (sameIgnoringCase(entry, name) && (best.empty() || entry < best)) best = entry;
    }
    closedir(d);
    return best;
}

// Splits the text after any root into components: separators collapse, "." goes, trailing
// dots and blanks are dropped (a component left empty by that is "." too).
WinError splitComponents(std::string_view rest, std::vector<std::string>& out) {
    size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && isSeparator(rest[i])) ++i;
        size_t j = i;
        while (j < rest.size() && !isSeparator(rest[j])) ++j;
        std::string_view part = rest.substr(i, j - i);
        i = j;
        if (part.empty() || part == ".") continue;
        if (part != "..") {
            while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.remove_suffix(1);
            if (part.empty()) continue;
        }
        if (part.size() > kMaxComponent) return WinError::FilenameExcedRange;
        out.emplace_back(part);
    }
    return WinError::Success;
}

// Resolves ".." within a drive's folder: it removes the previous component and never climbs
// above the folder.
void resolveParents(std::vector<std::string>& parts) {
    std::vector<std::string> kept;
    for (auto& p : parts) {
        // "a/../../b" keeps only "b": the second ".." finds nothing left to remove and is dropped.
        if (p == "..") {
            if (!kept.empty()) kept.pop_back();
        } else {
            kept.push_back(std::move(p));
        }
    }
    parts = std::move(kept);
}

// The components of `dir` below `folder`, when `dir` is `folder` or inside it.
bool componentsBelow(const std::string& dir, const std::string& folder, std::vector<std::string>& out) {
    std::string base = folder;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    if (dir == base) return true;
    // The trailing '/' keeps a folder "/d/x" from matching "/d/xy".
    const std::string prefix = base == "/" ? base : base + "/";
    if (dir.compare(0, prefix.size(), prefix) != 0) return false;
    // False when a component below the folder is too long; mapPath then starts from dir itself.
    return splitComponents(std::string_view(dir).substr(prefix.size()), out) == WinError::Success;
}

// The directory a drive-relative path ("D:name") starts from.
std::string driveCurrentDirectory(char letter) {
    const char u = upper(letter);
    // For the current drive, the live process directory wins over the remembered one; the
    // remembered one is used only if getcwd fails.
    if (drives().current == u) {
        std::string cwd = currentDirectory();
        if (!cwd.empty()) return cwd;
    }
    const std::string& kept = drives().remembered[u - 'A'];
    return kept.empty() ? driveFolder(u) : kept;
}

}  // namespace

// Any errno value not listed becomes InvalidParameter.
WinError winErrorFromErrno(int e) {
    switch (e) {
    case 0: return WinError::Success;
    case ENOENT: return WinError::FileNotFound;
    case ENOTDIR: return WinError::PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return WinError::AccessDenied;
    case EEXIST: return WinError::AlreadyExists;
    case ENOTEMPTY: return WinError::DirNotEmpty;
    case ENAMETOOLONG: return WinError::FilenameExcedRange;
    case ENOSPC:
    case EDQUOT: return WinError::DiskFull;
    case EXDEV: return WinError::NotSameDevice;
    case EBUSY:
    case ETXTBSY: return WinError::SharingViolation;
    case EMFILE:
    case ENFILE: return WinError::TooManyOpenFiles;
    default: return WinError::InvalidParameter;
    }
}

std::string driveFolder(char letter) {
    if (!isLetter(letter)) return {};
    const std::string variable = std::string("FERRY_DRIVE_") + upper(letter);
    if (const char* set = std::getenv(variable.c_str()); set && *set) {
        std::string folder = set;
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        return folder;
    }
    std::string data;
    // XDG_DATA_HOME counts only when it is an absolute path.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        data = xdg;
    } else {
        data = homeDirectory() + "/.local/share";
    }
    std::string folder = data + "/ferry/drives/" + lower(letter);
    struct stat st{};
    if (stat(folder.c_str(), &st) != 0) makeDirectories(folder);
    return folder;
}

MappedPath mapPath(std::string_view programPath) {
    // The path ends at the first zero byte; without one, find gives npos and the whole text is
    // kept.
    std::string_view p = programPath.substr(0, programPath.find('\0'));
    if (p.size() >= 4 && p.substr(0, 4) == "\\\\?\\") p.remove_prefix(4);  // the long-path prefix
    if (p.empty()) return {{}, WinError::PathNotFound};
    // Two leading separators with at least one backslash is a UNC name; "//x" is left as a Linux
    // path.
    if (p.size() >= 2 && isSeparator(p[0]) && isSeparator(p[1]) && (p[0] == '\\' || p[1] == '\\'))
        return {{}, WinError::BadNetPath};

    // Where the walk starts, and whether ".." is resolved by name inside a drive's folder.
    std::string start;
    std::vector<std::string> parts;
    bool inDrive = false;
    std::string_view rest = p;
    if (hasDrive(p)) {
        const char letter = p[0];
        rest = p.substr(2);
        start = driveFolder(letter);
        inDrive = true;
        if (rest.empty() || !isSeparator(rest[0])) {
            const std::string dir = driveCurrentDirectory(letter);
            // Inside the folder, dir's components go first so ".." can climb through them; outside
            // it, dir is the start and ".." still cannot go above it.
            if (!componentsBelow(dir, start, parts)) start = dir;  // a directory outside the folder
        }
    } else if (p[0] == '\\' && drives().current != 0) {
        start = driveFolder(drives().current);
        inDrive = true;
    } else if (isSeparator(p[0])) {
        start = "/";
    } else {
        start = ".";
    }
    if (WinError e = splitComponents(rest, parts); e != WinError::Success) return {{}, e};
    // Outside a drive, ".." stays in the path and the kernel resolves it.
    if (inDrive) resolveParents(parts);

    std::string path = start;
    bool missing = false;  // below a missing name nothing exists, so nothing is looked up
    struct stat st{};
    for (const std::string& part : parts) {
        std::string exact = join(path, part);
        // lstat treats a symbolic link as present without following it. After the first missing
        // name, the remaining components are appended as written.
        if (!missing && lstat(exact.c_str(), &st) != 0) {
            std::string found = hasLetters(part) ? findIgnoringCase(path, part) : std::string();
            if (found.empty()) {
                missing = true;
            } else {
                exact = join(path, found);
            }
        }
        path = std::move(exact);
    }
    // The limit applies to the final Linux path.
    if (path.size() >= PATH_MAX) return {{}, WinError::FilenameExcedRange};
    return {std::move(path), WinError::Success};
}

char currentDrive() { return drives().current; }

std::string currentDirectory() {
    // Empty when getcwd fails, for example because the directory was removed or its path is too
    // long.
    std::vector<char> buf(PATH_MAX);
    if (!getcwd(buf.data(), buf.size())) return {};
    return buf.data();
}

WinError changeDirectory(std::string_view programPath) {
    const MappedPath m = mapPath(programPath);
    if (!m.ok()) return m.error;
    // Taken before chdir so that it can be stored for the drive being left.
    const std::string before = currentDirectory();
    if (chdir(m.path.c_str()) != 0) return winErrorFromErrno(errno);

    // The same trimming as in mapPath, to tell which drive the path names.
    std::string_view p = programPath.substr(0, programPath.find('\0'));
    if (p.size() >= 4 && p.substr(0, 4) == "\\\\?\\") p.remove_prefix(4);
    DriveState& d = drives();
    char now = d.current;
    if (hasDrive(p)) {
        now = upper(p[0]);
    } else if (p[0] == '/' || (p[0] == '\\' && d.current == 0)) {
        now = 0;  // a Linux absolute path is on no drive
    }
    if (now != d.current && d.current != 0) d.remembered[d.current - 'A'] = before;
    d.current = now;
    // Stores the Linux directory chdir actually reached.
    if (now != 0) d.remembered[now - 'A'] = currentDirectory();
    return WinError::Success;
}

WinError changeDrive(std::string_view drive) {
    if (drive.empty() || !isLetter(drive[0])) return WinError::InvalidDrive;
    // "D:" alone is drive-relative, so mapPath resolves it to D's remembered directory, or to its
    // folder when D has none.
    return changeDirectory(std::string{drive[0], ':'});
}

void resetDrives() { drives() = DriveState{}; }

}  // namespace ferry
