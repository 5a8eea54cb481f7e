// The stand-in table built from stand_ins.def, its lookup, and the argument access that the
// stand-ins share.
#include <algorithm>
#include <cstring>

#include "expr/external_libraries.h"
#include "expr/machine_memory.h"
#include "expr/stand_ins/stand_in.h"
#include "expr/stand_ins/stand_in_functions.h"

namespace ferry {

const std::vector<StandIn>& standIns() {
    static const std::vector<StandIn> table = {
#define FERRY_STAND_IN(library, name, implementation, differs) {#library, #name, standin::implementation, differs},
#include "expr/stand_ins/stand_ins.def"
#undef FERRY_STAND_IN
    };
    return table;
}

namespace {

// The Windows system libraries that programs call directly; a library without functions in
// the table (gdi32) still loads, and its functions are not found.
constexpr std::string_view kLibraries[] = {"kernel32", "user32", "shell32", "winmm", "advapi32", "gdi32"};

// The file name of a library without its folder and without ".dll".
std::string_view baseName(std::string_view name) {
    const size_t cut = name.find_last_of("\\/:");
    if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
    if (name.size() > 4 && equalNoCase(name.substr(name.size() - 4), ".dll")) name.remove_suffix(4);
    return name;
}

}  // namespace

std::string standInLibraryName(std::string_view library) {
    const std::string_view base = baseName(library);
    for (std::string_view known : kLibraries)
        if (equalNoCase(base, known)) return std::string(known);
    return {};
}

bool isStandInLibrary(std::string_view library) { return !standInLibraryName(library).empty(); }

const StandIn* findStandIn(std::string_view library, std::string_view function) {
    const std::string lib = standInLibraryName(library);
    for (const StandIn& s : standIns()) {
        if (s.library != lib) continue;
        if (equalNoCase(s.function, function)) return &s;
        // The ANSI function answers to its name without the suffix too.
        if (s.function.size() == function.size() + 1 && s.function.back() == 'A' &&
            equalNoCase(s.function.substr(0, function.size()), function))
            return &s;
    }
    return nullptr;
}

uint32_t& standInLastError() {
    thread_local uint32_t lastError = 0;
    return lastError;
}

// --- argument access ---

uint32_t StandInCall::u32(size_t i) const {
    if (i >= args_.size()) return 0;
    const NativeArg& a = args_[i];
    if (a.type == 0 || a.type >= 30) return static_cast<uint32_t>(a.pointer);
    if (a.type == 6 || a.type == 7) return static_cast<uint32_t>(static_cast<int64_t>(a.number));
    return static_cast<uint32_t>(a.integer);
}

uintptr_t StandInCall::address(size_t i) const {
    if (i >= args_.size()) return 0;
    if (args_[i].type == 0 || args_[i].type >= 30) return args_[i].pointer;
    return machineAddress(static_cast<int32_t>(u32(i)));
}

std::string StandInCall::text(size_t i) const { return textAt(address(i)); }

void StandInCall::write(size_t i, const void* bytes, size_t n) const {
    const uintptr_t to = address(i);
    if (to == 0) return;
    // A text's own bytes end at its terminating zero, which stays as it is.
    if (i < args_.size() && args_[i].type == 0) n = std::min(n, args_[i].capacity - 1);
    writeMemory(rt, to, bytes, n);
}

uint32_t StandInCall::readU32(size_t i) const {
    uint32_t v = 0;
    readMemory(address(i), &v, sizeof v);
    return v;
}

void StandInCall::writeU32(size_t i, uint32_t value) const { write(i, &value, sizeof value); }

bool StandInCall::putText(size_t buffer, const std::string& text, uint32_t size) const {
    if (text.size() + 1 > size) return false;
    std::string bytes = text;
    bytes.push_back('\0');
    write(buffer, bytes.data(), bytes.size());
    return true;
}

}  // namespace ferry
