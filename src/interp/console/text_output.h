// The runtime's text output to standard output. When standard output is a terminal every
// write goes out at once (the console shows it as it is printed); otherwise the bytes are
// collected and written in large blocks, and flushed whenever order with anything else
// matters: before reading input, before running another program, at every end.
#pragma once

#include <string>
#include <string_view>

namespace ferry {

class TextOutput {
public:
    explicit TextOutput(int fd = 1);
    ~TextOutput();

    void write(std::string_view bytes);
    void flush();
    bool isTerminal() const { return terminal_; }
    int fd() const { return fd_; }

private:
    int fd_;
    bool terminal_;
    std::string buffer_;
};

}  // namespace ferry
