// The built-ins of machine memory: the address of a variable or array element, and the
// comparison of two blocks. (The text at an address is with the string built-ins.)
#include <string>

#include "expr/builtin_table.h"
#include "expr/evaluator.h"
#include "expr/machine_memory.h"
#include "expr/records.h"
#include "expr/store_access.h"
#include "host/runtime.h"
#include "interp/codes.h"

namespace ferry {
namespace {

// The address of a string's bytes; an empty string has none (0).
double stringAddress(const std::string& s) { return s.empty() ? 0 : programAddress(s.data()); }

// The address of a fixed string's text: its stored text is padded to the declared length
// first (the value it reads as), so the address names all of its bytes.
double fixedAddress(TFixString& fs) {
    if (fs.length > 0 && fs.text.size() < static_cast<size_t>(fs.length))
        fs.text.append(static_cast<size_t>(fs.length) - fs.text.size(), ' ');
    return stringAddress(fs.text);
}

// The address of scalar `index` of a numeric pool: a scalar never stored is made to exist
// (as its first write would), so the address names real bytes.
double poolAddress(Bytes& pool, int index, uint8_t t) {
    uint8_t* p = heldScalar(pool, index, t);
    if (p == nullptr) {
        storePoolScalarGrowing(pool, index, t, 0.0);
        p = heldScalar(pool, index, t);
    }
    return programAddress(p);
}

}  // namespace

namespace fn {

// bfAddress: form 1 a global scalar, 42 a local of the current level, any other an element
// of an array; string, numeric and fixed-string storage have addresses, other types -1 (for
// scalars) or 0 (for elements, whose subscripts are still read).
void bfAddress(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    CodeStream& c = rt.code;
    const uint8_t form = c.u8();
    const int index = c.i16();
    const uint8_t t = c.u8();
    Store& s = rt.store;
    if (form == 1 || form == 42) {
        double address = -1;
        if (form == 1) {
            if (t == vtString) address = stringAddress(listEntry(s.strings, index));
            else if (t >= vtByte && t <= vtDouble) address = poolAddress(s.scalars[t], index, t);
            else if (t == vtFixString) address = fixedAddress(listEntry(s.fixed, index));
        } else if (t <= vtFixString) {
            LocalRecord& r = localRecord(rt);
            if (t == vtString) address = stringAddress(listEntry(r.strings, index));
            else if (t == vtFixString) address = fixedAddress(listEntry(r.fixed, index));
            else address = poolAddress(r.pools[t], index, t);
        }
        f.pushNumber(address);
        return;
    }
    if (t > vtDouble) {
        skipSubscripts(rt);
        f.pushNumber(0);
        return;
    }
    const ArrayDescriptor& d = arrayDescriptor(rt, t, index);
    const int32_t pos = elementPosition(rt, d, t);
    if (t == vtString)
        f.pushNumber(stringAddress(stringArrayEntry(s, pos)));
    else
        f.pushNumber(programAddress(arrayPoolAt(s.arrayPools[t], pos, t)));
}

// bfMemEqual: -1 when the blocks are equal, else 0; both ranges are checked.
void bfMemEqual(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    const uintptr_t a = machineAddress(evalTrunc(rt));
    const uintptr_t b = machineAddress(evalTrunc(rt));
    const int32_t n = evalTrunc(rt);
    f.pushNumber(memoryEqual(a, b, n) ? -1 : 0);
}

}  // namespace fn

void registerMemoryBuiltins(BuiltinTable& t) {
    t[bfAddress] = fn::bfAddress;
    t[bfMemEqual] = fn::bfMemEqual;
}

}  // namespace ferry
