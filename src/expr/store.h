// The variable store: global scalars of the ten variable types, arrays with their
// descriptors, variant cells, the per-call-level local records and the record instances.
// Everything is numbered by the compiler; the code names a variable by type and index.
//
// All blocks whose machine address a program may ask for (pool bytes, string bytes, record
// bytes) come from the low-memory region below 2 GiB (operator new serves every C++ block
// from it, see platform/low_memory.h), so the address survives a signed 32-bit variable.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ferry {

// Variable type codes, shared by variables, arrays, literals, parameters and record fields.
enum VarType : uint8_t {
#define FERRY_VARIABLE_TYPE(code, name, meaning) name = code,
#include "expr/variable_types.def"
#undef FERRY_VARIABLE_TYPE
};

// Width in a numeric pool of types 1 to 7 (0 for the others).
inline constexpr uint8_t kTypeWidth[16] = {0, 1, 2, 4, 2, 4, 4, 8, 0, 0, 0, 0, 0, 0, 0, 0};

using Bytes = std::vector<uint8_t>;

// A fixed-length string: the text as stored (at most `length` bytes) and the declared length.
struct TFixString {
    std::string text;
    int32_t length = 1;
};

// A variant cell: kind 0 integer (in value), 3 extended float, 6 text.
struct VariantCell {
    int32_t value = 0;
    uint8_t kind = 0;
    long double extended = 0;
    std::string text;
};
enum : uint8_t { vkInteger = 0, vkExtended = 3, vkText = 6 };

// An array descriptor: pool position of element 0 and, per dimension, the negated lower
// bound and the product of the sizes of this and the following dimensions.
struct ArrayDescriptor {
    int32_t base = 0;
    int32_t offset[5] = {0, 0, 0, 0, 0};
    int32_t span[5] = {1, 1, 1, 1, 1};
};

// What a bounds list declares: offsets and spans for the descriptor, and the element count
// E as a double (truncated by the caller).
struct Bounds {
    int32_t offset[5] = {0, 0, 0, 0, 0};
    int32_t span[5] = {1, 1, 1, 1, 1};
    double elements = 1.0;
    int dims = 0;
};

// The local variables of one call level: the numeric pools (index = variable type 1 to 7),
// strings and fixed strings. Shared by every routine that runs at that depth.
struct LocalRecord {
    Bytes pools[8];
    std::vector<std::string> strings;
    std::vector<TFixString> fixed;
};

// A record instance: its bytes and the layout written by its declaration.
struct TStructs {
    Bytes data;
    int32_t size = 0;
    std::vector<int32_t> fieldSizes;
    std::vector<int16_t> fieldArrays;
    std::vector<int32_t> fieldCounts;
};

constexpr int kArrayDescriptors = 101;   // per type 0 to 8
constexpr int kVariantArrays = 51;
constexpr int kRecordArrays = 51;
constexpr int kScalarRecords = 51;
constexpr int kScalarVariants = 101;     // variant cells 0 to 100 are scalar variables

// Global scalars of a type are numbered up to 65535 (a counting loop names its variable with
// 16 unsigned bits; every other statement with 16 signed bits).
constexpr size_t kGlobalScalars = 65536;

struct Store {
    // Each numeric pool is reserved for every global of its type when the store is made, so
    // that its bytes never move: a global keeps one address for the whole run, which the
    // compiled code holds and a program may take. Pages never touched cost nothing.
    Store() {
        for (int t = vtByte; t <= vtDouble; ++t) scalars[t].reserve(kGlobalScalars * kTypeWidth[t]);
    }

    // Global scalars: numeric pools by type (1 to 7), strings, fixed strings, variant cells.
    Bytes scalars[8];
    std::vector<std::string> strings;
    std::vector<TFixString> fixed;
    std::vector<VariantCell> variants;

    // Arrays: numeric pools by type, string and fixed-string element lists; variant arrays
    // live in `variants` after the scalar cells.
    Bytes arrayPools[8];
    std::vector<std::string> stringArray;
    std::vector<TFixString> fixedArray;
    // The descriptors of arrays 0 to 100 of types 0 to 8 (40 KB), made when the first is
    // needed: a program without arrays does not pay for them at start-up. They never move.
    ArrayDescriptor& descriptor(uint8_t t, size_t n) {
        if (!arrays_) [[unlikely]]
            arrays_ = std::make_unique<DescriptorTable>();
        return (*arrays_)[t][n];
    }
    std::array<std::unique_ptr<ArrayDescriptor>, kVariantArrays> variantArrays{};

    // Local records, one per call level 1.. (entry L - 1); never freed.
    std::vector<std::unique_ptr<LocalRecord>> locals;

    // Record instances (0 to 50 scalar records, then record-array elements) and the
    // record-array descriptors.
    std::vector<std::unique_ptr<TStructs>> records;
    std::array<std::unique_ptr<ArrayDescriptor>, kRecordArrays> recordArrays{};

private:
    using DescriptorTable = std::array<std::array<ArrayDescriptor, kArrayDescriptors>, 9>;
    std::unique_ptr<DescriptorTable> arrays_;
};

}  // namespace ferry
