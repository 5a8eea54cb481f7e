#include "interp/console/sound.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

namespace ferry {
namespace {

// The device's default format: unsigned 8-bit mono samples at 8000 per second.
constexpr int kSampleRate = 8000;

bool playOnDevice(int frequency, int milliseconds) {
    const int fd = ::open("/dev/dsp", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const size_t samples = static_cast<size_t>(static_cast<int64_t>(milliseconds) * kSampleRate / 1000);
    std::vector<unsigned char> wave(samples);
    const int64_t halfPeriod = kSampleRate / 2;  // in units of 1/frequency samples
    for (size_t i = 0; i < samples; ++i)
        wave[i] = (static_cast<int64_t>(i) * frequency / halfPeriod) % 2 == 0 ? 0xA0 : 0x60;
    size_t done = 0;
    while (done < samples) {
        const ssize_t w = ::write(fd, wave.data() + done, samples - done);
        if (w <= 0) break;
        done += static_cast<size_t>(w);
    }
    ::close(fd);  // the device plays out what it was given before the close returns
    return done == samples;
}

}  // namespace

void playTone(int frequency, int milliseconds) {
    if (milliseconds <= 0) return;
    const auto start = std::chrono::steady_clock::now();
    if (frequency > 18) playOnDevice(frequency, milliseconds);
    // Whatever the device did, the statement takes the tone's time.
    std::this_thread::sleep_until(start + std::chrono::milliseconds(milliseconds));
}

}  // namespace ferry
