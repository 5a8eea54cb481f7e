// The runtime's text output to standard output. When standard output is a terminal every
// write goes out at once (the console shows it as it is printed); otherwise the bytes are
// collected and written in large blocks, and flushed whenever order with anything else
// matters: before reading input, before running another program, at every end.
//
// Collected text is never lost: the statement loop polls the output every few thousand
// statements and writes text that has waited more than a moment (a program that prints and
// then computes shows its output on a pipe too), and a terminating signal (Ctrl-C, kill,
// hang-up, quit) writes it before the process ends. A failed write is remembered (the first
// reason) and reported once at the end; later text is dropped.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace ferry {

class TextOutput {
public:
    explicit TextOutput(int fd = 1);
    ~TextOutput();
    TextOutput(const TextOutput&) = delete;
    TextOutput& operator=(const TextOutput&) = delete;

    void write(std::string_view bytes) {
        const size_t n = bytes.size();
        const size_t have = length_.load(std::memory_order_relaxed);
        if (!terminal_ && n < kBlock - have) [[likely]] {
            std::memcpy(buffer_.get() + have, bytes.data(), n);
            // A signal handler sees the bytes only once they are all in place.
            length_.store(have + n, std::memory_order_release);
            return;
        }
        writeSlow(bytes);
    }
    void flush();
    // Writes collected text that has waited since an earlier poll more than kMaxDelayMs.
    void poll();

    bool isTerminal() const { return terminal_; }
    int fd() const { return fd_; }
    // The system's error number of the first failed write, 0 when every write succeeded.
    int writeError() const { return error_; }

    // The signal handler's part: writes the collected text and returns true, or returns
    // false when the program is inside a write of it itself; that write then finishes the
    // text and ends the process by `signal` (endBySignal). Safe in a signal handler.
    static bool writeForSignal(int signal);

    static constexpr size_t kBlock = 64 * 1024;
    static constexpr int64_t kMaxDelayMs = 100;

private:
    void writeSlow(std::string_view bytes);
    void writeOut(const char* p, size_t n, bool fromBuffer);

    int fd_;
    bool terminal_;
    int error_ = 0;
    std::unique_ptr<char[]> buffer_;
    std::atomic<size_t> length_{0};
    std::atomic<int> writing_{0};         // inside writeOut: the handler leaves the text to it
    std::atomic<int> pendingSignal_{0};   // a signal that came while writing
    int64_t waitingSince_ = -1;           // when a poll first saw the text now collected
};

}  // namespace ferry
