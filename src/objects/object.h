// What the object system hands around: the address of an object in the program (type code
// and object index) and the base class of every instance kept in the registries.
#pragma once

#include <cstdint>

namespace ferry {

// An object as the program names it. The index is not checked until the object is fetched.
struct ObjectRef {
    uint8_t type = 0;
    int32_t index = 0;
};

// The base of every instance: the registries own instances through it and members find
// their own class again with objectAs<T> (a wrong class is the invalid-typecast error).
class Object {
public:
    virtual ~Object() = default;
};

}  // namespace ferry
