// The registry object over its SQLite store: root keys, relative and absolute key paths,
// the value types with their conversions and errors, enumeration orders, moving keys and
// renaming values, and values that a second connection (another program) sees at once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/runtime.h"
#include "host/runtime_error.h"
#include "listing_helpers.h"
#include "services/registry.h"
#include "services/registry_store.h"

namespace ferry {
namespace {

std::string errorOf(auto&& f) {
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.what();
    }
    return "(no error)";
}

class Registry : public ::testing::Test {
protected:
    Registry() {
        char tmpl[] = "/tmp/ferry-registry-XXXXXX";
        dir = mkdtemp(tmpl);
        file = dir + "/sub/registry.sqlite3";  // the folder is created
    }
    ~Registry() override { std::system(("rm -rf " + dir).c_str()); }

    std::string dir, file;
};

TEST_F(Registry, DefaultFileFollowsXdgDataHome) {
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_DATA_HOME", "/x/y", 1);
    EXPECT_EQ(defaultRegistryFile(), "/x/y/ferry/registry.sqlite3");
    setenv("XDG_DATA_HOME", "", 1);
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(defaultRegistryFile(), "/home/u/.local/share/ferry/registry.sqlite3");
    setenv("HOME", home.c_str(), 1);
    if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
}

TEST_F(Registry, KeysRelativeAndAbsolute) {
    RegistryStore store(file);
    TRegistry r(store);
    EXPECT_EQ(r.rootKey(), -2147483647);
    EXPECT_EQ(r.currentKey(), 0u);
    EXPECT_FALSE(r.openKey("Software\\Ferry", false));
    EXPECT_TRUE(r.openKey("\\Software\\Ferry\\", true));  // created with its parent
    EXPECT_NE(r.currentKey(), 0u);
    EXPECT_EQ(r.currentPath(), "Software\\Ferry\\");
    EXPECT_TRUE(r.openKey("Inner", true));  // relative to the open key
    EXPECT_EQ(r.currentPath(), "Software\\Ferry\\\\Inner");
    EXPECT_TRUE(r.keyExists("\\SOFTWARE\\ferry\\inner"));  // names ignore case
    r.closeKey();
    EXPECT_TRUE(r.keyExists("Software\\Ferry\\Inner"));  // relative to the root when none is open
    EXPECT_TRUE(r.openKey("Software", false));
    EXPECT_TRUE(r.createKey("Zeta"));
    EXPECT_TRUE(r.createKey("alpha"));
    EXPECT_EQ(r.subkeyNames(), (std::vector<std::string>{"alpha", "Ferry", "Zeta"}));
    EXPECT_TRUE(r.hasSubkeys());
    EXPECT_TRUE(r.deleteKey("Ferry"));  // with its subkeys
    EXPECT_FALSE(r.keyExists("\\Software\\Ferry\\Inner"));
    EXPECT_FALSE(r.deleteKey("Ferry"));
    // Another root sees none of it; an unknown root holds nothing.
    r.setRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_EQ(r.currentKey(), 0u);
    EXPECT_FALSE(r.keyExists("Software"));
    r.setRootKey(5);
    EXPECT_FALSE(r.openKey("x", true));
    EXPECT_FALSE(r.createKey("x"));
}

TEST_F(Registry, KeysBeyondTheNameAndDepthLimitsAreNotCreated) {
    RegistryStore store(file);
    TRegistry r(store);
    const std::string longest(255, 'k');
    EXPECT_TRUE(r.createKey(longest));
    EXPECT_FALSE(r.createKey(longest + "k"));
    std::string deepest = "a";
    for (int level = 2; level <= 512; ++level) deepest += "\\a";
    EXPECT_TRUE(r.createKey(deepest));
    EXPECT_FALSE(r.createKey(deepest + "\\a"));
    EXPECT_TRUE(r.keyExists(deepest.substr(0, 2 * 256 - 1)));  // every level between is a key
    // A key made below an existing one brings the missing levels between them.
    EXPECT_TRUE(r.createKey(deepest.substr(0, 2 * 300 - 1) + "\\x\\y\\z"));
    EXPECT_TRUE(r.keyExists(deepest.substr(0, 2 * 300 - 1) + "\\x\\y"));
    // A relative key opened again and again stops at the depth limit and stays where it was.
    ASSERT_TRUE(r.openKey(deepest, false));
    EXPECT_FALSE(r.openKey("a", true));
    EXPECT_EQ(r.currentPath(), deepest);
    // A moved tree that would pass the limit is not moved.
    EXPECT_TRUE(r.createKey("\\b\\c"));
    const std::string target = deepest.substr(2) + "\\b";  // 512 levels, its subkey 513
    r.moveKey("\\b", target, true);
    EXPECT_FALSE(r.keyExists(target));
    EXPECT_TRUE(r.keyExists("\\b\\c"));
}

// A sandboxed run keeps its registry to itself: the next run starts from an empty one. (The
// fuzz target once grew one store over a whole session until every run timed out.)
TEST(SandboxedRegistry, EachRunHasItsOwn) {
    const std::string kDeclare = "code stDeclare 0 1 72 0 ";
    Runtime first;
    first.sandboxed = true;
    testing::runListing(first, kDeclare + "opObject 72 0 CreateKey [ tkLiteral 0 \"Left\" ] opEndRun");
    ASSERT_TRUE(first.sandboxRegistry);
    EXPECT_TRUE(first.sandboxRegistry->keyExists(HKEY_CURRENT_USER, "Left"));
    Runtime second;
    second.sandboxed = true;
    testing::runListing(second, kDeclare + "opObject 72 0 CreateKey [ tkLiteral 0 \"Right\" ] opEndRun");
    ASSERT_TRUE(second.sandboxRegistry);
    EXPECT_TRUE(second.sandboxRegistry->keyExists(HKEY_CURRENT_USER, "Right"));
    EXPECT_FALSE(second.sandboxRegistry->keyExists(HKEY_CURRENT_USER, "Left"));
}

TEST_F(Registry, ValueTypesAndConversions) {
    RegistryStore store(file);
    TRegistry r(store);
    EXPECT_EQ(errorOf([&] { r.writeInteger("n", 1); }), "Failed to set data for 'n'");  // no open key
    ASSERT_TRUE(r.openKey("\\Values", true));
    r.writeInteger("n", -5);
    r.writeString("s", "text");
    r.writeFloat("f", 2.5);
    r.writeBinary("b", std::string("\x01\x02\x03\x04", 4));
    EXPECT_EQ(r.readInteger("N"), -5);
    EXPECT_EQ(r.readString("s"), "text");
    EXPECT_EQ(r.readFloat("f"), 2.5);
    EXPECT_EQ(r.readBinary("b", 32000), std::string("\x01\x02\x03\x04", 4));
    struct Case { const char* name; int32_t size; int type; };
    for (const Case& c : {Case{"n", 4, 3}, Case{"s", 5, 1}, Case{"f", 8, 4}, Case{"b", 4, 4}, Case{"none", -1, 0}}) {
        EXPECT_EQ(r.dataSize(c.name), c.size) << c.name;
        EXPECT_EQ(r.dataType(c.name), c.type) << c.name;
    }
    EXPECT_EQ(errorOf([&] { r.readInteger("s"); }), "Invalid data type for 's'");
    EXPECT_EQ(errorOf([&] { r.readString("n"); }), "Invalid data type for 'n'");
    EXPECT_EQ(errorOf([&] { r.readFloat("b"); }), "Invalid data type for 'b'");  // 4 bytes, not 8
    EXPECT_EQ(errorOf([&] { r.readBinary("b", 3); }), "Invalid data type for 'b'");
    EXPECT_EQ(errorOf([&] { r.readInteger("none"); }), "Failed to get data for 'none'");
    EXPECT_EQ(errorOf([&] { r.readString("none"); }), "Failed to get data for 'none'");
    r.writeString("s", std::string("a\0b", 3));
    EXPECT_EQ(r.readString("s"), "a");  // up to the terminating zero
    EXPECT_EQ(r.valueNames(), (std::vector<std::string>{"n", "s", "f", "b"}));  // rewriting keeps the order
    EXPECT_TRUE(r.deleteValue("n"));
    EXPECT_FALSE(r.deleteValue("n"));
    EXPECT_FALSE(r.valueExists("n"));
    r.renameValue("s", "f");  // the new name exists: nothing
    EXPECT_TRUE(r.valueExists("s"));
    r.renameValue("s", "t");
    EXPECT_FALSE(r.valueExists("s"));
    EXPECT_EQ(r.readString("t"), "a");
    // Names and quotes reach SQL only as bound parameters.
    r.writeString("it's; DROP TABLE vals; --", "x'y");
    EXPECT_EQ(r.readString("IT'S; drop table VALS; --"), "x'y");
}

TEST_F(Registry, MoveKeyCopiesTheTree) {
    RegistryStore store(file);
    TRegistry r(store);
    ASSERT_TRUE(r.openKey("\\A\\B", true));
    r.writeInteger("deep", 7);
    ASSERT_TRUE(r.openKey("\\A", false));
    r.writeString("top", "t");
    r.closeKey();
    r.moveKey("A", "C\\D", false);
    EXPECT_TRUE(r.keyExists("A\\B"));
    ASSERT_TRUE(r.openKey("\\C\\D\\B", false));
    EXPECT_EQ(r.readInteger("deep"), 7);
    r.closeKey();
    r.moveKey("A", "C\\D", true);  // the target exists: nothing
    EXPECT_TRUE(r.keyExists("A"));
    r.moveKey("A", "a\\Below", true);  // below itself: the copy would go with the original
    EXPECT_TRUE(r.keyExists("A\\B"));
    EXPECT_FALSE(r.keyExists("A\\Below"));
    r.moveKey("A", "A\\Copy", false);  // a copy below itself, the original kept
    EXPECT_TRUE(r.keyExists("A\\Copy\\B"));
    r.moveKey("A", "E", true);
    EXPECT_FALSE(r.keyExists("A"));
    ASSERT_TRUE(r.openKey("\\E", false));
    EXPECT_EQ(r.readString("top"), "t");
}

TEST_F(Registry, ASecondConnectionSeesEveryWrite) {
    RegistryStore a(file), b(file);
    TRegistry ra(a), rb(b);
    ASSERT_TRUE(ra.openKey("\\Shared", true));
    ASSERT_TRUE(rb.openKey("\\Shared", false));
    for (int i = 0; i < 20; ++i) {
        ra.writeInteger("n", i);
        EXPECT_EQ(rb.readInteger("n"), i);
    }
    EXPECT_TRUE(ra.connect(""));
    EXPECT_FALSE(ra.connect("\\\\elsewhere.invalid"));
}

}  // namespace
}  // namespace ferry
