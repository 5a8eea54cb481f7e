// The file built-ins: the current directory, whether a file or directory exists, and the
// directory search (one search record for the whole program).
#include <sys/stat.h>

#include <ctime>

#include "expr/builtin_args.h"
#include "expr/builtin_table.h"
#include "host/runtime.h"
#include "interp/codes.h"
#include "platform/directory_search.h"
#include "platform/path_mapper.h"

namespace ferry {
namespace {

void currentDir(Runtime&, EvalFrame& f) {
    f.flag = kindText;
    f.pushText(currentDirectory());
}

// 1 when the path names an existing entry that is (or is not) a directory.
bool exists(const std::string& programPath, bool directory) {
    // A path that mapPath cannot map counts as not existing, with no error raised.
    const MappedPath m = mapPath(programPath);
    struct stat st{};
    return m.ok() && stat(m.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) == directory;
}

void fileExists(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    f.pushNumber(exists(evalText(rt), false) ? 1 : 0);
}

void dirExists(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    f.pushNumber(exists(evalText(rt), true) ? 1 : 0);
}

void pushCurrentName(Runtime& rt, EvalFrame& f, bool found) {
    // A failed first or next search pushes the empty text, which ends a program's search loop.
    f.pushText(found ? rt.system.search.current().name : std::string());
}

void dirFirst(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    const std::string pattern = evalText(rt);
    // Only the low byte of the rounded attributes reaches the search.
    const uint32_t attributes = static_cast<uint32_t>(evalRound(rt)) & 0xFF;
    pushCurrentName(rt, f, rt.system.search.first(pattern, attributes));
}

void dirNext(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    pushCurrentName(rt, f, rt.system.search.next());
}

void dirName(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    f.pushText(rt.system.search.current().name);
}

// The last-write time in local time as H:MM; the date as stored (UTC) as M-D-YYYY.
void dirTime(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    const time_t t = static_cast<time_t>(rt.system.search.current().writeTime);
    tm lt{};
    // If the time cannot be converted, the empty text is pushed.
    if (!localtime_r(&t, &lt)) {
        f.pushText("");
        return;
    }
    char text[32];
    // The hour is not padded and the minutes take two digits, so 9 hours 5 minutes gives 9:05.
    std::snprintf(text, sizeof text, "%d:%02d", lt.tm_hour, lt.tm_min);
    f.pushText(text);
}

void dirDate(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    const time_t t = static_cast<time_t>(rt.system.search.current().writeTime);
    tm ut{};
    if (!gmtime_r(&t, &ut)) {
        f.pushText("");
        return;
    }
    char text[32];
    // tm_mon counts from 0 and tm_year from 1900, hence the +1 and +1900.
    std::snprintf(text, sizeof text, "%d-%d-%d", ut.tm_mon + 1, ut.tm_mday, ut.tm_year + 1900);
    f.pushText(text);
}

void dirSize(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    // Only the low 32 bits of the size are kept, read as signed, so a 3 GiB file gives a negative
    // number.
    f.pushNumber(static_cast<int32_t>(static_cast<uint32_t>(rt.system.search.current().size)));
}

void dirAttributes(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    f.pushNumber(rt.system.search.current().attributes);
}

void dirShortName(Runtime& rt, EvalFrame& f) {
    f.flag = kindText;
    f.pushText(rt.system.search.current().shortName);
}

void dirStamp(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    // The stamp is narrowed to int32_t before it is pushed.
    f.pushNumber(static_cast<int32_t>(rt.system.search.current().stamp));
}

}  // namespace

void registerFileBuiltins(BuiltinTable& t) {
    t[bfCurrentDir] = currentDir;
    t[bfFileExists] = fileExists;
    t[bfDirExists] = dirExists;
    t[bfDirFirst] = dirFirst;
    t[bfDirNext] = dirNext;
    t[bfDirName] = dirName;
    t[bfDirTime] = dirTime;
    t[bfDirSize] = dirSize;
    t[bfDirAttributes] = dirAttributes;
    t[bfDirShortName] = dirShortName;
    t[bfDirDate] = dirDate;
    t[bfDirStamp] = dirStamp;
}

}  // namespace ferry
