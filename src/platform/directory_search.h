// The directory search: a path pattern and an attribute set give the matching entries of one
// directory, one at a time, described as Windows describes them (attribute bits, an 8.3
// short name, the packed DOS date-time stamp).
//
// How Linux entries are described:
// - hidden (2): the name starts with a dot ("." and ".." excepted);
// - read-only (1): the user may not write it by its permission bits (owner, group or others,
//   whichever applies to the user);
// - system (4): anything that is neither a regular file nor a directory (devices, pipes,
//   sockets, dangling links);
// - directory (16); archive (32): every regular file;
// - the short name: empty when the name already fits 8.3 (ignoring case), else synthesised
//   as Windows does: upper case, blanks, extra dots and other invalid characters dropped or
//   replaced by "_", the first six characters, "~N" and up to three extension characters,
//   N counting up (with fewer base characters from ~10) until no other entry of the
//   directory has that short name.
// An entry is found when its name matches the pattern and it has no hidden, system or
// directory attribute that the attribute set leaves out (read-only and archive entries are
// always found). "." and ".." are entries of every directory except a drive's folder and the
// Linux root, as they are of every Windows directory except a root.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace ferry {

enum : uint32_t {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faSysFile = 0x04,
    faVolumeID = 0x08,
    faDirectory = 0x10,
    faArchive = 0x20,
};

struct DirectoryEntry {
    std::string name;
    std::string shortName;
    uint64_t size = 0;
    uint32_t attributes = 0;
    // Last write, seconds since 1970 (UTC); before any search the zero time of Windows
    // (1 January 1601).
    int64_t writeTime = -11644473600;
    uint32_t stamp = 0;     // packed DOS date-time of the last write in local time; 0 outside 1980-2107
};

// The entry at a Linux path, described as above (no short name); false when nothing is there.
// For the Windows-style attribute queries outside a search.
bool describeEntry(const std::string& linuxPath, DirectoryEntry& entry);

// Whether a name matches a Windows wildcard pattern, ignoring ASCII letter case: "*" any
// characters, "?" one character or none at the end of the name or before a dot, "*.*" every
// name, a pattern ending in "." a name without extension, and a pattern ending in ".*" also
// the name without that dot.
bool matchesWildcard(std::string_view name, std::string_view pattern);

// The short 8.3 name Windows would give `name`, or "" when the name is a valid 8.3 name;
// `taken` holds the short names given before, which the new one must differ from.
std::string shortNameFor(std::string_view name, const std::unordered_set<std::string>& taken);

// The packed DOS date-time stamp (date in the high 16 bits) of a time in local time; 0 when
// the year is outside 1980 to 2107.
uint32_t dosDateTime(int64_t unixTime);

class DirectorySearch {
public:
    // Starts a search for a program's path pattern (through the path mapper) with an
    // attribute set; false (and the search closed) when nothing matches.
    bool first(std::string_view programPattern, uint32_t attributes);
    // Moves to the next matching entry; false (and the search closed) when there is none.
    bool next();
    // The entry found last (kept after the search closes).
    const DirectoryEntry& current() const { return current_; }

private:
    std::vector<DirectoryEntry> found_;
    size_t at_ = 0;
    bool open_ = false;
    DirectoryEntry current_;
};

}  // namespace ferry
