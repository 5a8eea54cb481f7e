#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "expr/evaluator.h"
#include "host/runtime.h"
#include "host/runtime_error.h"
#include "interp/codes.h"

namespace ferry {
namespace {

// The expression bfTextAt(address): tkBuiltin, the function number, and the address as a
// long literal, each expression ended by 11.
std::vector<uint8_t> textAtCode(uintptr_t address) {
    std::vector<uint8_t> code = {tkBuiltin, bfTextAt, tkLiteral, vtLong};
    const auto a = static_cast<uint32_t>(address);
    for (int i = 0; i < 4; ++i) code.push_back(static_cast<uint8_t>(a >> (8 * i)));
    code.push_back(tkEnd);
    code.push_back(tkEnd);
    return code;
}

std::string textAt(uintptr_t address) {
    Runtime rt;
    rt.code.load(textAtCode(address));
    EvalFrame& f = evalExpression(rt);
    EXPECT_EQ(f.flag, kindText);
    return f.str[0];
}

// Two pages in the low 2 GiB, the second one unreadable, so a text can run into the gap.
struct GuardedPages {
    uint8_t* base = nullptr;
    static constexpr size_t kPage = 4096;
    GuardedPages() {
        void* p = mmap(nullptr, 2 * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
        if (p == MAP_FAILED) return;
        base = static_cast<uint8_t*>(p);
        mprotect(base + kPage, kPage, PROT_NONE);
    }
    ~GuardedPages() {
        if (base) munmap(base, 2 * kPage);
    }
};

TEST(TextAt, ReadsUpToTheZeroByte) {
    GuardedPages pages;
    ASSERT_NE(pages.base, nullptr);
    std::memcpy(pages.base, "hello\0world", 12);
    EXPECT_EQ(textAt(reinterpret_cast<uintptr_t>(pages.base)), "hello");
    EXPECT_EQ(textAt(0), "");
    // A text whose zero byte is the last readable byte.
    uint8_t* last = pages.base + GuardedPages::kPage - 3;
    std::memcpy(last, "ab", 3);
    EXPECT_EQ(textAt(reinterpret_cast<uintptr_t>(last)), "ab");
}

std::string accessViolationAt(uintptr_t address) {
    char text[64];
    std::snprintf(text, sizeof text, "Access violation at address %08X", static_cast<unsigned>(address));
    return text;
}

TEST(TextAt, AnUnreadableAddressIsARunTimeError) {
    GuardedPages pages;
    ASSERT_NE(pages.base, nullptr);
    const uintptr_t gap = reinterpret_cast<uintptr_t>(pages.base) + GuardedPages::kPage;
    std::memset(pages.base + GuardedPages::kPage - 4, 'x', 4);
    struct Case {
        uintptr_t address, failsAt;
    } cases[] = {
        {gap - 4, gap},        // a text that runs off its page into the gap
        {gap + 10, gap + 10},  // an address inside the gap
        {4096, 4096},          // the unmapped bottom of the address space
    };
    for (const Case& c : cases) {
        try {
            textAt(c.address);
            ADD_FAILURE() << "no error for " << c.address;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.what(), accessViolationAt(c.failsAt));
        }
    }
}

}  // namespace
}  // namespace ferry
