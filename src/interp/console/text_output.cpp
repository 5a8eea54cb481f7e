#include "interp/console/text_output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "interp/console/terminal_guard.h"

namespace ferry {

namespace {

// The output a terminating signal writes: the last buffering TextOutput made (the runtime's).
std::atomic<TextOutput*> gSignalOutput{nullptr};

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Writes everything, retrying after interruptions and waiting while a non-blocking output
// is full. Returns 0 or the error number of the failure. Async-signal-safe.
int writeEverything(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd pfd{fd, POLLOUT, 0};
                ::poll(&pfd, 1, -1);
                continue;
            }
            return errno;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return 0;
}

}  // namespace

TextOutput::TextOutput(int fd) : fd_(fd), terminal_(::isatty(fd) == 1) {
    if (terminal_) return;
    buffer_.reset(new char[kBlock]);
    gSignalOutput.store(this);
    terminal::installTerminationHandlers();
}

TextOutput::~TextOutput() {
    flush();
    TextOutput* self = this;
    gSignalOutput.compare_exchange_strong(self, nullptr);
}

void TextOutput::writeOut(const char* p, size_t n, bool fromBuffer) {
    // While the text goes out a signal handler leaves it to this write (it cannot know how
    // much of an interrupted write went out); the buffer is emptied before the mark goes.
    writing_.store(1);
    if (error_ == 0 && n > 0) error_ = writeEverything(fd_, p, n);  // after a failure text is dropped
    if (fromBuffer) length_.store(0);
    writing_.store(0);
    if (const int sig = pendingSignal_.exchange(0); sig != 0) terminal::endBySignal(sig);
}

void TextOutput::writeSlow(std::string_view bytes) {
    if (terminal_) {
        writeOut(bytes.data(), bytes.size(), false);
        return;
    }
    flush();
    if (bytes.size() >= kBlock) {
        writeOut(bytes.data(), bytes.size(), false);
        return;
    }
    std::memcpy(buffer_.get(), bytes.data(), bytes.size());
    length_.store(bytes.size(), std::memory_order_release);
}

void TextOutput::flush() {
    waitingSince_ = -1;
    const size_t n = length_.load(std::memory_order_relaxed);
    if (n > 0) writeOut(buffer_.get(), n, true);
}

void TextOutput::poll() {
    if (length_.load(std::memory_order_relaxed) == 0) {
        waitingSince_ = -1;
        return;
    }
    const int64_t now = nowMs();
    if (waitingSince_ < 0) {
        waitingSince_ = now;
    } else if (now - waitingSince_ >= kMaxDelayMs) {
        flush();
    }
}

bool TextOutput::writeForSignal(int signal) {
    TextOutput* o = gSignalOutput.load();
    if (o == nullptr) return true;
    if (o->writing_.load() != 0) {
        o->pendingSignal_.store(signal);
        return false;
    }
    const size_t n = o->length_.load(std::memory_order_acquire);
    if (n > 0 && o->error_ == 0) writeEverything(o->fd_, o->buffer_.get(), n);
    o->length_.store(0);
    return true;
}

}  // namespace ferry
