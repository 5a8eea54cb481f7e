// Records run as byte code through the statement loop: declarations and their layout, field
// assignments and reads of every kind, record arrays with the regions of their array fields,
// copies from the three source forms, and record parameters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "byte_code.h"
#include "expr/records.h"
#include "expr/store_access.h"
#include "host/runtime.h"
#include "interp/calls.h"
#include "interp/run.h"

namespace ferry {
namespace {

using test::ByteCode;

class Records : public ::testing::Test {
protected:
    Records() { rt.store.strings.resize(16); }

    void run(const ByteCode& c) {
        rt.code.load(c.bytes);
        rt.code.pos = 0;
        ferry::run(rt);
    }
    std::string runError(const ByteCode& c) {
        try {
            run(c);
        } catch (const RuntimeError& e) {
            return e.what();
        }
        return "(no error)";
    }
    double number(int index) { return loadPoolScalar(rt.store.scalars[vtDouble], index, vtDouble); }
    const std::string& text(int index) { return rt.store.strings[static_cast<size_t>(index)]; }
    int32_t longElement(int32_t pos) {
        int32_t v;
        std::memcpy(&v, rt.store.arrayPools[vtLong].data() + pos, 4);
        return v;
    }

    Runtime rt;
};

// Declares single record `n` with the fields byte, double and a fixed string of 5.
void declareByteDoubleFixed5(ByteCode& c, int n) { c.raw({37, 0, 0, 1}).i16(n).raw({1, 7, 8}).num(5).u8(11); }

// Writes tkRecordField of record `n`, field type t, field `field`, ending the expression.
void recordField(ByteCode& c, int n, int t, int field) { c.u8(37).i16(n).u8(1).u8(t).i16(field).u8(11); }

TEST_F(Records, LayoutHasNoPaddingAndFieldsReadBackConverted) {
    ByteCode c;
    declareByteDoubleFixed5(c, 0);
    c.raw({37, 63}).i16(0).u8(1).i16(0).num(300);  // byte keeps the low 8 bits: 44
    c.raw({37, 63}).i16(0).u8(7).i16(1).num(2.5);
    c.raw({37, 63}).i16(0).u8(8).i16(2).text("abcdefg");
    c.toString(0), recordField(c, 0, 8, 2);
    c.raw({37, 63}).i16(0).u8(8).i16(2).text("ab");
    c.toString(1), recordField(c, 0, 8, 2);
    c.toDouble(0), recordField(c, 0, 1, 0);
    c.toDouble(1), recordField(c, 0, 7, 1);
    c.toDouble(2).u8(39).u8(37).i16(0).u8(11);  // tkRecordSize of record 0
    c.toDouble(3).u8(40).i16(0).u8(11);         // tkRecordAddress
    c.end();
    run(c);

    TStructs& r = *rt.store.records[0];
    EXPECT_EQ(r.size, 14);
    EXPECT_EQ(r.data.size(), 14u);
    EXPECT_EQ(recordField(r, 0).offset, 0);
    EXPECT_EQ(recordField(r, 1).offset, 1);
    EXPECT_EQ(recordField(r, 2).offset, 9);
    EXPECT_EQ(text(0), "abcde");
    EXPECT_EQ(text(1), "ab   ");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r.data.data() + 9), 5), "ab   ");
    EXPECT_EQ(number(0), 44);
    EXPECT_EQ(number(1), 2.5);
    EXPECT_EQ(number(2), 14);
    EXPECT_EQ(number(3), programAddress(r.data.data()));
    EXPECT_THROW(recordField(r, 3), RuntimeError);
}

TEST_F(Records, FieldTypesWithoutAFieldDoNothingAndLeaveTheExpression) {
    ByteCode c;
    declareByteDoubleFixed5(c, 0);
    // Field type 10 has no assignment: the bytes after the field number are the next statements.
    c.raw({37, 63}).i16(0).u8(10).i16(0);
    c.toDouble(0).num(7);
    // A marker other than 1 ends tkRecordField, which pushes nothing.
    c.toDouble(1).lit(3).u8(37).i16(0).u8(5).u8(11);
    c.end();
    run(c);
    EXPECT_EQ(number(0), 7);
    EXPECT_EQ(number(1), 3);
}

