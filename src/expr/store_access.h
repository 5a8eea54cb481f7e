// Reading and writing the variable store with the conversions of the variable types: the
// typed loads and stores of numeric pools, fixed strings and variant cells, the element
// position of array elements, and the checks that keep every access inside its storage.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "expr/convert.h"
#include "expr/eval_frame.h"
#include "expr/store.h"

namespace ferry {

struct Runtime;

// --- numbers in pools ---

// Reads a value of numeric type t (1 to 7) at p.
[[gnu::always_inline]] inline double loadNumber(const uint8_t* p, uint8_t t) {
    switch (t) {
    case vtByte: return *p;
    case vtShort: { int16_t v; std::memcpy(&v, p, 2); return v; }
    case vtLong:
    case vtDword: { int32_t v; std::memcpy(&v, p, 4); return v; }
    case vtWord: { uint16_t v; std::memcpy(&v, p, 2); return v; }
    case vtSingle: { float v; std::memcpy(&v, p, 4); return v; }
    case vtDouble: { double v; std::memcpy(&v, p, 8); return v; }
    default: return 0;
    }
}

float toSingle(double v);  // rounds to binary32; a finite value too large raises the overflow error

// Writes v at p as numeric type t (1 to 7): narrow integers keep the low bits of the
// truncated value, long and dword take it whole, single rounds.
inline void storeNumber(uint8_t* p, uint8_t t, double v) {
    switch (t) {
    case vtByte: *p = static_cast<uint8_t>(trunc32(v)); break;
    case vtShort:
    case vtWord: { uint16_t x = static_cast<uint16_t>(trunc32(v)); std::memcpy(p, &x, 2); break; }
    case vtLong:
    case vtDword: { int32_t x = trunc32(v); std::memcpy(p, &x, 4); break; }
    case vtSingle: { float x = toSingle(v); std::memcpy(p, &x, 4); break; }
    case vtDouble: std::memcpy(p, &v, 8); break;
    default: break;
    }
}

// The bytes of scalar `index` of a numeric pool when the pool holds it, else null. A global
// pool never moves (Store), so the bytes of a global it holds stay where they are.
inline uint8_t* heldScalar(Bytes& pool, int index, uint8_t t) {
    const size_t w = kTypeWidth[t];
    const size_t pos = static_cast<size_t>(index) * w;
    return index >= 0 && pos + w <= pool.size() ? pool.data() + pos : nullptr;
}

// A scalar of a numeric pool: reading past the end gives 0 (nothing was ever stored there);
// writing past the end lengthens the pool, as writing a stream does.
[[gnu::always_inline]] inline double loadPoolScalar(const Bytes& pool, int index, uint8_t t) {
    const size_t w = kTypeWidth[t];
    const size_t pos = static_cast<size_t>(index) * w;
    if (index < 0 || pos + w > pool.size()) return 0;
    return loadNumber(pool.data() + pos, t);
}
void storePoolScalarGrowing(Bytes& pool, int index, uint8_t t, double v);
[[gnu::always_inline]] inline void storePoolScalar(Bytes& pool, int index, uint8_t t, double v) {
    const size_t w = kTypeWidth[t];
    const size_t pos = static_cast<size_t>(index) * w;
    if (index >= 0 && pos + w <= pool.size()) [[likely]] {
        storeNumber(pool.data() + pos, t, v);
        return;
    }
    storePoolScalarGrowing(pool, index, t, v);
}

// --- texts ---

// A fixed string's value: its text padded with blanks to its declared length.
void appendFixedValue(std::string& out, const TFixString& f);
// Stores at most `length` bytes of the text.
void assignFixed(TFixString& f, const std::string& text);

// --- variants ---
void assignVariant(VariantCell& cell, uint8_t kind, double number, const std::string& text);
// Pushes a variant as the loading rule says: by the frame's current result-kind flag.
void pushVariant(Runtime& rt, EvalFrame& f, const VariantCell& cell);

// --- checked list access ---
[[noreturn]] void raiseListIndex(int index);
// An entry of a string, fixed-string or variant list; a missing one raises the list index error.
template <typename List>
auto& listEntry(List& list, int index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) [[unlikely]]
        raiseListIndex(index);
    return list[static_cast<size_t>(index)];
}

// An entry of the string array list, appending empty strings when it does not exist yet.
std::string& stringArrayEntry(Store& s, int index);

// --- arrays ---

// The descriptor of array n of variable type t (0 to 9); a number outside the tables or a
// variant array never declared is a run-time error.
ArrayDescriptor& arrayDescriptor(Runtime& rt, uint8_t t, int n);

// The element-position function: reads the subscript list (count byte and expressions) and
// returns the element's position (a byte offset for numeric pools, an entry index for lists).
int32_t elementPosition(Runtime& rt, const ArrayDescriptor& d, uint8_t t);

// Skips a subscript list, evaluating its expressions, for codes without an array.
void skipSubscripts(Runtime& rt);

// The byte address in a numeric array pool for a position; outside the pool it raises.
uint8_t* arrayPoolAt(Bytes& pool, int32_t pos, uint8_t t);

// --- local records ---
LocalRecord& localRecord(Runtime& rt);  // the record of the current call level (level >= 1)

}  // namespace ferry
