// The small tables of values that operands carry: variable types, declaration kinds, float
// formats and format directives. Each is defined once in its .def file, which also gives the
// interpreter its enum or switch; this view of them serves the reference manual.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ferry {

struct ValueEntry {
    std::string value;  // the byte's number, or the directive's letter
    std::string_view name;
    std::string_view meaning;
};

struct ValueTable {
    std::string_view title;
    std::string_view source;
    std::string_view intro;
    std::vector<ValueEntry> entries;
};

// Every value table, in the order the reference manual shows them. A table added here
// appears in the manual.
std::span<const ValueTable> valueTables();

}  // namespace ferry
