// The program's standard input, buffered: the key reader takes bytes from it as they come,
// and the line and block readers read from the same buffer, so typed-ahead bytes are never
// lost between them. Works the same on a terminal, a pipe or a file.
#pragma once

#include <string>
#include <string_view>

namespace ferry {

class StandardInput {
public:
    explicit StandardInput(int fd = 0) : fd_(fd) {}

    // Reads what is there without blocking longer than `timeoutMs`. False when nothing came.
    bool fillAvailable(int timeoutMs);
    std::string_view pending() const { return std::string_view(buffer_).substr(pos_); }
    void consume(size_t n);
    bool atEnd() const { return eof_ && pos_ == buffer_.size(); }

    // One line without its line end (LF, CR LF or a lone CR); the rest at the end of input.
    std::string readLine();
    // Up to n bytes in one read (buffered bytes first); empty at the end or on a failure.
    std::string readUpTo(size_t n);

private:
    bool fillBlocking();
    bool readOnce(size_t want);

    int fd_;
    std::string buffer_;
    size_t pos_ = 0;
    bool eof_ = false;
    bool skipLineFeed_ = false;  // the last line ended with CR at the end of what was read
};

}  // namespace ferry
