// Redimension, sort and fill run as byte code through the statement loop.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "byte_code.h"
#include "expr/store_access.h"
#include "host/runtime.h"
#include "interp/run.h"

namespace ferry {
namespace {

using test::ByteCode;

// stDeclare of array n of type t with upper bounds; fixed strings take their length.
ByteCode& declare(ByteCode& c, int t, int n, std::initializer_list<double> upper, double length = -1) {
    // Writes the bound list, the type code and the 16-bit array number after the statement bytes;
    // only type 8 also carries a record length.
    c.raw({0, 0, 0, 3}).bounds(upper).u8(t).i16(n);
    if (t == 8) c.num(length);
    return c;
}
// stFillArray with number items.
ByteCode& fill(ByteCode& c, int t, int n, std::initializer_list<double> values) {
    // Each item is the marker 0 followed by a number, and the byte 11 ends the list.
    c.raw({0, 66}).u8(t).i16(n);
    for (double v : values) c.u8(0).num(v);
    return c.u8(11);
}
ByteCode& fillTexts(ByteCode& c, int n, std::initializer_list<const char*> values) {
    c.raw({0, 66}).u8(0).i16(n);
    for (const char* v : values) c.u8(0).text(v);
    return c.u8(11);
}
// stRedim to new upper bounds; keep marker 11 discards.
ByteCode& redim(ByteCode& c, int t, int n, std::initializer_list<double> upper, bool keep, double length = -1) {
    // The keep byte is 0 to keep and 11 to discard, and it comes before the type and the array
    // number.
    c.raw({0, 56}).bounds(upper).u8(keep ? 0 : 11).u8(t).i16(n);
    if (t == 8) c.num(length);
    return c;
}
// stSort of elements first to last of array n, type t.
ByteCode& sort(ByteCode& c, int t, int n, double first, double last, double direction) {
    // Both ends are written as one-subscript references to elements of the same array, followed by
    // the direction number.
    return c.raw({0, 64}).u8(t).i16(n).subs({first}).u8(t).i16(n).subs({last}).num(direction);
}

// Type codes as these tests use them: 0 text, 1 byte, 2 signed 16-bit, 3 long, 4 word, 5 dword, 6
// float, 7 double, 8 fixed string, 9 variant.
class ArrayStatements : public ::testing::Test {
protected:
    // rt lives as long as the test, so each later ByteCode in a test runs against the arrays that
    // the earlier runs left behind.
    void run(ByteCode& c) {
        rt.code.load(c.end().bytes);
        ferry::run(rt);
    }
    std::string runError(ByteCode& c) {
        try {
            run(c);
        } catch (const RuntimeError& e) {
            return e.what();
        }
        return "(no error)";
    }
    // The elements of numeric array n, type t, from its base for `count` elements.
    template <typename V>
    std::vector<V> elements(int t, int n, size_t count) {
        const Bytes& pool = rt.store.arrayPools[t];
        const size_t base = static_cast<size_t>(rt.store.descriptor(static_cast<size_t>(t), static_cast<size_t>(n)).base);
        std::vector<V> out(count);
        EXPECT_LE(base + count * sizeof(V), pool.size());
        std::memcpy(out.data(), pool.data() + base, count * sizeof(V));
        return out;
    }
    // For strings the base is an index into stringArray, not a byte offset.
    std::vector<std::string> texts(int n, size_t count) {
        const size_t base = static_cast<size_t>(rt.store.descriptor(0, static_cast<size_t>(n)).base);
        return {rt.store.stringArray.begin() + static_cast<ptrdiff_t>(base),
                rt.store.stringArray.begin() + static_cast<ptrdiff_t>(base + count)};
    }
    const TFixString& fixedElement(int n, size_t i) {
        return rt.store.fixedArray[static_cast<size_t>(rt.store.descriptor(8, static_cast<size_t>(n)).base) + i];
    }

