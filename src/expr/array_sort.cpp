#include "expr/array_sort.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace ferry {
namespace {

constexpr size_t kRun = 16;  // runs sorted by insertion before the merges start

// Stable bottom-up merge sort of a[0..n). `before(x, y)` says x must come before y; ties
// keep their order. Nothing is assumed of `before` beyond being a function of its operands,
// so an inconsistent comparison (NaN) yields some permutation, never an out-of-range access.
template <typename T, typename Before>
void mergeSort(T* a, size_t n, Before before) {
    if (n < 2) return;
    for (size_t lo = 0; lo < n; lo += kRun) {
        const size_t hi = std::min(lo + kRun, n);
        for (size_t i = lo + 1; i < hi; ++i) {
            T x = std::move(a[i]);
            size_t j = i;
            for (; j > lo && before(x, a[j - 1]); --j) a[j] = std::move(a[j - 1]);
            a[j] = std::move(x);
        }
    }
    if (n <= kRun) return;
    std::vector<T> buffer(n);
    T* src = a;
    T* dst = buffer.data();
    for (size_t width = kRun; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n);
            const size_t hi = std::min(lo + 2 * width, n);
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) dst[k++] = before(src[j], src[i]) ? std::move(src[j++]) : std::move(src[i++]);
            while (i < mid) dst[k++] = std::move(src[i++]);
            while (j < hi) dst[k++] = std::move(src[j++]);
        }
        std::swap(src, dst);
    }
    if (src != a) std::move(src, src + n, a);
}

template <typename T, typename Less>
void sortBy(T* a, size_t n, bool descending, Less less) {
    if (descending)
        mergeSort(a, n, [&](const T& x, const T& y) { return less(y, x); });
    else
        mergeSort(a, n, less);
}

// Numbers of the pool's element type: unpacked, sorted, packed back (the pool's bytes need
// not be aligned for the type).
template <typename V>
void sortPacked(uint8_t* p, size_t count, bool descending) {
    if (count < 2) return;
    std::vector<V> values(count);
    std::memcpy(values.data(), p, count * sizeof(V));
    sortBy(values.data(), count, descending, [](V x, V y) { return x < y; });
    std::memcpy(p, values.data(), count * sizeof(V));
}

}  // namespace

void sortNumbers(uint8_t* p, size_t count, uint8_t t, bool descending) {
    switch (t) {
    case vtByte: sortPacked<uint8_t>(p, count, descending); break;
    case vtShort: sortPacked<int16_t>(p, count, descending); break;
    case vtLong:
    case vtDword: sortPacked<int32_t>(p, count, descending); break;
    case vtWord: sortPacked<uint16_t>(p, count, descending); break;
    case vtSingle: sortPacked<float>(p, count, descending); break;
    case vtDouble: sortPacked<double>(p, count, descending); break;
    default: break;
    }
}

void sortTexts(std::string* first, size_t count, bool descending) {
    // std::string compares its bytes as unsigned values, the shorter first on a common prefix.
    sortBy(first, count, descending, [](const std::string& x, const std::string& y) { return x < y; });
}

void sortFixed(TFixString* first, size_t count, bool descending) {
    sortBy(first, count, descending, [](const TFixString& x, const TFixString& y) { return x.text < y.text; });
}

}  // namespace ferry
