// ferry_reference: prints the reference manual of the byte code, or with --check FILE says
// whether FILE is the manual as the tables give it now (exit 1 when it is out of date).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "reference/reference_manual.h"

int main(int argc, char** argv) {
    const std::string manual = ferry::reference::referenceManual();
    if (argc == 3 && std::strcmp(argv[1], "--check") == 0) {
        std::ifstream in(argv[2], std::ios::binary);
        const std::string current((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (current == manual) return 0;
        std::fprintf(stderr,
                     "%s is out of date with the code tables: regenerate it with `ninja -C build update-reference`\n",
                     argv[2]);
        return 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "-o") == 0) {
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out << manual;
        out.close();
        return out ? 0 : 1;
    }
    if (argc != 1) {
        std::fprintf(stderr, "usage: ferry_reference [--check FILE | -o FILE]\n");
        return 2;
    }
    std::fwrite(manual.data(), 1, manual.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