    Runtime rt;
};

TEST_F(ArrayStatements, RedimKeepingANumericArrayCopiesItsBytesRaw) {
    ByteCode c;
    declare(c, 1, 0, {5});
    fill(c, 1, 0, {1, 2, 3, 4, 5, 6});
    // Upper bound 5 gives 6 bytes at base 0. The kept redim appends 11 bytes at base 6, so the
    // pool holds 6 + 11 = 17 bytes, the first 6 copied and the rest zero.
    redim(c, 1, 0, {10}, true);
    run(c);
    EXPECT_EQ(rt.store.descriptor(1, 0).base, 6);
    EXPECT_EQ(rt.store.arrayPools[1].size(), 17u);
    EXPECT_EQ(elements<uint8_t>(1, 0, 11), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0}));
    EXPECT_EQ(rt.scratch, (Bytes{1, 2, 3, 4, 5, 6}));  // the copy went through the scratch stream

    // Elements past the old array's end take what followed it in the pool: here array 1.
    ByteCode d;
    declare(d, 3, 0, {1});
    // Both arrays hold 2 longs: array 0 in bytes 0 to 7 and array 1 in bytes 8 to 15, which the
    // redim of array 0 copies as well.
    declare(d, 3, 1, {1});
    fill(d, 3, 0, {10, 20});
    fill(d, 3, 1, {30, 40});
    redim(d, 3, 0, {2, 1}, true);  // 3 x 2 elements: the 4 longs from the old base on, 2 new
    run(d);
    EXPECT_EQ(elements<int32_t>(3, 0, 6), (std::vector<int32_t>{10, 20, 30, 40, 0, 0}));
    // span[0] is the whole count, 3 x 2 = 6, and span[1] is the 2 elements of the last bound.
    EXPECT_EQ(rt.store.descriptor(3, 0).span[0], 6);
    EXPECT_EQ(rt.store.descriptor(3, 0).span[1], 2);
}

TEST_F(ArrayStatements, RedimWithoutKeepingStartsFresh) {
    ByteCode c;
    declare(c, 7, 2, {2});
    fill(c, 7, 2, {1.5, 2.5, 3.5});
    // Three doubles take bytes 0 to 23, so the fresh array starts at 24 and all 4 of its elements
    // read zero.
    redim(c, 7, 2, {3}, false);
    run(c);
    EXPECT_EQ(rt.store.descriptor(7, 2).base, 24);
    EXPECT_EQ(elements<double>(7, 2, 4), (std::vector<double>{0, 0, 0, 0}));
}

TEST_F(ArrayStatements, RedimOfStringArrays) {
    ByteCode c;
    declare(c, 0, 0, {2});
    fillTexts(c, 0, {"a", "b", "c"});
    redim(c, 0, 0, {4}, true);  // 3 kept, then 5 - 3 + 1 empty
    run(c);
    EXPECT_EQ(rt.store.descriptor(0, 0).base, 3);
    EXPECT_EQ(rt.store.stringArray.size(), 9u);
    EXPECT_EQ(texts(0, 5), (std::vector<std::string>{"a", "b", "c", "", ""}));

    ByteCode d;
    // The list holds 9 entries and the old base is 3, so 6 entries are copied to base 9 and none
    // is added: 15 in all.
    redim(d, 0, 0, {1}, true);  // all 6 strings from the old base are copied, even past 2
    run(d);
    EXPECT_EQ(rt.store.descriptor(0, 0).base, 9);
    EXPECT_EQ(rt.store.stringArray.size(), 15u);
    EXPECT_EQ(texts(0, 2), (std::vector<std::string>{"a", "b"}));

    ByteCode e;
    redim(e, 0, 0, {1}, false);
    run(e);
    EXPECT_EQ(rt.store.descriptor(0, 0).base, 15);
    EXPECT_EQ(texts(0, 2), (std::vector<std::string>{"", ""}));
}

