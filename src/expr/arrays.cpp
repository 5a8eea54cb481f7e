/*
 * Turns a declaration's bounds list into offsets, spans and an element count, then appends the
 * array's elements to the end of the pool or list for its type and records in the descriptor where
 * they start. readBoundsList reads the code stream, and declareArray takes its Bounds; for fixed
 * strings declareArray then reads the length expression, so the two must be called in that order.
 * Every growth passes checkBlockBytes, growPool or checkListGrowth, which raise Out of memory
 * against the two adjustable limits held here.
 */
#include "expr/arrays.h"

#include "expr/evaluator.h"
#include "expr/store_access.h"
#include "host/format_message.h"
#include "host/runtime.h"

namespace ferry {

namespace {
// Programs keep addresses of pool bytes in 32-bit variables, so no pool may pass 2 GiB;
// Ferry stops each block at 1 GiB and each list at 2^25 entries.
uint64_t gMaxBlockBytes = uint64_t{1} << 30;
size_t gMaxListEntries = size_t{1} << 25;
}  // namespace

uint64_t maxBlockBytes() { return gMaxBlockBytes; }
void setMaxBlockBytes(uint64_t bytes) { gMaxBlockBytes = bytes; }
size_t maxListEntries() { return gMaxListEntries; }
void setMaxListEntries(size_t entries) { gMaxListEntries = entries; }
void checkBlockBytes(uint64_t bytes) {
    if (bytes > gMaxBlockBytes) raise(msg::kOutOfMemory);
}

void growPool(Bytes& pool, size_t bytes) {
    // The first test alone keeps pool.size() + bytes from wrapping. A pool of 0.9 GiB asked for
    // 0.2 GiB more fails the second test and raises.
    if (bytes > gMaxBlockBytes || pool.size() + bytes > gMaxBlockBytes) raise(msg::kOutOfMemory);
    pool.resize(pool.size() + bytes, 0);
}

std::string blanks(int32_t length) {
    if (length <= 0) return {};
    checkBlockBytes(static_cast<uint64_t>(length));
    return std::string(static_cast<size_t>(length), ' ');
}

void checkListGrowth(size_t current, size_t entries) {
    // Same two-step test as growPool, counted in entries rather than bytes.
    if (entries > gMaxListEntries || current + entries > gMaxListEntries) raise(msg::kOutOfMemory);
}

Bounds readBoundsList(Runtime& rt) {
    Bounds b;
    uint32_t count[5] = {1, 1, 1, 1, 1};
    CodeStream& c = rt.code;
    for (;;) {
        const double a = evalNumber(rt);
        // Marker 9 makes the entry a range a to hi. Otherwise a is the upper bound and the lower
        // bound is 0, so [5] gives 6 elements.
        const bool range = c.u8() == 9;
        const double hi = range ? evalNumber(rt) : 0;
        const uint8_t separator = c.u8();
        // The check comes after the sixth entry is read, so its expressions are consumed before
        // the error.
        if (b.dims == 5) raise("An array has more than 5 dimensions");
        const int k = b.dims++;
        if (range) {
            // The negated lower bound wraps in 32 bits, as the compiled code expects (-2^31
            // stays -2^31) rather than overflowing.
            b.offset[k] = static_cast<int32_t>(0u - static_cast<uint32_t>(trunc32(a)));
            // For 3 to 7 the count is 5 and the offset is -3.
            count[k] = static_cast<uint32_t>(trunc32(hi - a + 1));
            // The total stays a double, so an overflowing product is seen later by elementCount
            // rather than wrapping here.
            b.elements *= hi - a + 1;
        } else {
            count[k] = static_cast<uint32_t>(trunc32(a)) + 1;
            b.elements *= a + 1;
        }
        // The loop also stops when the code ends without a separator 11.
        if (separator == 11 || c.atEnd()) break;
    }
    // span[k] is the product of the sizes of dimensions k to D-1, in 32-bit arithmetic.
    uint32_t product = 1;
    // With counts 3 and 4, span[1] is 4 and span[0] is 12.
    for (int k = b.dims - 1; k >= 0; --k) {
        product *= count[k];
        b.span[k] = static_cast<int32_t>(product);
    }
    return b;
}

int32_t elementCount(const Bounds& b) {
    const int32_t n = trunc32(b.elements);
    return n < 1 ? 0 : n;
}

void declareArray(Runtime& rt, uint8_t t, int n, const Bounds& b) {
    Store& s = rt.store;
    if (t == vtVariant) {
        if (n < 0 || n >= kVariantArrays) raise(formatMessage(msg::kBadDescriptor, "Variant array", n));
        auto& d = s.variantArrays[static_cast<size_t>(n)];
        d = std::make_unique<ArrayDescriptor>();
        if (s.variants.size() < kScalarVariants) s.variants.resize(kScalarVariants);
        std::copy(b.offset, b.offset + 5, d->offset);
        std::copy(b.span, b.span + 5, d->span);
        d->base = static_cast<int32_t>(s.variants.size());
        const int32_t e = trunc32(b.elements);
        // Variant arrays take E+1 cells, and none when E is negative. The other types take
        // elementCount(b) elements.
        if (e >= 0) {
            checkListGrowth(s.variants.size(), static_cast<size_t>(e) + 1);
            s.variants.resize(s.variants.size() + static_cast<size_t>(e) + 1);
        }
        return;
    }
    ArrayDescriptor& d = arrayDescriptor(rt, t, n);
    const int32_t count = elementCount(b);
    std::copy(b.offset, b.offset + 5, d.offset);
    std::copy(b.span, b.span + 5, d.span);
    switch (t) {
    case vtString:
        d.base = static_cast<int32_t>(s.stringArray.size());
        checkListGrowth(s.stringArray.size(), static_cast<size_t>(count));
        s.stringArray.resize(s.stringArray.size() + static_cast<size_t>(count));
        break;
    case vtFixString: {
        d.base = static_cast<int32_t>(s.fixedArray.size());
        const int32_t len = evalTrunc(rt);
        checkListGrowth(s.fixedArray.size(), static_cast<size_t>(count));
        // The product is taken in 64 bits, so a length times count past 4 GiB is still caught.
        if (len > 0) checkBlockBytes(static_cast<uint64_t>(len) * static_cast<uint64_t>(count));
        TFixString blank{blanks(len), len};
        s.fixedArray.resize(s.fixedArray.size() + static_cast<size_t>(count), blank);
        break;
    }
    default: {
        Bytes& pool = s.arrayPools[t];
        d.base = static_cast<int32_t>(pool.size());
        // The byte size is the element count times the type's width from kTypeWidth.
        growPool(pool, static_cast<size_t>(count) * kTypeWidth[t]);
        break;
    }
    }
}

}  // namespace ferry
