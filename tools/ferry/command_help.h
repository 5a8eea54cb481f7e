// The help texts of the ferry command: one entry per command, with its usage line, what it
// does, its options and an example. `ferry help`, `ferry help COMMAND` and
// `ferry COMMAND --help` print from here.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace ferry::tool {

struct CommandHelp {
    std::string_view name;
    std::string_view usage;    // after "ferry "
    std::string_view summary;  // one line for the overview
    std::string_view details;  // what it does, its options
    std::string_view example;
};

std::span<const CommandHelp> commandHelp();
const CommandHelp* findCommandHelp(std::string_view name);

// The overview (`ferry help`) and one command's help.
std::string overviewText();
std::string commandText(const CommandHelp& command);

}  // namespace ferry::tool
