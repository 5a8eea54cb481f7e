// The loaded-library table of external calls: one entry per library a program has named,
// looked up without regard to letter case. A library that failed to load stays in the table
// with handle 0, so later calls fail at once without another attempt. Libraries are loaded on
// first use and released when the program ends (the table's destructor); an entry that the
// program forgets is dropped without being released.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ferry {

struct LoadedLibrary {
    std::string name;           // as entered: upper case by the full call form, as written by the short
    void* module = nullptr;     // the dlopen handle; null for a stand-in library and a failed load
    std::string standIn;        // the Windows library Ferry stands in for ("kernel32"), or ""
    int32_t handle = 0;         // the number programs see; 0 when loading failed
};

class LibraryTable {
public:
    LibraryTable() = default;
    LibraryTable(const LibraryTable&) = delete;
    LibraryTable& operator=(const LibraryTable&) = delete;
    ~LibraryTable();

    // The entry for `name`, loading the library named `file` and entering it under `name`
    // when the table has none. A copy: a callback during the call may load more libraries
    // and move the entries.
    LoadedLibrary lookupOrLoad(const std::string& name, const std::string& file);
    // The entry for `name`, or null.
    const LoadedLibrary* find(std::string_view name) const;
    // Drops the entry for `name` (if any) without releasing the library.
    void forget(std::string_view name);

private:
    std::vector<LoadedLibrary> entries_;
    int32_t loads_ = 0;
};

// Resolves a function of a loaded library: its machine entry point, or null.
void* findExport(const LoadedLibrary& library, const std::string& function);

bool equalNoCase(std::string_view a, std::string_view b);

}  // namespace ferry