TEST_F(Records, ArrayFieldsOfRecordArrayElementsUseTheElementsRegion) {
    ByteCode c;
    // Record array 0, bounds 10: a long, then an array field of longs with bounds 2 (3 elements,
    // long array 5), then an array field of fixed strings of 3 with bounds 1 (fixed array 2).
    c.raw({37, 0, 0, 2}).bounds({10}).i16(0);
    c.u8(3);
    c.u8(0).bounds({2}).u8(16).i16(5);
    c.u8(9).bounds({1}).u8(21).i16(2).num(3);
    c.u8(11);
    // Element 3: its array field, element 1 := 77; fixed field element 1 := "abcdef".
    c.raw({38, 63}).i16(0).subs({3}).u8(16).i16(1).subs({1}).num(77);
    c.raw({38, 63}).i16(0).subs({3}).u8(21).i16(2).subs({1}).text("abcdef");
    c.raw({38, 63}).i16(0).subs({2}).u8(3).i16(0).num(-5);
    c.toDouble(0).u8(38).i16(0).subs({3}).u8(16).i16(1).subs({1}).u8(11);
    c.toDouble(1).u8(38).i16(0).subs({0}).u8(16).i16(1).subs({1}).u8(11);
    c.toString(0).u8(38).i16(0).subs({3}).u8(21).i16(2).subs({1}).u8(11);
    c.toDouble(2).u8(38).i16(0).subs({2}).u8(3).i16(0).u8(11);
    c.toDouble(3).u8(38).i16(0).subs({1}).u8(3).i16(0).u8(11);
    c.toDouble(4).u8(39).u8(38).i16(0).subs({11}).u8(11);  // size of the last element
    c.toDouble(5).u8(41).i16(0).subs({2}).u8(11);          // address of element 2
    c.end();
    run(c);

    Store& s = rt.store;
    ASSERT_EQ(s.records.size(), 51u + 12u);  // the single records, the prototype and 11 copies
    EXPECT_EQ(s.recordArrays[0]->base, 51);
    TStructs& proto = *s.records[51];
    EXPECT_EQ(proto.size, 12);
    EXPECT_EQ(proto.fieldCounts, (std::vector<int32_t>{0, 12, 2}));
    EXPECT_EQ(proto.fieldArrays[1], 5);
    EXPECT_EQ(proto.fieldArrays[2], 2);
    // Every element has its own region: 12 regions of 3 longs, 12 regions of 2 fixed strings.
    EXPECT_EQ(s.arrayPools[vtLong].size(), 12u * 12u);
    EXPECT_EQ(s.fixedArray.size(), 24u);
    uint32_t address;
    std::memcpy(&address, proto.data.data() + 4, 4);
    EXPECT_EQ(address, programAddress(s.arrayPools[vtLong].data()));  // element 0 of long array 5
    uint32_t fixedIndex;
    std::memcpy(&fixedIndex, proto.data.data() + 8, 4);
    EXPECT_EQ(fixedIndex, 0u);  // fixed-string array fields hold the list index of element 0
    for (size_t i = 52; i < s.records.size(); ++i) EXPECT_EQ(s.records[i]->fieldCounts, proto.fieldCounts);

    EXPECT_EQ(longElement(3 * 12 + 4), 77);
    EXPECT_EQ(longElement(4), 0);
    EXPECT_EQ(s.fixedArray[3 * 2 + 1].text, "abc");
    EXPECT_EQ(number(0), 77);
    EXPECT_EQ(number(1), 0);
    EXPECT_EQ(text(0), "abc");
    EXPECT_EQ(number(2), -5);
    EXPECT_EQ(number(3), 0);  // elements are instances of their own
    EXPECT_EQ(number(4), 12);
    EXPECT_EQ(number(5), programAddress(s.records[53]->data.data()));
}

TEST_F(Records, MultiDimensionalRecordArraysLocateElements) {
    ByteCode c;
    // Bounds (1 to 2, 3): offset -1, spans 8 and 4; element (2, 3) is number 7.
    c.raw({37, 0, 0, 2}).num(1).u8(9).num(2).u8(0).num(3).u8(0).u8(11).i16(4).u8(3).u8(11);
    c.raw({38, 63}).i16(4).subs({2, 3}).u8(3).i16(0).num(42);
    // Statements truncate the sum once: (2.5 - 1) * 4 + 0.5 = 6.5, element 6.
    c.raw({38, 63}).i16(4).subs({2.5, 0.5}).u8(3).i16(0).num(6);
    // Tokens round base + sum: (1.5 - 1) * 4 + 0.75 = 2.75 rounds to element 3.
    c.raw({38, 63}).i16(4).subs({1, 3}).u8(3).i16(0).num(3);
    c.toDouble(0).u8(38).i16(4).subs({1.5, 0.75}).u8(3).i16(0).u8(11);
    c.end();
    run(c);
    const int base = rt.store.recordArrays[4]->base;
    auto field = [&](int e) {
        int32_t v;
        std::memcpy(&v, rt.store.records[static_cast<size_t>(base + e)]->data.data(), 4);
        return v;
    };
    EXPECT_EQ(rt.store.records.size(), static_cast<size_t>(base) + 1 + 8);
    EXPECT_EQ(field(7), 42);
    EXPECT_EQ(field(6), 6);
    EXPECT_EQ(number(0), 3);
}

