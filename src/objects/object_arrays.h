// Object arrays: descriptors that map subscripts to object indexes of a type's object list.
// Declaring fills the list with default objects up to index 50 (the single objects' range)
// and appends the elements and one spare; redimensioning appends the surviving elements
// again and new ones after them.
#pragma once

#include <cstdint>

#include "expr/store.h"

namespace ferry {

struct Runtime;

// The object side of an array declaration of `type` with array number `array`.
void declareObjectArray(Runtime& rt, uint8_t type, int array, const Bounds& bounds);

// Reads the subscripts from the code stream and returns the element's object index. Types
// whose elements cannot be addressed read nothing and give 0.
int32_t objectElementIndex(Runtime& rt, uint8_t type, int array);

// The object side of the redimension statement.
void redimObjectArray(Runtime& rt, uint8_t type, int array, const Bounds& bounds);

}  // namespace ferry
