// The reference manual of the byte code (docs/reference.md), generated from the code tables
// and the value tables through their registries (codeTables(), valueTables()) and from the
// object system's catalogue (objectTypeInfo, memberInfo), so every table, and every code in
// it, appears without a list of its own here.
#pragma once

#include <string>

namespace ferry::reference {

std::string referenceManual();

}  // namespace ferry::reference
