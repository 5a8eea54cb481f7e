// Sorting a range of array elements in place: the numeric pools by their type's comparison,
// string and fixed-string elements byte-wise. The sort is a bottom-up merge sort: O(n log n)
// whatever the input's order, no recursion, and well defined with any comparison, NaN
// included (it only ever asks "is b before a" and moves elements).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "expr/store.h"

namespace ferry {

// Sorts `count` elements of numeric type t (1 to 7) stored one after another from p:
// bytes and words unsigned, shorts, longs and dwords signed, singles and doubles as floats.
void sortNumbers(uint8_t* p, size_t count, uint8_t t, bool descending);

// Sorts texts byte by byte as unsigned values, the shorter first on a common prefix.
void sortTexts(std::string* first, size_t count, bool descending);

// Sorts fixed strings by their stored text (each record moves whole, length included).
void sortFixed(TFixString* first, size_t count, bool descending);

}  // namespace ferry
