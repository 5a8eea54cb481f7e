#include "platform/process_memory.h"

#include <sys/resource.h>
#include <sys/uio.h>
#include <unistd.h>

#include <vector>

namespace ferry {

uintptr_t prepareInterpreterStack() {
    // The kernel leaves at least 128 MiB below the main stack for it to grow into; ask for
    // a limit inside that and keep a margin for the runtime's own frames below the guard.
    constexpr rlim_t kWanted = rlim_t{120} << 20;
    constexpr uintptr_t kMargin = uintptr_t{4} << 20;
    rlimit lim{};
    getrlimit(RLIMIT_STACK, &lim);
    if (lim.rlim_cur != RLIM_INFINITY && lim.rlim_cur < kWanted) {
        rlimit want = lim;
        want.rlim_cur = (lim.rlim_max == RLIM_INFINITY || lim.rlim_max >= kWanted) ? kWanted : lim.rlim_max;
        if (setrlimit(RLIMIT_STACK, &want) == 0) lim = want;
    }
    const uintptr_t usable = (lim.rlim_cur == RLIM_INFINITY || lim.rlim_cur > kWanted) ? kWanted : lim.rlim_cur;
    const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    return usable > kMargin ? here - (usable - kMargin) : here - usable / 2;
}

// Copies through the kernel, which reports a bad address as an error instead of a fault.
bool memoryReadable(uintptr_t address, uint64_t length) {
    if (length == 0) return true;
    if (address == 0 || address + length < address) return false;
    const size_t chunk = 1 << 16;
    std::vector<char> buf(length < chunk ? length : chunk);
    for (uint64_t done = 0; done < length;) {
        const size_t n = static_cast<size_t>(length - done < chunk ? length - done : chunk);
        iovec local{buf.data(), n};
        iovec remote{reinterpret_cast<void*>(address + done), n};
        if (process_vm_readv(getpid(), &local, 1, &remote, 1, 0) != static_cast<ssize_t>(n)) return false;
        done += n;
    }
    return true;
}

}  // namespace ferry
