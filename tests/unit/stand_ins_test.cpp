// The stand-in table: how calls find a stand-in, that the documentation lists every one, and
// that the argument access never writes past a text argument or through a bad address.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "expr/stand_ins/stand_in.h"
#include "host/runtime.h"

namespace ferry {
namespace {

TEST(StandIns, LookupIgnoresCaseDllAndTheAnsiSuffix) {
    struct Case {
        const char* library;
        const char* function;
        const char* found;  // the exported name found, or null
    };
    const Case cases[] = {
        {"kernel32.dll", "GetTickCount", "GetTickCount"},
        {"KERNEL32", "gettickcount", "GetTickCount"},
        {"C:\\WINDOWS\\SYSTEM32\\Kernel32.DLL", "GetTempPathA", "GetTempPathA"},
        {"kernel32", "GetTempPath", "GetTempPathA"},
        {"kernel32", "GetTempPathW", nullptr},  // the wide form is another function
        {"user32", "GetTickCount", nullptr},    // each library has its own functions
        {"winmm", "TIMEGETTIME", "timeGetTime"},
        {"gdi32.dll", "BitBlt", nullptr},
        {"libc.so.6", "GetTickCount", nullptr},
    };
    for (const Case& c : cases) {
        const StandIn* s = findStandIn(c.library, c.function);
        if (!c.found) {
            EXPECT_EQ(s, nullptr) << c.library << " " << c.function;
            continue;
        }
        ASSERT_NE(s, nullptr) << c.library << " " << c.function;
        EXPECT_EQ(s->function, c.found);
    }
    EXPECT_TRUE(isStandInLibrary("GDI32.DLL"));
    EXPECT_TRUE(isStandInLibrary("shell32"));
    EXPECT_FALSE(isStandInLibrary("kernel32.so"));
    EXPECT_FALSE(isStandInLibrary("libc.so.6"));
}

// docs/stand-ins.md lists every stand-in with how it differs from Windows.
TEST(StandIns, TheDocumentationListsEveryOne) {
    std::ifstream in(std::string(FERRY_SOURCE_DIR) + "/docs/stand-ins.md");
    ASSERT_TRUE(in);
    const std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const StandIn& s : standIns()) {
        std::string differs(s.differs);
        for (size_t at = 0; (at = differs.find("\\\\", at)) != std::string::npos;) differs.erase(at, 1);
        const std::string row = "| `" + std::string(s.library) + ".dll` | `" + std::string(s.function) + "` | " + differs + " |";
        EXPECT_NE(doc.find(row), std::string::npos) << row;
    }
}

TEST(StandIns, WritesStayInsideTextsAndCheckAddresses) {
    Runtime rt;
    std::vector<NativeArg> args(3);
    std::string text = "abc";
    args[0].type = 0;
    args[0].pointer = reinterpret_cast<uintptr_t>(text.data());
    args[0].capacity = text.size() + 1;
    args[1].type = 3;
    args[1].integer = 4096;  // an address no process maps
    args[2].type = 3;
    StandInCall call(rt, args);

    call.write(0, "wxyz-more", 9);  // cut to the text's own three bytes
    EXPECT_EQ(text, "wxy");
    EXPECT_EQ(text.c_str()[3], '\0');
    EXPECT_FALSE(call.putText(0, "toolong", 4));  // does not fit the size the caller gave
    EXPECT_EQ(text, "wxy");
    EXPECT_EQ(call.text(0), "wxy");

    try {
        call.writeU32(1, 7);
        FAIL() << "a write through a bad address must raise";
    } catch (const RuntimeError& e) {
        EXPECT_STREQ(e.what(), "Access violation at address 00001000");
    }
    call.writeU32(2, 7);  // address 0: nothing is written
    EXPECT_EQ(call.u32(5), 0u);  // an argument not passed reads as 0
}

}  // namespace
}  // namespace ferry
