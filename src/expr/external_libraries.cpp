#include "expr/external_libraries.h"

#include <dlfcn.h>

#include "expr/stand_ins/stand_in.h"
#include "platform/path_mapper.h"

namespace ferry {

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

LibraryTable::~LibraryTable() {
    for (const LoadedLibrary& e : entries_)
        if (e.module) dlclose(e.module);
}

const LoadedLibrary* LibraryTable::find(std::string_view name) const {
    for (const LoadedLibrary& e : entries_)
        if (equalNoCase(e.name, name)) return &e;
    return nullptr;
}

// The Windows system libraries are answered by the stand-ins; every other name goes to the
// platform's loader: a bare file name as it is written (the loader searches its folders), a
// name with a backslash or a drive letter through the path rules. A handle is a number of
// Ferry's own, nonzero and distinct per load, shaped like a module base address.
LoadedLibrary LibraryTable::lookupOrLoad(const std::string& name, const std::string& file) {
    if (const LoadedLibrary* e = find(name)) return *e;
    LoadedLibrary e;
    e.name = name;
    e.standIn = standInLibraryName(file);
    if (e.standIn.empty() && !file.empty()) {
        const bool windowsPath = file.find('\\') != std::string::npos || (file.size() >= 2 && file[1] == ':');
        const std::string path = windowsPath ? mapPath(file).path : file;
        if (!path.empty()) e.module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (!e.standIn.empty() || e.module) e.handle = 0x10000000 + 0x10000 * (++loads_ & 0x3FFF);
    entries_.push_back(std::move(e));
    return entries_.back();
}

void LibraryTable::forget(std::string_view name) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (equalNoCase(it->name, name)) {
            entries_.erase(it);
            return;
        }
}

void* findExport(const LoadedLibrary& library, const std::string& function) {
    if (!library.module) return nullptr;
    dlerror();
    return dlsym(library.module, function.c_str());
}

}  // namespace ferry
