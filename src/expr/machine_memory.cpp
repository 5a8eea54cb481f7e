#include "expr/machine_memory.h"

#include <cstring>

#include "host/format_message.h"
#include "host/messages.h"
#include "host/runtime.h"
#include "host/runtime_error.h"
#include "platform/process_memory.h"

namespace ferry {
namespace {

constexpr uintptr_t kPage = 4096;

// Checks the range page by page and raises naming the first page (or the range's start)
// that fails, so the report points at the byte that would have faulted.
void checkRange(uintptr_t address, uint64_t length, bool write) {
    if (length == 0) return;
    if (address + length < address) raise(formatMessage(msg::kBadAddress, static_cast<unsigned>(address)));
    if (write ? memoryWritable(address, length) : memoryReadable(address, length)) return;
    for (uintptr_t p = address; p < address + length;) {
        const uint64_t chunk = std::min<uint64_t>(kPage - (p & (kPage - 1)), address + length - p);
        if (!(write ? memoryWritable(p, chunk) : memoryReadable(p, chunk)))
            raise(formatMessage(msg::kBadAddress, static_cast<unsigned>(p)));
        p += chunk;
    }
    raise(formatMessage(msg::kBadAddress, static_cast<unsigned>(address)));
}

// The ranges have been checked; they are memory the program named, not objects of the
// runtime, so the sanitizer build must not judge these accesses.
__attribute__((no_sanitize_address)) void moveBytes(uintptr_t d, uintptr_t s, uint64_t n) {
    volatile uint8_t* to = reinterpret_cast<volatile uint8_t*>(d);
    const volatile uint8_t* from = reinterpret_cast<const volatile uint8_t*>(s);
    if (d <= s || d >= s + n) {
        for (uint64_t i = 0; i < n; ++i) to[i] = from[i];
    } else {
        for (uint64_t i = n; i-- > 0;) to[i] = from[i];
    }
}

__attribute__((no_sanitize_address)) void setBytes(uintptr_t d, uint8_t v, uint64_t n) {
    volatile uint8_t* to = reinterpret_cast<volatile uint8_t*>(d);
    for (uint64_t i = 0; i < n; ++i) to[i] = v;
}

__attribute__((no_sanitize_address)) bool sameBytes(uintptr_t a, uintptr_t b, uint64_t n) {
    const volatile uint8_t* x = reinterpret_cast<const volatile uint8_t*>(a);
    const volatile uint8_t* y = reinterpret_cast<const volatile uint8_t*>(b);
    for (uint64_t i = 0; i < n; ++i)
        if (x[i] != y[i]) return false;
    return true;
}

// Appends the bytes at p up to the first zero byte or n bytes; true when the zero was found.
__attribute__((no_sanitize_address)) bool appendUntilZero(std::string& out, uintptr_t p, size_t n) {
    const volatile char* bytes = reinterpret_cast<const volatile char*>(p);
    for (size_t i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c == 0) return true;
        out += c;
    }
    return false;
}

}  // namespace

void checkReadable(uintptr_t address, uint64_t length) { checkRange(address, length, false); }

void checkWritable(Runtime& rt, uintptr_t address, uint64_t length) {
    // A sandboxed run (the fuzz target) must not write into the runtime's own blocks.
    if (rt.sandboxed && length > 0) raise(formatMessage(msg::kNotInSandbox, "A write through a machine address"));
    checkRange(address, length, true);
}

void copyMemory(Runtime& rt, uintptr_t destination, uintptr_t source, int64_t length) {
    if (length <= 0) return;
    const auto n = static_cast<uint64_t>(length);
    checkReadable(source, n);
    checkWritable(rt, destination, n);
    moveBytes(destination, source, n);
}

void fillMemory(Runtime& rt, uintptr_t destination, uint8_t value, int64_t count) {
    if (count <= 0) return;
    const auto n = static_cast<uint64_t>(count);
    checkWritable(rt, destination, n);
    setBytes(destination, value, n);
}

bool memoryEqual(uintptr_t a, uintptr_t b, int64_t length) {
    if (length <= 0) return true;
    const auto n = static_cast<uint64_t>(length);
    checkReadable(a, n);
    checkReadable(b, n);
    return sameBytes(a, b, n);
}

void writeMemory(Runtime& rt, uintptr_t destination, const void* bytes, uint64_t length) {
    if (length == 0) return;
    checkWritable(rt, destination, length);
    moveBytes(destination, reinterpret_cast<uintptr_t>(bytes), length);
}

void readMemory(uintptr_t source, void* bytes, uint64_t length) {
    checkReadable(source, length);
    moveBytes(reinterpret_cast<uintptr_t>(bytes), source, length);
}

std::string textAt(uintptr_t address) {
    std::string out;
    if (address == 0) return out;
    constexpr size_t kMaxText = size_t{16} << 20;
    for (uintptr_t p = address; out.size() < kMaxText;) {
        const size_t chunk = static_cast<size_t>(kPage - (p & (kPage - 1)));
        if (!memoryReadable(p, chunk)) raise(formatMessage(msg::kBadAddress, static_cast<unsigned>(p)));
        if (appendUntilZero(out, p, std::min(chunk, kMaxText - out.size()))) return out;
        p += chunk;
    }
    return out;
}

}  // namespace ferry
