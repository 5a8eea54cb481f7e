#include "platform/checked_copy.h"

#include <sys/uio.h>
#include <unistd.h>

namespace ferry {

namespace {

// process_vm_readv/writev on the process itself: the kernel reports a bad address as a
// short count instead of a fault. Large copies go in pieces the calls accept.
template <bool Write>
bool copyChecked(void* local, uintptr_t address, uint64_t length) {
    if (length == 0) return true;
    if (address == 0 || address + length < address) return false;
    constexpr uint64_t kPiece = uint64_t{1} << 30;
    for (uint64_t done = 0; done < length;) {
        const size_t n = static_cast<size_t>(length - done < kPiece ? length - done : kPiece);
        iovec mine{static_cast<char*>(local) + done, n};
        iovec theirs{reinterpret_cast<void*>(address + done), n};
        const ssize_t got = Write ? process_vm_writev(getpid(), &mine, 1, &theirs, 1, 0)
                                  : process_vm_readv(getpid(), &mine, 1, &theirs, 1, 0);
        if (got != static_cast<ssize_t>(n)) return false;
        done += n;
    }
    return true;
}

}  // namespace

bool copyFromAddress(void* out, uintptr_t address, uint64_t length) {
    return copyChecked<false>(out, address, length);
}

bool copyToAddress(uintptr_t address, const void* in, uint64_t length) {
    return copyChecked<true>(const_cast<void*>(in), address, length);
}

}  // namespace ferry
