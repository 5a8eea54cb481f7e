#include "stand_ins_command.h"

#include <algorithm>
#include <iostream>

#include "expr/stand_ins/stand_in.h"

// One line per stand-in: the library, the function, and how it differs from Windows.
int cmdStandIns(const std::vector<std::string>& args) {
    if (!args.empty()) {
        std::cerr << "ferry: stand-ins takes no arguments\n";
        return 2;
    }
    for (const ferry::StandIn& s : ferry::standIns()) {
        std::string library = std::string(s.library) + ".dll";
        std::string function(s.function);
        library.resize(std::max<size_t>(library.size() + 1, 14), ' ');
        function.resize(std::max<size_t>(function.size() + 1, 28), ' ');
        std::cout << library << function << s.differs << "\n";
    }
    return 0;
}