TEST_F(ArrayStatements, RedimOfFixedStringArraysKeepsRecordsOfTheSameLength) {
    ByteCode c;
    declare(c, 8, 1, {1}, 3);
    c.u8(3).u8(8).i16(1).subs({0}).text("xy");  // opAssignElement
    // The 2 records of length 3 start at base 0; the kept redim to upper bound 2 moves them to
    // base 2.
    redim(c, 8, 1, {2}, true, 3);
    run(c);
    EXPECT_EQ(rt.store.descriptor(8, 1).base, 2);
    EXPECT_EQ(rt.store.fixedArray.size(), 2u + 2u + 2u);  // 2 kept, then 3 - 2 + 1 blank
    EXPECT_EQ(fixedElement(1, 0).text, "xy");
    EXPECT_EQ(fixedElement(1, 2).text, "   ");
    EXPECT_EQ(fixedElement(1, 2).length, 3);

    ByteCode d;
    // The kept text xy does not survive the change of length: element 0 reads blank.
    redim(d, 8, 1, {1}, true, 4);  // another length: blank records of 4
    run(d);
    EXPECT_EQ(fixedElement(1, 0).text, "    ");
    EXPECT_EQ(fixedElement(1, 0).length, 4);

    ByteCode e;
    redim(e, 8, 1, {0}, false, 2);
    run(e);
    EXPECT_EQ(rt.store.descriptor(8, 1).base, static_cast<int32_t>(rt.store.fixedArray.size()) - 1);
    EXPECT_EQ(fixedElement(1, 0).text, "  ");
}

TEST_F(ArrayStatements, RedimOfVariantsAlwaysKeeps) {
    ByteCode c;
    declare(c, 9, 0, {2});                               // cells 101 to 104 (one spare)
    c.u8(3).u8(9).i16(0).subs({1}).text("two");
    // Even without the keep marker, the text of element 1 reappears at base + 1 = 106.
    redim(c, 9, 0, {4}, false);                          // T = 3, N = 5
    run(c);
    const auto& d = *rt.store.variantArrays[0];
    EXPECT_EQ(d.base, 105);
    EXPECT_EQ(rt.store.variants.size(), 105u + 3u + 2u);
    EXPECT_EQ(rt.store.variants[106].text, "two");
    EXPECT_EQ(rt.store.variants[106].kind, 6);
}

TEST_F(ArrayStatements, SortsLongsBothWaysAndDwordsAsSigned) {
    ByteCode c;
    declare(c, 3, 0, {2});
    fill(c, 3, 0, {3, -1, 2});
    sort(c, 3, 0, 0, 2, 0);
    run(c);
    EXPECT_EQ(elements<int32_t>(3, 0, 3), (std::vector<int32_t>{-1, 2, 3}));

    ByteCode d;
    sort(d, 3, 0, 0, 2, 1);
    run(d);
    EXPECT_EQ(elements<int32_t>(3, 0, 3), (std::vector<int32_t>{3, 2, -1}));

    ByteCode e;  // only the low 8 bits of the direction count: 256 is ascending
    sort(e, 3, 0, 0, 2, 256);
    run(e);
    EXPECT_EQ(elements<int32_t>(3, 0, 3), (std::vector<int32_t>{-1, 2, 3}));

    ByteCode f;
    declare(f, 5, 0, {2});
    fill(f, 5, 0, {5, -1, 0});  // -1 is 4294967295 as a dword
    sort(f, 5, 0, 0, 2, 0);
    run(f);
    // Read back as int32_t, the signed order puts -1 first; an unsigned order would have put it
    // last.
    EXPECT_EQ(elements<int32_t>(5, 0, 3), (std::vector<int32_t>{-1, 0, 5}));
}

TEST_F(ArrayStatements, SortsOnlyTheRangeWithTheTypesComparison) {
    ByteCode c;
    declare(c, 1, 0, {4});
    fill(c, 1, 0, {9, 200, 7, 100, 1});
    sort(c, 1, 0, 1, 3, 0);  // bytes are unsigned; elements 0 and 4 stay
    declare(c, 4, 0, {2});
    fill(c, 4, 0, {65535, 1, 300});
    sort(c, 4, 0, 0, 2, 0);  // words are unsigned
    declare(c, 2, 0, {2});
    fill(c, 2, 0, {-2, 1, -300});
    sort(c, 2, 0, 0, 2, 0);
    declare(c, 6, 0, {2});
    fill(c, 6, 0, {0.5, -2.25, 1e10});
    sort(c, 6, 0, 0, 2, 1);
    run(c);
    // Only elements 1 to 3 were sorted: 200, 7, 100 became 7, 100, 200.
    EXPECT_EQ(elements<uint8_t>(1, 0, 5), (std::vector<uint8_t>{9, 7, 100, 200, 1}));
    EXPECT_EQ(elements<uint16_t>(4, 0, 3), (std::vector<uint16_t>{1, 300, 65535}));
    EXPECT_EQ(elements<int16_t>(2, 0, 3), (std::vector<int16_t>{-300, -2, 1}));
    // Direction 1 sorts the floats largest first.
    EXPECT_EQ(elements<float>(6, 0, 3), (std::vector<float>{1e10f, 0.5f, -2.25f}));
}

