#include "expr/external_calls.h"

#include <ffi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "expr/builtin_args.h"
#include "expr/builtin_table.h"
#include "expr/evaluator.h"
#include "expr/machine_memory.h"
#include "expr/native_state.h"
#include "expr/stand_ins/stand_in.h"
#include "expr/store_access.h"
#include "host/format_message.h"
#include "host/runtime.h"
#include "interp/calls.h"
#include "interp/codes.h"
#include "interp/message_box.h"
#include "interp/statement_table.h"
#include "lists/rectangle_records.h"
#include "services/notify_icon_records.h"

namespace ferry {

NativeState& nativeState(Runtime& rt) {
    if (!rt.native) rt.native = std::make_unique<NativeState>();
    return *rt.native;
}

namespace {

constexpr int kMaxExternalArguments = 20;

// The call's result, as the scratch result holds it: a text and a number.
struct CallResult {
    std::string text;
    double number = 0;
};

// The header of a call: the names, the argument count and (full form) the result type.
struct CallHeader {
    std::string library;
    std::string function;
    int count = 0;
    int resultType = -1;  // -1: the short form, no result
};

std::string readName(CodeStream& c) {
    const int16_t length = c.i16();
    std::string s(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    s.resize(c.read(s.data(), static_cast<uint32_t>(s.size())));
    return s;
}

std::string upperCase(std::string s) {
    for (char& ch : s)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    return s;
}

// Values 201 to 255 of the count byte stand for 54 down to 0 arguments.
int argumentCount(uint8_t n) { return n > 200 ? 255 - n : n; }

// Tells the user that a call cannot be made: the system's message text ("Can't find
// library " or "Can't find function ", a carriage return, the name) in a message box, or
// on the terminal or standard error while there is no desktop.
void reportCallFailure(Runtime& rt, const char* message, const std::string& name) {
    showMessage(rt, std::string(message) + "\r" + name);
}

// A text argument that is one string variable alone: with one or two arguments the callee
// gets that variable's own bytes. Which variable, by the token that names it.
struct TextVariable {
    uint8_t token = 0;  // tkVariable, tkLocal, tkParameter, or 0 for none
    int index = 0;
};

TextVariable peekTextVariable(const CodeStream& c) {
    const uint32_t left = c.size() - std::min(c.pos, c.size());
    const uint8_t* p = c.data() + c.pos;
    if (left >= 5 && (p[0] == tkVariable || p[0] == tkLocal) && p[1] == vtString && p[4] == tkEnd)
        return {p[0], static_cast<int16_t>(p[2] | (p[3] << 8))};
    if (left >= 4 && p[0] == tkParameter && p[1] == vtString && p[3] == tkEnd) return {p[0], p[2]};
    return {};
}

std::string* resolveTextVariable(Runtime& rt, const TextVariable& v) {
    switch (v.token) {
    case tkVariable: return &listEntry(rt.store.strings, v.index);
    case tkLocal: return &listEntry(localRecord(rt).strings, v.index);
    case tkParameter:
        if (rt.calls.level < 1) return nullptr;  // the main code has no parameters of its own
        return &listEntry(rt.calls.strSlots, slotIndex(rt.calls.level - 1, v.index));
    default: return nullptr;
    }
}

// Reads the n arguments: a type byte, then an expression (types below 30) or an object
// index (a 16-bit index; -1: a slot byte follows and the index is in that by-reference slot
// of the current frame).
void readArguments(Runtime& rt, int n, std::vector<NativeArg>& args, std::vector<TextVariable>& variables) {
    CodeStream& c = rt.code;
    args.resize(static_cast<size_t>(n));
    variables.assign(static_cast<size_t>(n), TextVariable{});
    for (int i = 0; i < n; ++i) {
        NativeArg& a = args[static_cast<size_t>(i)];
        a.type = c.u8();
        if (a.type < 30) {
            if (a.type == vtString && n <= 2) variables[static_cast<size_t>(i)] = peekTextVariable(c);
            evaluate(rt, a.number, a.text);
        } else {
            uint16_t index = c.u16();
            if (index == 0xFFFF) index = refSlotIndex(rt, slotIndex(rt.calls.level - 1, c.u8()));
            a.number = index;
        }
    }
}

// What each argument passes: a text the address of zero-terminated bytes (with one or two
// arguments the text's own bytes, a string variable's included; with three or more a copy),
// a number its rounded value in the width of its type, a rectangle or notification-icon
// record the address of its bytes. Other object references pass nothing.
void prepareArguments(Runtime& rt, std::vector<NativeArg>& args, const std::vector<TextVariable>& variables,
                      std::vector<std::string>& copies) {
    const bool ownBytes = args.size() <= 2;
    copies.reserve(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        NativeArg& a = args[i];
        switch (a.type) {
        case vtString: {
            std::string* bytes = &a.text;
            if (!ownBytes) bytes = &copies.emplace_back(a.text);
            else if (std::string* v = resolveTextVariable(rt, variables[i])) bytes = v;
            a.pointer = reinterpret_cast<uintptr_t>(bytes->data());
            a.capacity = bytes->size() + 1;
            break;
        }
        case vtByte: a.integer = static_cast<uint8_t>(round32(a.number)); break;
        case vtShort: a.integer = static_cast<int16_t>(round32(a.number)); break;
        case vtLong: a.integer = round32(a.number); break;
        case vtWord: a.integer = static_cast<uint16_t>(round32(a.number)); break;
        case vtDword: a.integer = static_cast<uint32_t>(round32(a.number)); break;
        case vtSingle:
        case vtDouble: break;
        case 68:  // a rectangle record: the address of its four 32-bit integers
            a.pointer = reinterpret_cast<uintptr_t>(rectangleRecord(rt, static_cast<int32_t>(a.number)).fields);
            break;
        case 71:  // a notification-icon record: the address of its 88 bytes
            a.pointer = reinterpret_cast<uintptr_t>(notifyIconRecord(rt, static_cast<int32_t>(a.number)).bytes);
            break;
        default:
            if (a.type < 30) raise(formatMessage(msg::kExternalArgumentType, a.type));
            a.present = false;
            break;
        }
    }
}

// One argument slot of the native call: storage of the width its type gives.
union ArgValue {
    uint8_t u8;
    int16_t i16;
    uint16_t u16;
    int32_t i32;
    uint32_t u32;
    float f32;
    double f64;
    void* pointer;
};

ffi_type* argumentType(uint8_t type) {
    switch (type) {
    case vtString:
    case 68:
    case 71: return &ffi_type_pointer;
    case vtByte: return &ffi_type_uint8;
    case vtShort: return &ffi_type_sint16;
    case vtLong: return &ffi_type_sint32;
    case vtWord: return &ffi_type_uint16;
    case vtDword: return &ffi_type_uint32;
    case vtSingle: return &ffi_type_float;
    default: return &ffi_type_double;
    }
}

// Calls a function of a shared object through libffi and converts its result by the result
// type: 0 the zero-terminated text at the returned address, 1 a byte, 2 to 5 a signed 32-bit
// value, 6 a single, 7 a double; any other result type is not read.
CallResult callNative(void* fn, const std::vector<NativeArg>& args, int resultType) {
    std::vector<ffi_type*> types;
    std::vector<ArgValue> values(args.size());
    std::vector<void*> pointers;
    for (size_t i = 0; i < args.size(); ++i) {
        const NativeArg& a = args[i];
        if (!a.present) continue;
        ArgValue& v = values[i];
        switch (a.type) {
        case vtString:
        case 68:
        case 71: v.pointer = reinterpret_cast<void*>(a.pointer); break;
        case vtByte: v.u8 = static_cast<uint8_t>(a.integer); break;
        case vtShort: v.i16 = static_cast<int16_t>(a.integer); break;
        case vtLong: v.i32 = static_cast<int32_t>(a.integer); break;
        case vtWord: v.u16 = static_cast<uint16_t>(a.integer); break;
        case vtDword: v.u32 = static_cast<uint32_t>(a.integer); break;
        case vtSingle: v.f32 = toSingle(a.number); break;
        default: v.f64 = a.number; break;
        }
        types.push_back(argumentType(a.type));
        pointers.push_back(&v);
    }
    ffi_type* rtype = &ffi_type_void;
    switch (resultType) {
    case 0: rtype = &ffi_type_pointer; break;
    case 1: rtype = &ffi_type_uint8; break;
    case 2: case 3: case 4: case 5: rtype = &ffi_type_sint32; break;
    case 6: rtype = &ffi_type_float; break;
    case 7: rtype = &ffi_type_double; break;
    default: break;
    }
    ffi_cif cif;
    if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(types.size()), rtype, types.data()) != FFI_OK)
        raise(formatMessage(msg::kExternalArgumentType, -1));
    union {
        ffi_arg integer;
        float f32;
        double f64;
        void* pointer;
    } ret{};
    ffi_call(&cif, FFI_FN(fn), &ret, pointers.data());
    CallResult r;
    switch (resultType) {
    case 0: r.text = textAt(reinterpret_cast<uintptr_t>(ret.pointer)); break;
    case 1: r.number = static_cast<uint8_t>(ret.integer); break;
    case 2: case 3: case 4: case 5: r.number = static_cast<int32_t>(ret.integer); break;
    case 6: r.number = ret.f32; break;
    case 7: r.number = ret.f64; break;
    default: break;
    }
    return r;
}

// A stand-in answers with a 32-bit value, converted as a native function's would be.
CallResult callStandIn(Runtime& rt, const StandIn& s, std::vector<NativeArg>& args, int resultType) {
    std::vector<NativeArg> passed;
    for (NativeArg& a : args)
        if (a.present) passed.push_back(a);
    StandInCall call(rt, passed);
    const uint32_t value = s.fn(call);
    CallResult r;
    if (resultType == 0) r.text = textAt(value);
    else if (resultType == 1) r.number = static_cast<uint8_t>(value);
    else if (resultType >= 2 && resultType <= 7) r.number = static_cast<int32_t>(value);
    return r;
}

// Writes argument i's text and number into slot i of the frame the next call uses.
void writeBack(Runtime& rt, std::vector<NativeArg>& args, const std::vector<TextVariable>& variables) {
    // The texts first: a string variable's bytes, as the callee left them.
    for (size_t i = 0; i < args.size() && args.size() <= 2; ++i)
        if (std::string* v = args[i].type == vtString ? resolveTextVariable(rt, variables[i]) : nullptr)
            args[i].text = *v;
    CallState& cs = rt.calls;
    for (size_t i = 0; i < args.size(); ++i) {
        const auto slot = static_cast<size_t>(slotIndex(cs.level, static_cast<int>(i)));
        if (slot >= cs.numSlots.size()) cs.numSlots.resize(slot + 1, 0.0);
        if (slot >= cs.strSlots.size()) cs.strSlots.resize(slot + 1);
        cs.strSlots[slot].swap(args[i].text);
        cs.numSlots[slot] = args[i].number;
    }
}

// The whole call after the header's names: the library, the function, the arguments, the
// call and the write-back. A library or function that cannot be found is reported to the
// user; its arguments are read and discarded and the result is the empty text and 0.
CallResult externalCall(Runtime& rt, bool fullForm) {
    if (rt.sandboxed) raise(formatMessage(msg::kNotInSandbox, "An external call"));
    CodeStream& c = rt.code;
    CallHeader h;
    // The full form enters the name in upper case; the loader gets it as written, since
    // Linux file names have a case.
    h.library = readName(c);
    const LoadedLibrary library =
        nativeState(rt).libraries.lookupOrLoad(fullForm ? upperCase(h.library) : h.library, h.library);
    h.function = readName(c);
    h.count = argumentCount(c.u8());
    if (fullForm) h.resultType = c.u8();
    if (h.count > kMaxExternalArguments) raise(formatMessage(msg::kTooManyExternalArguments, h.count));

    const StandIn* standIn = nullptr;
    void* fn = nullptr;
    if (library.handle == 0) {
        reportCallFailure(rt, msg::kCantFindLibrary, h.library);
    } else if (!library.standIn.empty()) {
        standIn = findStandIn(library.standIn, h.function);
        if (!standIn) reportCallFailure(rt, msg::kCantFindFunction, h.function);
    } else {
        fn = findExport(library, h.function);
        if (!fn) reportCallFailure(rt, msg::kCantFindFunction, h.function);
    }
    std::vector<NativeArg> args;
    std::vector<TextVariable> variables;
    readArguments(rt, h.count, args, variables);
    if (!standIn && !fn) return {};

    std::vector<std::string> copies;
    prepareArguments(rt, args, variables, copies);
    CallResult r = standIn ? callStandIn(rt, *standIn, args, h.resultType) : callNative(fn, args, h.resultType);
    writeBack(rt, args, variables);
    return r;
}

void execLibraryCallNamed(Runtime& rt) {
    externalCall(rt, false);
    applyNestedRunRule(rt);
}

void execLibraryCall(Runtime& rt) {
    externalCall(rt, true);
    applyNestedRunRule(rt);
}

// stForgetLibrary: drops the entry (upper-cased name, compared without regard to case)
// without releasing the library; the next call loads it again.
void execForgetLibrary(Runtime& rt) {
    const std::string name = upperCase(evalText(rt));
    if (rt.native) rt.native->libraries.forget(name);
}

void libraryHandle(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    const std::string name = evalText(rt);
    const LoadedLibrary* e = rt.native ? rt.native->libraries.find(name) : nullptr;
    f.pushNumber(e ? e->handle : 0);
}

// bfCallback: a handler address and an argument count follow the function number.
void callbackAddress(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    const int32_t handler = rt.code.i32();
    const int k = rt.code.u8();
    f.pushNumber(nativeState(rt).callbacks.add(rt, handler, k));
}

}  // namespace

void callExternalFromExpression(Runtime& rt, EvalFrame& f) {
    const uint8_t kind = rt.code.u8();
    if (kind != 1 && kind <= 7) {
        const CallResult r = externalCall(rt, true);
        switch (kind) {
        case 0: f.pushText(r.text); break;
        case 2: f.pushNumber(static_cast<int16_t>(round32(r.number))); break;
        case 4: f.pushNumber(static_cast<uint16_t>(round32(r.number))); break;
        case 3: case 5: f.pushNumber(round32(r.number)); break;
        default: f.pushNumber(r.number); break;
        }
    }
    applyNestedRunRule(rt);
}

void registerExternalCallStatements(StatementTable& t) {
    t[stLibraryCallNamed] = execLibraryCallNamed;
    t[stLibraryCall] = execLibraryCall;
    t[stForgetLibrary] = execForgetLibrary;
}

void registerExternalCallBuiltins(BuiltinTable& t) {
    t[bfLibraryHandle] = libraryHandle;
    t[bfCallback] = callbackAddress;
}

}  // namespace ferry
