#include "interp/console/text_output.h"

#include <cerrno>
#include <unistd.h>

namespace ferry {

namespace {
constexpr size_t kBlock = 64 * 1024;

void writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;  // a closed or failing output is ignored, as console failures are
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
}
}  // namespace

TextOutput::TextOutput(int fd) : fd_(fd), terminal_(::isatty(fd) == 1) {}

TextOutput::~TextOutput() { flush(); }

void TextOutput::write(std::string_view bytes) {
    if (terminal_) {
        writeAll(fd_, bytes.data(), bytes.size());
        return;
    }
    buffer_.append(bytes);
    if (buffer_.size() >= kBlock) flush();
}

void TextOutput::flush() {
    if (buffer_.empty()) return;
    writeAll(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
}

}  // namespace ferry