TEST_F(ArrayStatements, SortsTextsInByteOrder) {
    ByteCode c;
    declare(c, 0, 0, {3});
    // Byte order puts the uppercase B before a and b, and the byte 0xE9 after all of them.
    fillTexts(c, 0, {"b", "B", "a", "\xE9"});
    sort(c, 0, 0, 0, 3, 0);
    declare(c, 8, 0, {2}, 3);
    for (int i = 0; i < 3; ++i) c.u8(3).u8(8).i16(0).subs({double(i)}).text(i == 0 ? "ab" : i == 1 ? "a" : "B");
    sort(c, 8, 0, 0, 2, 0);
    run(c);
    EXPECT_EQ(texts(0, 4), (std::vector<std::string>{"B", "a", "b", "\xE9"}));
    EXPECT_EQ(fixedElement(0, 0).text, "B");
    EXPECT_EQ(fixedElement(0, 1).text, "a");
    // Fixed texts sort by their text: B, then a, then ab, since a is a prefix of ab.
    EXPECT_EQ(fixedElement(0, 2).text, "ab");
}

TEST_F(ArrayStatements, SortRangesOutsideThePoolAreErrors) {
    ByteCode c;
    declare(c, 3, 0, {2});
    // The pool holds only these 3 longs, so element 5 lies beyond it.
    sort(c, 3, 0, 0, 5, 0);
    EXPECT_EQ(runError(c), "Sort range ends outside its array (position 20)");
}

TEST_F(ArrayStatements, FillWritesPastTheEndOfNumericArrays) {
    ByteCode c;
    declare(c, 3, 0, {2});
    fill(c, 3, 0, {1, 2, 3, 4});
    run(c);
    EXPECT_EQ(rt.store.arrayPools[3].size(), 16u);  // the pool grew at its end
    EXPECT_EQ(elements<int32_t>(3, 0, 4), (std::vector<int32_t>{1, 2, 3, 4}));

    ByteCode d;  // values are converted as for assignment
    declare(d, 1, 1, {1});
    fill(d, 1, 1, {300, -1});
    run(d);
    // Each value keeps its low 8 bits: 300 - 256 = 44, and -1 becomes 255.
    EXPECT_EQ(elements<uint8_t>(1, 1, 2), (std::vector<uint8_t>{44, 255}));
}

TEST_F(ArrayStatements, FillPastTheEndOfTheStringListIsAnError) {
    ByteCode c;
    declare(c, 0, 0, {1});
    fillTexts(c, 0, {"x", "y", "z"});
    // The error is raised at the third item, index 2, after x and y were already stored.
    EXPECT_EQ(runError(c), "List index out of bounds (2)");
    EXPECT_EQ(texts(0, 2), (std::vector<std::string>{"x", "y"}));
}

TEST_F(ArrayStatements, FillOfOtherTypesLeavesTheItemsInTheStream) {
    ByteCode c;
    declare(c, 8, 0, {1}, 2);
    // The items after type 8 are read as statements: opAssignVar of double 0 := 5.
    c.raw({0, 66, 8}).i16(0).toDouble(0).num(5);
    run(c);
    // Double scalar 0 holds 5, so the statement that follows the type byte did run.
    EXPECT_EQ(loadPoolScalar(rt.store.scalars[7], 0, 7), 5);
}

}  // namespace
}  // namespace ferry