TEST_F(Records, CopiesFromEverySourceForm) {
    ByteCode c;
    // Records 1, 2 and 3 of the layout long, fixed string of 3; record array 1 of the same layout.
    for (int n : {1, 2, 3}) c.raw({37, 0, 0, 1}).i16(n).u8(3).u8(8).num(3).u8(11);
    c.raw({37, 0, 0, 2}).bounds({2}).i16(1).u8(3).u8(8).num(3).u8(11);
    c.raw({37, 63}).i16(1).u8(3).i16(0).num(123);
    c.raw({37, 63}).i16(1).u8(8).i16(1).text("xyz");
    c.raw({40, 0}).i16(2).u8(37).i16(1);                  // record 2 := record 1
    c.raw({41, 0}).i16(1).subs({2}).u8(37).i16(1);        // element 2 := record 1
    c.raw({37, 63}).i16(1).u8(3).i16(0).num(0);
    c.raw({40, 0}).i16(3).u8(38).i16(1).subs({2});        // record 3 := element 2
    c.raw({41, 0}).i16(1).subs({0}).u8(38).i16(1).subs({2.7}); // element 0 := element 2
    c.raw({40, 0}).i16(1).u8(12).u8(4);                   // record 1 := the record of slot 4
    c.end();
    rt.calls.level = 1;
    rt.calls.refSlots[slotIndex(0, 4)] = RefSlot{29, 3};
    run(c);

    auto longOf = [&](int record) {
        int32_t v;
        std::memcpy(&v, rt.store.records[static_cast<size_t>(record)]->data.data(), 4);
        return v;
    };
    const int base = rt.store.recordArrays[1]->base;
    EXPECT_EQ(longOf(2), 123);
    EXPECT_EQ(longOf(base + 2), 123);
    EXPECT_EQ(longOf(3), 123);
    EXPECT_EQ(longOf(base), 123);
    EXPECT_EQ(longOf(1), 123);  // copied back from record 3 through the parameter slot
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rt.store.records[3]->data.data() + 4), 3), "xyz");
}

TEST_F(Records, AShorterSourceIsAnError) {
    ByteCode c;
    c.raw({37, 0, 0, 1}).i16(0).raw({3, 3, 3}).u8(11);  // 12 bytes
    c.raw({37, 0, 0, 1}).i16(1).raw({3, 7}).u8(11);     // 12 bytes, 2 fields
    c.raw({37, 0, 0, 1}).i16(2).raw({3}).u8(11);        // 4 bytes
    c.raw({40, 0}).i16(0).u8(37).i16(1);  // same size, fewer fields: fieldArrays is short
    c.end();
    EXPECT_EQ(runError(c), "Stream read error");

    ByteCode d;
    d.raw({40, 0}).i16(0).u8(37).i16(2).end();
    EXPECT_EQ(runError(d), "Stream read error");

    ByteCode e;  // a longer source copies only the target's bytes
    e.raw({37, 63}).i16(0).u8(3).i16(2).num(9);
    e.raw({40, 0}).i16(2).u8(37).i16(0).end();
    run(e);
    EXPECT_EQ(rt.store.records[2]->data.size(), 4u);
}

TEST_F(Records, RecordParametersAssignAndReadFields) {
    ByteCode c;
    declareByteDoubleFixed5(c, 7);
    // opAssignParam kind 29, slot 1: [37] [63] field 1 (double) := 6.25, field 2 := "hi".
    c.raw({12, 29, 1, 37, 63, 7}).i16(1).num(6.25);
    c.raw({12, 29, 1, 37, 63, 8}).i16(2).text("hi");
    c.toDouble(0).raw({12, 29, 1, 37, 7}).i16(1).u8(11);
    c.toString(0).raw({12, 29, 1, 37, 8}).i16(2).u8(11);
    c.end();
    rt.calls.level = 1;
    rt.calls.refSlots[slotIndex(0, 1)] = RefSlot{29, 7};
    run(c);
    EXPECT_EQ(number(0), 6.25);
    EXPECT_EQ(text(0), "hi   ");
}

TEST_F(Records, BadNumbersAreErrors) {
    struct Case {
        const char* what;
        ByteCode code;
        std::string message;
    };
    Case cases[] = {
        {"undeclared record", ByteCode().raw({37, 63}).i16(60).u8(3).i16(0).num(1), "List index out of bounds (60)"},
        {"record array 51", ByteCode().raw({37, 0, 0, 2}).bounds({2}).i16(51).u8(11), "Record array number 51 out of range"},
        {"undeclared record array", ByteCode().raw({38, 63}).i16(3).subs({0}).u8(3).i16(0).num(1),
         "Record array 3 is not declared"},
        {"field beyond the record", ByteCode().raw({37, 0, 0, 1}).i16(0).u8(3).u8(11).raw({37, 63}).i16(0).u8(3).i16(1).num(1),
         "Record field index 1 out of range"},
        {"array field of strings", ByteCode().raw({37, 0, 0, 1}).i16(0).u8(0).bounds({2}).u8(13).i16(0).u8(11),
         "A record field array of element type 13 is not allowed"},
    };
    for (Case& k : cases) {
        Runtime fresh;
        fresh.code.load(k.code.end().bytes);
        std::string got = "(no error)";
        try {
            ferry::run(fresh);
        } catch (const RuntimeError& e) {
            got = e.what();
        }
        EXPECT_EQ(got, k.message) << k.what;
    }
}

}  // namespace
}  // namespace ferry
