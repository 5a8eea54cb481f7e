// Reading what the user names: listings (text) and program files (an image at the end). "-"
// means standard input. Program files are opened without blocking and must be regular
// files; what is wrong with one is said in words a user can act on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ferry::tool {

// The whole content of a regular file (a listing, the runtime), or of standard input for "-".
std::string readWholeFile(const std::string& path);

// A program file, opened and checked: its image, and a path through which the runtime can
// open the very same file again (/proc/self/fd/N of the descriptor held here).
class ProgramFile {
public:
    explicit ProgramFile(const std::string& path);

    const std::vector<uint8_t>& image() const { return image_; }
    std::string reopenPath() const;

private:
    // Closed however the constructor ends.
    struct Descriptor {
        int fd = -1;
        Descriptor() = default;
        Descriptor(const Descriptor&) = delete;
        Descriptor& operator=(const Descriptor&) = delete;
        ~Descriptor();
    } fd_;
    std::vector<uint8_t> image_;
};

}  // namespace ferry::tool
