/*
 * Buffers a file descriptor for byte, line and block readers. Reads append to buffer_ through
 * readOnce, and consume moves pos_ forward. eof_ stays set once a read ends or fails.
 * skipLineFeed_ carries a CR that ended a line at the very end of the buffer, so that an LF
 * arriving in the next read is dropped.
 */
#include "interp/console/standard_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace ferry {
namespace {
constexpr size_t kChunk = 32768;
}

void StandardInput::consume(size_t n) {
    pos_ += n;
    // Empties the buffer once everything is consumed, so it does not keep growing across reads.
    if (pos_ >= buffer_.size()) {
        buffer_.clear();
        pos_ = 0;
    }
}

bool StandardInput::readOnce(size_t want) {
    if (eof_) return false;
    const size_t old = buffer_.size();
    buffer_.resize(old + want);
    ssize_t r;
    do r = ::read(fd_, buffer_.data() + old, want);
    while (r < 0 && errno == EINTR);
    // A failed read (r = -1) shrinks the buffer back to its old size.
    buffer_.resize(old + static_cast<size_t>(r > 0 ? r : 0));
    if (r <= 0) eof_ = true;  // the end, or a failing input: nothing more will come
    if (r > 0 && skipLineFeed_) {
        skipLineFeed_ = false;
        // skipLineFeed_ is only set after the whole buffer was consumed, so buffer_[pos_] is the
        // first newly read byte.
        if (buffer_[pos_] == '\n') consume(1);
    }
    return r > 0;
}

bool StandardInput::fillBlocking() { return readOnce(kChunk); }

bool StandardInput::fillAvailable(int timeoutMs) {
    if (eof_) return false;
    struct pollfd p {fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    return fillBlocking();
}

std::string StandardInput::readLine() {
    size_t scanned = 0;
    for (;;) {
        const std::string_view rest = pending();
        // scanned skips bytes already searched, since each read only appends to what is pending.
        const size_t end = rest.find_first_of("\r\n", scanned);
        if (end != std::string_view::npos) {
            std::string line(rest.substr(0, end));
            size_t take = end + 1;
            // For "ab\r\ncd", end is 2 and take is 4, and "cd" stays pending. For "ab\r" at the
            // buffer's end, take is 3 and the LF is skipped later.
            if (rest[end] == '\r') {
                if (end + 1 < rest.size()) {
                    if (rest[end + 1] == '\n') ++take;
                } else {
                    skipLineFeed_ = true;  // the LF, if one follows, belongs to this line
                }
            }
            consume(take);
            return line;
        }
        scanned = rest.size();
        // At the end of input, whatever is left is returned as the last line; it may be empty.
        if (!fillBlocking()) {
            std::string line(pending());
            consume(line.size());
            return line;
        }
    }
}

std::string StandardInput::readUpTo(size_t n) {
    if (n == 0) return {};
    while (pending().empty())
        if (!readOnce(n < kChunk ? n : kChunk)) return {};
    std::string out(pending().substr(0, n));
    consume(out.size());
    return out;
}

}  // namespace ferry
