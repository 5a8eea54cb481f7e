// The object registry and object arrays: declarations of list, table and record types,
// checked access, the element index of object arrays and their redimension, and the
// readers of object operands. Types without a module in this build get a probe instance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "byte_code.h"
#include "host/runtime.h"
#include "interp/calls.h"
#include "listing_helpers.h"
#include "objects/object_arrays.h"
#include "objects/object_reference.h"
#include "objects/object_registry.h"
#include "objects/type_registration.h"

namespace ferry {
namespace {

using test::ByteCode;

constexpr uint8_t kList = 74;   // string lists: a list type with arrays
constexpr uint8_t kTable = 52;  // socket records: a table of 51 slots, created anew
// kRect needs no declaration in these tests; a fresh Runtime already holds its 51 records, as the
// table test checks.
constexpr uint8_t kRect = 68;

// An empty Object created for types that this build does not register.
class Probe : public Object {};

// Registers a Probe creator only when the type has none, so a real module for the type stays in
// place. registerObjectType takes no Runtime, so the registration is not tied to one test's
// Runtime.
void ensureCreation(uint8_t type) {
    if (!typeRegistration(type).create)
        registerObjectType(type, [](Runtime&, ObjectRef) -> std::unique_ptr<Object> { return std::make_unique<Probe>(); }, {});
}

class Objects : public ::testing::Test {
protected:
    Objects() {
        ensureCreation(kList);
        ensureCreation(kTable);
    }
    // Wraps the given instructions in a code section that ends with two opEndRun and runs it
    // through the listing helper.
    void run(const std::string& code) { testing::runListing(rt, "code " + code + " opEndRun opEndRun"); }
    std::string error(const std::string& code) {
        try {
            run(code);
        } catch (const RuntimeError& e) {
            return e.what();
        }
        return "(no error)";
    }
    size_t count(uint8_t type) { return typeStorage(rt, type).entries.size(); }
    // findObject gives nullptr for a missing object, whereas objectAt throws.
    Object* at(uint8_t type, int index) { return findObject(rt, {type, index}); }
    // Reads an operand from `bytes` with `read`.
    template <typename F>
    auto readFrom(const ByteCode& bytes, F read) {
        // Loading replaces the code, and pos is set to 0 so the reader starts at the first byte.
        // pos is left where reading stopped, so callers can check how many bytes were read.
        rt.code.load(bytes.bytes);
        rt.code.pos = 0;
        return read(rt);
    }
    Runtime rt;
};

// Declaring index 3 creates indexes 0 to 3, which is four objects. A later declaration of a lower
// index leaves both the count and the existing objects untouched.
TEST_F(Objects, DeclaringAListIndexCreatesEveryObjectUpToIt) {
    run("stDeclare 0 1 74 3");
    EXPECT_EQ(count(kList), 4u);
    Object* first = at(kList, 0);
    run("stDeclare 0 1 74 1");  // below the count: nothing happens
    EXPECT_EQ(count(kList), 4u);
    EXPECT_EQ(at(kList, 0), first);
}

// A table slot is created only at the declared index, so 6 stays empty, and declaring the same
// index again puts a new object there. Rectangle records fill 0 to 50 without any declaration.
TEST_F(Objects, TableSlotsAreCreatedAnewRecordsExistFromTheStart) {
    run("stDeclare 0 1 52 7");
    Object* old = at(kTable, 7);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(at(kTable, 6), nullptr);
    run("stDeclare 0 1 52 7");
    EXPECT_NE(at(kTable, 7), old);
    EXPECT_NE(at(kRect, 50), nullptr);
    EXPECT_EQ(count(kRect), 51u);
}

// Indexes 51 and 65535 both lie past the 51 records. The other messages cover list bounds with the
// index, a missing table slot, a wrong class for objectAs, and a type number with no registration.
TEST_F(Objects, BadIndexesAndClassesAreRunTimeErrors) {
    run("stDeclare 0 1 74 1");
    EXPECT_EQ(error("opObject 68 51 Left [ 1 ]"), "TRectRecord index 51 out of range");
    EXPECT_EQ(error("opObject 68 65535 Left [ 1 ]"), "TRectRecord index 65535 out of range");
    auto messageOf = [&](auto access) -> std::string {
        try {
            access();
        } catch (const RuntimeError& e) {
            return e.what();
        }
        return "(no error)";
    };
    EXPECT_EQ(messageOf([&] { objectAt(rt, {kList, 2}); }), "List index out of bounds (2)");
    EXPECT_EQ(messageOf([&] { objectAt(rt, {kList, -1}); }), "List index out of bounds (-1)");
    EXPECT_EQ(messageOf([&] { objectAt(rt, {kTable, 3}); }), "TSocketRecord 3 does not exist");
    EXPECT_EQ(messageOf([&] { objectAs<Probe>(rt, {kRect, 0}); }), "Invalid class typecast");
    EXPECT_EQ(messageOf([&] { objectAt(rt, {65, 0}); }), "Object type 65 is not supported by this version of Ferry");
}

// Non-container types give nullptr, but a container index that does not exist still throws.
TEST_F(Objects, ResolveContainerKnowsOnlyTheContainerTypes) {
    run("stDeclare 0 1 74 0");
    EXPECT_EQ(resolveContainer(rt, {kList, 0}), at(kList, 0));
    EXPECT_EQ(resolveContainer(rt, {32, 0}), nullptr);  // a button is no container
    EXPECT_EQ(resolveContainer(rt, {kRect, 0}), nullptr);
    EXPECT_THROW(resolveContainer(rt, {kList, 9}), RuntimeError);
}

// Array elements are placed after the 51 single-object places. Bounds 0 to 9 give ten elements
// plus one spare at 51 to 61, so there are 62 entries, and element 9 is at 51 + 9 = 60.
TEST_F(Objects, DeclaringAnArrayFillsTheSingleObjectsThenAddsElementsAndASpare) {
    run("stDeclare 0 1 74 3");                // single objects 0 to 3
    run("stDeclare 0 3 [ 9 ] 0 11 74 0");     // ten elements
    EXPECT_EQ(count(kList), 51u + 11u);
    ByteCode c;
    c.subs({9});
    EXPECT_EQ(readFrom(c, [](Runtime& r) { return objectElementIndex(r, kList, 0); }), 51 + 9);
}

// Dimensions 2 to 4 and 0 to 2 give index = base + (s0 - 2) * 3 + s1, computed in doubles and
// truncated once. For example, (3.5, 1) gives 1.5 * 3 + 1 = 5.5, which truncates to 5, and (4,
// 2.9) gives 6 + 2.9 = 8.9, which truncates to 8.
TEST_F(Objects, ElementIndexesUseDoubleArithmeticAndOneTruncation) {
    run("stDeclare 0 3 [ 2 ] 9 [ 4 ] 0 [ 0 ] 9 [ 2 ] 11 74 1");  // (2 to 4, 0 to 2)
    const int base = 51;
    struct Case {
        double s0, s1;
        int expected;
    };
    for (const Case& k : {Case{3, 1, base + 4}, Case{2, 0, base}, Case{3.5, 1, base + 5}, Case{4, 2.9, base + 8}}) {
        ByteCode c;
        c.subs({k.s0, k.s1});
        EXPECT_EQ(readFrom(c, [](Runtime& r) { return objectElementIndex(r, kList, 1); }), k.expected)
            << k.s0 << ", " << k.s1;
    }
    ByteCode huge;
    huge.subs({1e10, 0});
    EXPECT_THROW(readFrom(huge, [](Runtime& r) { return objectElementIndex(r, kList, 1); }), RuntimeError);
    // Types whose elements cannot be addressed read nothing and give 0.
    ByteCode none;
    none.subs({1});
    EXPECT_EQ(readFrom(none, [](Runtime& r) { return objectElementIndex(r, kRect, 0); }), 0);
    // For a type whose elements cannot be addressed, no subscript bytes are consumed.
    EXPECT_EQ(rt.code.pos, 0u);
}

TEST_F(Objects, UndeclaredOrOutOfRangeArraysAreErrors) {
    // Reading from array 3 before it is declared fails, and so does declaring array number 51.
    EXPECT_EQ(error("opObjectElement 74 3 1 [ 0 ] 0 [ 1 ]"), "TStringList array 3 is not declared");
    EXPECT_EQ(error("stDeclare 0 3 [ 1 ] 0 11 74 51"), "TStringList array number 51 out of range");
}

// The first array takes 51 to 56, its spare included. Shrinking to three lists the survivors again
// at 57 to 59, for 60 entries. Growing to seven appends a new block at 60 holding those three and
// five new objects, for 68 entries, so element 2 resolves to 62.
TEST_F(Objects, RedimensionListsSurvivorsAgainAndAddsNewOnes) {
    run("stDeclare 0 3 [ 4 ] 0 11 74 0");  // five elements from 51, spare at 56
    std::vector<Object*> old;
    for (int i = 0; i < 5; ++i) old.push_back(at(kList, 51 + i));
    run("stRedim [ 2 ] 0 11 11 74 0");  // three elements
    ASSERT_EQ(count(kList), 57u + 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(at(kList, 57 + i), old[static_cast<size_t>(i)]);

    run("stRedim [ 6 ] 0 11 11 74 0");  // seven elements: the three, then five new (one spare)
    ASSERT_EQ(count(kList), 60u + 8u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(at(kList, 60 + i), old[static_cast<size_t>(i)]);
    for (int i = 3; i < 8; ++i)
        for (Object* o : old) EXPECT_NE(at(kList, 60 + i), o);
    ByteCode c;
    c.subs({2});
    EXPECT_EQ(readFrom(c, [](Runtime& r) { return objectElementIndex(r, kList, 0); }), 62);
}

// The slot set here is the one the byte form 12 resolves to at this call level. Form 12 takes its
// index from the slot but its type from the stream ("66:17"). Form 0 carries a 16-bit index. Form
// 29 names an array and then reads subscripts: array 2 starts at 51, so subscript 3 gives 54.
TEST_F(Objects, ObjectOperandReaders) {
    rt.calls.level = 2;
    rt.calls.refSlots[slotIndex(1, 4)] = RefSlot{74, 17};
    run("stDeclare 0 3 [ 3 ] 0 11 74 2");
    auto ref = [&](const ByteCode& c, ObjectRef (*read)(Runtime&)) {
        const ObjectRef r = readFrom(c, read);
        return std::to_string(r.type) + ":" + std::to_string(r.index) + "@" + std::to_string(rt.code.pos);
    };
    EXPECT_EQ(ref(ByteCode().raw({0, 74}).i16(9), readObjectReference), "74:9@4");
    EXPECT_EQ(ref(ByteCode().raw({12, 66, 4}), readObjectReference), "66:17@3");  // the slot's index, the stream's type
    EXPECT_EQ(ref(ByteCode().raw({29, 74}).i16(2).subs({3}), readObjectReference), "74:54@16");
    EXPECT_EQ(ref(ByteCode().raw({74, 0}).i16(9), readTypeFirstReference), "74:9@4");
    EXPECT_EQ(ref(ByteCode().raw({74, 12, 4}), readTypeFirstReference), "74:17@3");
    EXPECT_EQ(ref(ByteCode().raw({74, 29}).i16(2).subs({1}), readTypeFirstReference), "74:52@16");

    // The rectangle reader returns only the index, and reads form 29 as a plain 16-bit index (6).
    EXPECT_EQ(readFrom(ByteCode().raw({68, 0}).i16(5), readRectangleReference), 5);
    EXPECT_EQ(readFrom(ByteCode().raw({68, 12, 4}), readRectangleReference), 17);
    EXPECT_EQ(readFrom(ByteCode().raw({68, 29}).i16(6), readRectangleReference), 6);  // no arrays here

    std::vector<std::string> entries;
    auto list = [&](const ByteCode& c) {
        entries.clear();
        readFrom(c, [&](Runtime& r) {
            readObjectList(r, [&](ObjectRef e) { entries.push_back(std::to_string(e.type) + ":" + std::to_string(e.index)); });
            return 0;
        });
        return entries;
    };
    // The list reader calls back once per reference and stops at byte 11 or at the end of the
    // code; an immediate 11 gives no entries.
    EXPECT_EQ(list(ByteCode().raw({37, 0}).i16(3).raw({37, 12, 4, 11})), (std::vector<std::string>{"37:3", "37:17"}));
    EXPECT_EQ(list(ByteCode().raw({11})), std::vector<std::string>{});
    EXPECT_EQ(list(ByteCode().raw({37, 0}).i16(3)).size(), 1u);  // the end of the code ends the list
}

TEST_F(Objects, SlotsOfTheMainCodeAreThoseOfFrameZero) {
    rt.calls.refSlots[slotIndex(0, 1)] = RefSlot{68, 12};
    // With calls.level left as constructed, form 12 reads the slot set for frame 0.
    EXPECT_EQ(readFrom(ByteCode().raw({68, 12, 1}), readRectangleReference), 12);
}

// A module loaded on demand: the provider is asked once for a type that lacks its creation,
// and what it registers is used at once.
int gProvided = 0;
// Counts every call but registers a creator only for 113; returning false for any other type
// leaves the declaration to fail with the unsupported message.
bool provideVectors(Runtime&, uint8_t type) {
    ++gProvided;
    if (type != 113) return false;
    registerObjectType(113, [](Runtime&, ObjectRef) -> std::unique_ptr<Object> { return std::make_unique<Probe>(); }, {});
    return true;
}

// After 113 is supplied, later lookups of it do not ask the provider again. The two failing
// declarations of 112 together add only one call, so a refused type is asked about once.
TEST_F(Objects, ATypeProviderSuppliesMissingTypesOnce) {
    if (typeRegistration(113).create) GTEST_SKIP() << "this build has a module for type 113";
    setTypeProvider(provideVectors);
    run("stDeclare 0 1 113 2");
    EXPECT_EQ(count(113), 3u);
    EXPECT_EQ(gProvided, 1);
    EXPECT_EQ(error("stDeclare 0 1 112 0"), "Creating objects of type 112 (TD3DAnimationSet) is not supported by this version of Ferry");
    EXPECT_EQ(error("stDeclare 0 1 112 0"), "Creating objects of type 112 (TD3DAnimationSet) is not supported by this version of Ferry");
    EXPECT_EQ(gProvided, 2);
    // The provider is set without a Runtime, so it is cleared to keep it out of later tests.
    setTypeProvider(nullptr);
}

}  // namespace
}  // namespace ferry
