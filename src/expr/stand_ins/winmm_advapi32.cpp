// winmm and advapi32 stand-ins: sound (not played yet) and the user's name.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "expr/stand_ins/stand_in_functions.h"
#include "expr/stand_ins/stand_in_paths.h"

namespace ferry::standin {

// PlaySoundA / sndPlaySoundA: no sound can be played yet, so the call reports failure.
uint32_t playSound(StandInCall&) { return 0; }

// GetUserNameA(buffer, &size): on success the size becomes the length with the terminating
// zero; when the buffer is too small it becomes the size needed and the call fails.
uint32_t getUserName(StandInCall& call) {
    std::string name;
    if (const passwd* pw = getpwuid(geteuid())) name = pw->pw_name;
    else if (const char* u = std::getenv("USER")) name = u;
    const uint32_t size = call.readU32(1);
    if (!call.putText(0, name, size)) {
        call.writeU32(1, static_cast<uint32_t>(name.size() + 1));
        standInLastError() = kErrorInsufficientBuffer;
        return 0;
    }
    call.writeU32(1, static_cast<uint32_t>(name.size() + 1));
    return 1;
}

}  // namespace ferry::standin
