/*
 * Lists one directory for a Windows-style search. DirectorySearch::first reads every name of the
 * mapped directory at once and sorts them. It gives each name that does not fit 8.3 a synthesised
 * short name, and keeps in found_ the entries that pass the wildcard and the attribute set. next
 * then hands them out one at a time through current_. describeEntry turns stat results into
 * attribute bits, size and the DOS stamp, for single paths as well.
 */
#include "platform/directory_search.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>

#include "platform/path_mapper.h"

namespace ferry {
namespace {

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Characters a short name may hold besides letters and digits.
bool shortNameChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    // Control characters, the blank and bytes above 0x7F never belong in a short name, so a name
    // holding any of them always gets a synthesised one.
    if (u >= 0x80 || u <= 0x20) return false;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

bool fitsShortName(std::string_view name) {
    // The first dot splits, so a second dot lands in the extension and fails shortNameChar:
    // "a.b.c" does not fit.
    const size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    if (dot != std::string_view::npos && ext.empty()) return false;
    for (char c : base)
        if (!shortNameChar(c)) return false;
    for (char c : ext)
        if (!shortNameChar(c)) return false;
    return true;
}

// The upper-case short-name form of part of a name: blanks and dots dropped, other invalid
// characters replaced by "_".
std::string shortNamePart(std::string_view part) {
    std::string out;
    for (char c : part) {
        if (c == ' ' || c == '.') continue;
        out += shortNameChar(c) ? upperAscii(c) : '_';
    }
    return out;
}

// Dynamic programme over the pattern from its last character: next is the column for p from j+1,
// cur the one being built, with i descending so cur[i+1] is ready for "*". Example: "A?" against
// "A": at i=1 the name has ended, so "?" matches nothing and the result is true.
bool wildcardCore(std::string_view n, std::string_view p) {
    // match[i][j]: n from i matches p from j; filled from the ends backwards.
    const size_t N = n.size(), M = p.size();
    std::vector<char> next(N + 1, 0), cur(N + 1, 0);
    next[N] = 1;  // j == M: only the empty rest of the name matches
    for (size_t j = M; j-- > 0;) {
        for (size_t i = N + 1; i-- > 0;) {
            bool m = false;
            const char pc = p[j];
            if (pc == '*') {
                m = next[i] || (i < N && cur[i + 1]);
            } else if (pc == '?') {
                m = (i < N && next[i + 1]) || ((i == N || n[i] == '.') && next[i]);
            } else {
                m = i < N && upperAscii(n[i]) == upperAscii(pc) && next[i + 1];
            }
            cur[i] = m;
        }
        std::swap(cur, next);
    }
    return next[0];
}

bool writableByUser(const struct stat& st) {
    // Only the class that applies to the effective user is checked, so an owner whose own write
    // bit is clear counts as read-only even when others may write.
    if (st.st_uid == geteuid()) return st.st_mode & S_IWUSR;
    if (st.st_gid == getegid()) return st.st_mode & S_IWGRP;
    return st.st_mode & S_IWOTH;
}

DirectoryEntry describe(const std::string& dir, const std::string& name) {
    DirectoryEntry e;
    describeEntry(dir == "/" ? "/" + name : dir + "/" + name, e);
    e.name = name;
    return e;
}

bool sameDirectory(const std::string& a, const std::string& b) {
    struct stat sa{}, sb{};
    // Device and inode are compared, so different spellings of one directory count as the same.
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Whether a program's directory part names a root: the Linux root or a drive's folder.
bool isRoot(std::string_view programDir, const std::string& linuxDir) {
    if (sameDirectory(linuxDir, "/")) return true;
    char letter = currentDrive();
    if (programDir.size() >= 2 && programDir[1] == ':') letter = programDir[0];
    return letter != 0 && sameDirectory(linuxDir, driveFolder(letter));
}

}  // namespace

bool describeEntry(const std::string& path, DirectoryEntry& e) {
    e = DirectoryEntry{};
    const size_t slash = path.find_last_of('/');
    e.name = slash == std::string::npos ? path : path.substr(slash + 1);
    struct stat st{};
    // stat follows links; lstat is the fallback, so a dangling link is still described and, being
    // neither directory nor regular file, becomes a system entry. False only when both calls fail.
    if (stat(path.c_str(), &st) != 0 && lstat(path.c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) {
        e.attributes = faDirectory;
    } else if (S_ISREG(st.st_mode)) {
        e.attributes = faArchive;
        e.size = static_cast<uint64_t>(st.st_size);
    } else {
        e.attributes = faSysFile;
    }
    if (!writableByUser(st)) e.attributes |= faReadOnly;
    // A lone "." is not hidden because the size test needs two characters.
    if (e.name.size() > 1 && e.name[0] == '.' && e.name != "..") e.attributes |= faHidden;
    e.writeTime = st.st_mtim.tv_sec;
    e.stamp = dosDateTime(e.writeTime);
    return true;
}

bool matchesWildcard(std::string_view name, std::string_view pattern) {
    if (pattern == "*" || pattern == "*.*") return true;
    if (!pattern.empty() && pattern.back() == '.') {
        while (!pattern.empty() && pattern.back() == '.') pattern.remove_suffix(1);
        return name.find('.') == std::string_view::npos && wildcardCore(name, pattern);
    }
    if (pattern.size() > 2 && pattern.substr(pattern.size() - 2) == ".*" && name.find('.') == std::string_view::npos &&
        wildcardCore(name, pattern.substr(0, pattern.size() - 2)))
        return true;
    return wildcardCore(name, pattern);
}

std::string shortNameFor(std::string_view name, const std::unordered_set<std::string>& taken) {
    if (name == "." || name == ".." || fitsShortName(name)) return {};
    std::string_view rest = name;
    while (!rest.empty() && rest.front() == '.') rest.remove_prefix(1);
    // Leading dots go and the last dot splits, so ".bashrc" gives base "BASHRC" with no extension.
    const size_t dot = rest.rfind('.');
    std::string base = shortNamePart(rest.substr(0, dot));
    std::string ext = dot == std::string_view::npos ? std::string() : shortNamePart(rest.substr(dot + 1));
    if (ext.size() > 3) ext.resize(3);
    if (base.empty()) base = "_";
    for (int k = 1;; ++k) {
        const std::string tail = "~" + std::to_string(k);
        // Fewer base characters are kept as the tail grows: "Long File Name.text" gives
        // LONGFI~1.TEX, while ~10 keeps only five characters.
        const size_t keep = std::min(base.size(), 8 - std::min<size_t>(tail.size(), 7));
        std::string candidate = base.substr(0, keep) + tail;
        if (!ext.empty()) candidate += "." + ext;
        if (!taken.count(candidate)) return candidate;
    }
}

uint32_t dosDateTime(int64_t unixTime) {
    const time_t t = static_cast<time_t>(unixTime);
    struct tm lt{};
    if (!localtime_r(&t, &lt)) return 0;
    const int year = lt.tm_year + 1900;
    // The DOS date holds year minus 1980 in seven bits, so years outside 1980 to 2107 give 0.
    if (year < 1980 || year > 2107) return 0;
    const uint32_t date = static_cast<uint32_t>(((year - 1980) << 9) | ((lt.tm_mon + 1) << 5) | lt.tm_mday);
    // Seconds are stored halved, so 59 packs as 29 and reads back as 58.
    const uint32_t time = static_cast<uint32_t>((lt.tm_hour << 11) | (lt.tm_min << 5) | (lt.tm_sec / 2));
    return date << 16 | time;
}

bool DirectorySearch::first(std::string_view programPattern, uint32_t attributes) {
    found_.clear();
    at_ = 0;
    open_ = false;
    // Only what precedes a NUL is the pattern.
    programPattern = programPattern.substr(0, programPattern.find('\0'));
    size_t split = std::string_view::npos;
    for (size_t i = 0; i < programPattern.size(); ++i)
        if (isSeparator(programPattern[i])) split = i;
    // With no separator, a drive prefix as in "C:*.txt" still splits after the colon, giving the
    // directory part "C:".
    if (split == std::string_view::npos && programPattern.size() >= 2 && programPattern[1] == ':') split = 1;
    const std::string_view dirPart = split == std::string_view::npos ? std::string_view() : programPattern.substr(0, split + 1);
    const std::string_view namePattern = programPattern.substr(dirPart.size());
    if (namePattern.empty()) return false;

    std::string dir = ".";
    if (!dirPart.empty()) {
        const MappedPath m = mapPath(dirPart);
        if (!m.ok()) return false;
        dir = m.path;
    }
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    std::vector<std::string> names;
    while (const dirent* e = readdir(d)) names.emplace_back(e->d_name);
    closedir(d);
    const bool root = isRoot(dirPart, dir);
    // "." and ".." first, then by name as Windows lists a directory: ignoring letter case.
    auto rank = [](const std::string& n) { return n == "." ? 0 : n == ".." ? 1 : 2; };
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        std::string ua = a, ub = b;
        for (char& c : ua) c = upperAscii(c);
        for (char& c : ub) c = upperAscii(c);
        // Names equal apart from case fall back to byte order, keeping the order strict.
        return ua != ub ? ua < ub : a < b;
    });

