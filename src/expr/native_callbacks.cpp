#include "expr/native_callbacks.h"

#include <ffi.h>
#include <unistd.h>
#include <sys/mman.h>

#include <new>
#include <string>

#include "expr/convert.h"
#include "host/messages.h"
#include "host/runtime.h"
#include "host/runtime_error.h"
#include "interp/calls.h"

namespace ferry {

struct CallbackEntries::Impl {
    struct Entry {
        Runtime* rt = nullptr;
        int k = 0;
        std::vector<int32_t> handlers;
        ffi_cif cif{};
        ffi_type* args[6]{};
        ffi_closure* closure = nullptr;  // in the low page; also its entry point
    };
    Entry entries[7];
    void* page = nullptr;
    size_t pageSize = 0;
};

namespace {

// Runs the handlers of one entry. Nothing may unwind into the external code that called:
// an error inside a handler ends that call's remaining handlers, and the code position, the
// call level and the return-position stack are put back as they were when the call came in.
int32_t runHandlers(CallbackEntries::Impl::Entry& e, const int32_t* argv) {
    Runtime& rt = *e.rt;
    CallState& cs = rt.calls;
    const uint32_t position = rt.code.pos;
    const int32_t level = cs.level;
    const size_t returns = cs.returnStack.size();
    try {
        for (size_t h = 0; h < e.handlers.size(); ++h) {
            for (int i = 0; i < e.k; ++i) {
                const auto slot = static_cast<size_t>(slotIndex(cs.level, i));
                if (slot >= cs.numSlots.size()) cs.numSlots.resize(slot + 1, 0.0);
                cs.numSlots[slot] = argv[i];
            }
            runRoutine(rt, e.handlers[h], true);
        }
        return trunc32(cs.resultNumber);
    } catch (...) {
        rt.code.pos = position;
        cs.level = level;
        if (cs.returnStack.size() > returns) cs.returnStack.shrinkTo(returns);
        return 0;
    }
}

void entryPoint(ffi_cif*, void* ret, void** args, void* user) {
    auto& e = *static_cast<CallbackEntries::Impl::Entry*>(user);
    int32_t argv[6] = {};
    for (int i = 0; i < e.k; ++i) argv[i] = *static_cast<int32_t*>(args[i]);
    *static_cast<ffi_sarg*>(ret) = runHandlers(e, argv);
}

}  // namespace

CallbackEntries::CallbackEntries() : impl_(std::make_unique<Impl>()) {}

CallbackEntries::~CallbackEntries() {
    if (impl_->page) munmap(impl_->page, impl_->pageSize);
}

uint32_t CallbackEntries::add(Runtime& rt, int32_t handler, int k) {
    if (k < 0 || k > 6) return 0;
    Impl& m = *impl_;
    if (!m.page) {
        // One page, readable, writable and executable, in the low 2 GiB (MAP_32BIT): libffi
        // writes each closure's trampoline there and the same bytes are its entry point.
        m.pageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        void* p = mmap(nullptr, m.pageSize, PROT_READ | PROT_WRITE | PROT_EXEC,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
        if (p == MAP_FAILED) raise(msg::kOutOfMemory);
        m.page = p;
    }
    Impl::Entry& e = m.entries[k];
    if (!e.closure) {
        static_assert(7 * sizeof(ffi_closure) <= 4096, "the seven closures share one page");
        e.rt = &rt;
        e.k = k;
        for (int i = 0; i < k; ++i) e.args[i] = &ffi_type_sint32;
        auto* closure = reinterpret_cast<ffi_closure*>(static_cast<char*>(m.page) + k * sizeof(ffi_closure));
        if (ffi_prep_cif(&e.cif, FFI_DEFAULT_ABI, static_cast<unsigned>(k), &ffi_type_sint32, e.args) != FFI_OK ||
            ffi_prep_closure_loc(closure, &e.cif, entryPoint, &e, closure) != FFI_OK)
            raise(msg::kOutOfMemory);
        e.closure = closure;
    }
    e.handlers.push_back(handler);
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(e.closure));
}

}  // namespace ferry
