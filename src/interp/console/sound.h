// The console's tone: a square wave of the given frequency for the given time.
#pragma once

namespace ferry {

// Sounds `frequency` Hz for `milliseconds` through the OSS-style sound device /dev/dsp when
// the system has one; otherwise, and for frequencies of 18 Hz or less, waits silently for
// the same time. Returns after the time has passed either way.
void playTone(int frequency, int milliseconds);

}  // namespace ferry