    // Every name already valid as 8.3 is reserved in upper case first, so no synthesised ~N name
    // equals a real one.
    std::unordered_set<std::string> taken;
    for (const std::string& n : names) {
        if (fitsShortName(n)) {
            std::string u = n;
            for (char& c : u) c = upperAscii(c);
            taken.insert(u);
        }
    }
    // Only the hidden, system, volume and directory bits can exclude; attributes 0 excludes all
    // four.
    const uint32_t excluded = ~attributes & (faHidden | faSysFile | faVolumeID | faDirectory);
    for (const std::string& n : names) {
        if ((n == "." || n == "..") && root) continue;
        std::string shortName;
        // Short names are made for every name in sorted order before the pattern test, so an
        // entry's ~N does not depend on the pattern.
        if (!fitsShortName(n) && n != "." && n != "..") {
            shortName = shortNameFor(n, taken);
            taken.insert(shortName);
        }
        if (!matchesWildcard(n, namePattern)) continue;
        DirectoryEntry e = describe(dir, n);
        if (e.attributes & excluded) continue;
        e.shortName = std::move(shortName);
        found_.push_back(std::move(e));
    }
    open_ = true;
    // Loads the first match into current_, or closes the search when found_ is empty.
    return next();
}

bool DirectorySearch::next() {
    if (!open_) return false;
    if (at_ >= found_.size()) {
        // After this, next returns false until first starts a new search.
        open_ = false;
        found_.clear();
        at_ = 0;
        return false;
    }
    current_ = std::move(found_[at_++]);
    return true;
}

}  // namespace ferry
