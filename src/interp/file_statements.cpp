// The file-system statements: changing directory and drive (a failure is a run-time error),
// creating and removing directories, deleting and renaming files (failures ignored). Every
// path goes through the path mapper.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "expr/builtin_args.h"
#include "host/format_message.h"
#include "host/runtime.h"
#include "host/runtime_error.h"
#include "interp/codes.h"
#include "interp/file_system.h"
#include "interp/statement_table.h"
#include "platform/path_mapper.h"

namespace ferry {

std::string ioErrorMessage(WinError error) {
    switch (error) {
    case WinError::FileNotFound: return msg::kFileNotFound;
    case WinError::PathNotFound: return msg::kInvalidFilename;
    case WinError::TooManyOpenFiles: return msg::kTooManyOpenFiles;
    case WinError::AccessDenied: return msg::kFileAccessDenied;
    default: return formatMessage(msg::kIoError, static_cast<int>(error));
    }
}

bool moveFile(const std::string& from, const std::string& to) {
    const MappedPath a = mapPath(from), b = mapPath(to);
    if (!a.ok() || !b.ok()) return false;
    struct stat sa{}, sb{};
    if (lstat(a.path.c_str(), &sa) != 0) return false;
    // An existing target is never replaced, unless it is the same entry under another
    // spelling (a change of letter case only).
    if (lstat(b.path.c_str(), &sb) == 0 && (sa.st_dev != sb.st_dev || sa.st_ino != sb.st_ino)) return false;
    std::string target = b.path;
    if (a.path == b.path) {
        // The target was found as the source itself: the new spelling is the one written.
        std::string_view name = to;
        name = name.substr(0, name.find('\0'));
        while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
        const size_t cut = name.find_last_of("/\\:");
        if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
        const size_t slash = target.rfind('/');
        target = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + std::string(name);
    }
    if (std::rename(a.path.c_str(), target.c_str()) == 0) return true;
    if (errno != EXDEV || !S_ISREG(sa.st_mode)) return false;
    // Another file system: a file is copied and the original deleted.
    FILE* in = std::fopen(a.path.c_str(), "rb");
    if (!in) return false;
    FILE* out = std::fopen(target.c_str(), "wbx");
    if (!out) {
        std::fclose(in);
        return false;
    }
    char buf[1 << 16];
    bool ok = true;
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;)
        if (std::fwrite(buf, 1, n, out) != n) ok = false;
    ok = ok && !std::ferror(in);
    std::fclose(in);
    ok = std::fclose(out) == 0 && ok;
    if (!ok) {
        std::remove(target.c_str());
        return false;
    }
    chmod(target.c_str(), sa.st_mode & 07777);
    return std::remove(a.path.c_str()) == 0;
}

namespace {

// A sandboxed run (the fuzz target) evaluates the operands and leaves the file system alone.
void execChDir(Runtime& rt) {
    const std::string path = evalText(rt);
    if (rt.sandboxed) return;
    const WinError e = changeDirectory(path);
    if (e != WinError::Success) raise(ioErrorMessage(e));
}

// Only the first two characters count ("D:\work" changes to drive D).
void execChDrive(Runtime& rt) {
    const std::string text = evalText(rt);
    if (rt.sandboxed) return;
    const WinError e = changeDirectory(text.substr(0, 2));
    if (e != WinError::Success) raise(ioErrorMessage(e));
}

void execMkDir(Runtime& rt) {
    const MappedPath m = mapPath(evalText(rt));
    if (m.ok() && !rt.sandboxed) mkdir(m.path.c_str(), 0777);
}

void execRmDir(Runtime& rt) {
    const MappedPath m = mapPath(evalText(rt));
    if (m.ok() && !rt.sandboxed) rmdir(m.path.c_str());
}

// Deletes a file; a directory is not a file and stays.
void execKill(Runtime& rt) {
    const MappedPath m = mapPath(evalText(rt));
    if (m.ok() && !rt.sandboxed) unlink(m.path.c_str());
}

void execRename(Runtime& rt) {
    const std::string from = evalText(rt);
    const std::string to = evalText(rt);
    if (!rt.sandboxed) moveFile(from, to);
}

}  // namespace

void registerFileStatements(StatementTable& t) {
    t[stChDir] = execChDir;
    t[stChDrive] = execChDrive;
    t[stMkDir] = execMkDir;
    t[stRmDir] = execRmDir;
    t[stKill] = execKill;
    t[stRename] = execRename;
}

}  // namespace ferry
