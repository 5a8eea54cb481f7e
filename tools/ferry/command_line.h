// The options of one command, in the usual Linux forms: `-o OUT`, `--output OUT`,
// `--output=OUT`, flags, `--` to end the options; `-` alone is an operand (standard input
// or output).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace ferry::tool {

struct OptionRule {
    const char* shortName;  // "-o", or nullptr
    const char* longName;   // "--output"
    bool takesValue;
};

struct ParsedOptions {
    std::map<std::string, std::string> values;  // by long name; flags hold ""
    std::vector<std::string> operands;
    bool help = false;  // -h or --help was given
    bool has(const std::string& longName) const { return values.count(longName) != 0; }
};

// Parses `args` for `command`; raises a usage error on an unknown option or a missing
// value. With `stopAtFirstOperand`, everything from the first operand on is an operand
// (the program's own arguments after `ferry run FILE`).
ParsedOptions parseOptions(const std::string& command, const std::vector<std::string>& args,
                           const std::vector<OptionRule>& rules, bool stopAtFirstOperand = false);

}  // namespace ferry::tool
