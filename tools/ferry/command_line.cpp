/*
 * Splits one command's arguments into option values, operands and a help flag, matching each
 * option against the command's OptionRule list and raising a usage error on anything it cannot
 * match.
 */
#include "ferry/command_line.h"

#include "ferry/tool_error.h"

namespace ferry::tool {

ParsedOptions parseOptions(const std::string& command, const std::vector<std::string>& args,
                           const std::vector<OptionRule>& rules, bool stopAtFirstOperand) {
    ParsedOptions parsed;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" and an empty argument count as operands. With stopAtFirstOperand, `--headless
        // prog.fry --script x` gives operands prog.fry, --script and x.
        if (optionsEnded || a == "-" || a.empty() || a[0] != '-') {
            parsed.operands.push_back(a);
            if (stopAtFirstOperand) optionsEnded = true;
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        if (a == "-h" || a == "--help") {
            parsed.help = true;
            continue;
        }
        std::string name = a, value;
        bool inlineValue = false;
        // Only long options split at '=', so "-o=x" is looked up whole and is unknown.
        if (const size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            inlineValue = true;
        }
        const OptionRule* rule = nullptr;
        for (const OptionRule& s : rules)
            if ((s.shortName && name == s.shortName) || name == s.longName) rule = &s;
        if (!rule) raiseUsage(command, "unknown option '" + a + "'");
        if (rule->takesValue && !inlineValue) {
            if (i + 1 >= args.size()) raiseUsage(command, "option " + name + " needs a value");
            // The next argument is taken as the value even when it starts with '-', which is how
            // `-o -` names standard output.
            value = args[++i];
        } else if (!rule->takesValue && inlineValue) {
            raiseUsage(command, "option " + name + " takes no value");
        }
        // Keyed by long name, so -o and --output share one slot and a repeated option keeps its
        // last value.
        parsed.values[rule->longName] = value;
    }
    return parsed;
}

}  // namespace ferry::tool
