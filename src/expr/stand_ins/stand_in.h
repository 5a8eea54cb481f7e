// Stand-ins for the Windows system libraries. Old programs call kernel32.dll, user32.dll and
// their kin directly; on Linux those calls land here. A stand-in receives the call's
// arguments as a native function would (a text as the address of its bytes, a number as the
// 32-bit value of its slot) and answers with the widths, buffer-size rules and return values
// that Windows documents for the function. The table is stand_ins.def, one line per function.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ferry {

struct Runtime;

// One argument of an external call, as evaluated and as passed.
struct NativeArg {
    uint8_t type = 0;          // the argument type code (0 text, 1 to 7 numbers, 30+ objects)
    double number = 0;         // the evaluated number (0 for a text)
    std::string text;          // the evaluated text (for the one- and two-argument rule, the
                               // variable's bytes are passed instead when the text is one)
    uintptr_t pointer = 0;     // a text or a record: the address of the bytes passed
    size_t capacity = 0;       // a text: how many bytes lie there, the terminating zero included
    int64_t integer = 0;       // a number as its integer slot carries it (rounded, narrowed)
    bool present = true;       // false for an argument the program did not pass
};

// The arguments of one call of a stand-in, read the way the Windows function reads them.
class StandInCall {
public:
    StandInCall(Runtime& rt, std::vector<NativeArg>& args) : rt(rt), args_(args) {}
    Runtime& rt;

    size_t count() const { return args_.size(); }
    // Argument i as a 32-bit value (0 when the program passed fewer arguments).
    uint32_t u32(size_t i) const;
    int32_t i32(size_t i) const { return static_cast<int32_t>(u32(i)); }
    // Argument i as an address: a text's bytes, or a number taken as a program address.
    uintptr_t address(size_t i) const;
    // The zero-terminated text that argument i points to (the empty text for address 0).
    std::string text(size_t i) const;
    // Writes bytes at the address argument i gives. A text argument's own bytes are never
    // overrun: the write is cut to the text's length (its terminating zero stays).
    void write(size_t i, const void* bytes, size_t n) const;
    // The 32-bit value at the address argument i gives (checked).
    uint32_t readU32(size_t i) const;
    // Writes a 32-bit value at the address argument i gives (nothing for address 0).
    void writeU32(size_t i, uint32_t value) const;
    // Copies `text` and a terminating zero into the buffer of argument `buffer` that holds
    // `size` bytes. Returns false (and writes nothing) when it does not fit.
    bool putText(size_t buffer, const std::string& text, uint32_t size) const;

private:
    std::vector<NativeArg>& args_;
};

using StandInFn = uint32_t (*)(StandInCall&);

struct StandIn {
    std::string_view library;   // without ".dll", lower case
    std::string_view function;  // as Windows exports it
    StandInFn fn;
    std::string_view differs;   // how it differs from Windows (for `ferry stand-ins` and the docs)
};

// Every stand-in, in the order of the table.
const std::vector<StandIn>& standIns();

// Whether a library name (any case, with or without ".dll", with or without a directory)
// names one of the Windows libraries Ferry stands in for.
bool isStandInLibrary(std::string_view library);
// The canonical name of a stand-in library ("kernel32"), or "" when it is none.
std::string standInLibraryName(std::string_view library);

// The stand-in for a function of a stand-in library: the name compared without regard to
// case, with or without the ANSI suffix "A". Null when the table has none.
const StandIn* findStandIn(std::string_view library, std::string_view function);

// The last error that stand-ins report (GetLastError), kept per thread as Windows does.
uint32_t& standInLastError();

}  // namespace ferry
