// The members of the string list (type 74).
#include "objects/object_types.h"

#include <memory>

#include "objects/member_args.h"
#include "objects/object_registry.h"
#include "services/stream_members.h"
#include "services/string_list.h"

namespace ferry {

namespace {

TStringList& listOf(Runtime& rt, ObjectRef l) { return objectAs<TStringList>(rt, l); }

void listSetDuplicates(Runtime& rt, ObjectRef l) {
    const uint8_t v = argInt8(rt);
    // The byte is stored as given; only 0 and 2 behave differently from accepting.
    listOf(rt, l).duplicates = v;
}
void listDuplicates(Runtime& rt, ObjectRef l, EvalFrame& f) { pushByteResult(f, listOf(rt, l).duplicates); }

void listCount(Runtime& rt, ObjectRef l, EvalFrame& f) { pushIntResult(f, listOf(rt, l).count()); }

void listSetSorted(Runtime& rt, ObjectRef l) {
    const uint8_t v = argInt8(rt);
    // Any nonzero byte sorts the list at once.
    listOf(rt, l).setSorted(v != 0);
}
void listSorted(Runtime& rt, ObjectRef l, EvalFrame& f) { pushIntResult(f, listOf(rt, l).sorted() ? 1 : 0); }

void listClear(Runtime& rt, ObjectRef l) {
    // The operand is consumed without being used.
    argIgnored(rt);
    listOf(rt, l).clear();
}

// The list operand with texts: a separator byte, then while it is not 11 an expression
// (its text is added) and the next separator.
void listAdd(Runtime& rt, ObjectRef l) {
    TStringList& list = listOf(rt, l);
    std::string text;
    CodeStream& c = rt.code;
    // The separator byte is read and consumed by the condition itself, and atEnd is tested first
    // so no byte is read past the end of the code.
    while (!c.atEnd() && c.u8() != 11) {
        argText(rt, text);
        list.add(text);
    }
}

// Deletes item (value - k) for the k-th value: positions in the list as it was before,
// when they come in ascending order.
void listDelete(Runtime& rt, ObjectRef l) {
    TStringList& list = listOf(rt, l);
    int32_t deleted = 0;
    argIntList(rt, [&](int32_t index) {
        // The subtraction is done in unsigned arithmetic so it wraps rather than overflowing. For
        // example, indices 2 and 5 on seven items remove item 2, then item 4, which was item 5
        // before the first removal.
        list.remove(static_cast<int32_t>(static_cast<uint32_t>(index) - static_cast<uint32_t>(deleted)));
        ++deleted;
    });
}

void listExchange(Runtime& rt, ObjectRef l) {
    // Ignored separators come before and after each index. Exchange checks both indices before it
    // changes anything.
    argIgnored(rt);
    const int32_t a = argInt(rt);
    argIgnored(rt);
    const int32_t b = argInt(rt);
    argIgnored(rt);
    listOf(rt, l).exchange(a, b);
}

// Evaluates the integer operand and resolves the object, but changes nothing.
void listIgnoreInt(Runtime& rt, ObjectRef l) {
    argInt(rt);
    listOf(rt, l);
}

void listSearch(Runtime& rt, ObjectRef l, EvalFrame& f) {
    const std::string s = argText(rt);
    // Pushes the first index that matches ignoring case, or -1.
    pushIntResult(f, listOf(rt, l).indexOf(s));
}

void listInsert(Runtime& rt, ObjectRef l) {
    argIgnored(rt);
    const int32_t index = argInt(rt);
    argIgnored(rt);
    const std::string text = argText(rt);
    argIgnored(rt);
    // Raises while the list is sorted or when the index is outside 0 to count.
    listOf(rt, l).insert(index, text);
}

void listSort(Runtime& rt, ObjectRef l) {
    argIgnored(rt);
    listOf(rt, l).sort();
}

void listSetItem(Runtime& rt, ObjectRef l) {
    const int32_t index = argInt(rt);
    const std::string text = argText(rt);
    // Raises while the list is sorted.
    listOf(rt, l).put(index, text);
}

void listItem(Runtime& rt, ObjectRef l, EvalFrame& f) {
    const int32_t index = argRound(rt);
    pushTextResult(f, listOf(rt, l).get(index));
}

void listSetText(Runtime& rt, ObjectRef l) {
    const std::string text = argText(rt);
    listOf(rt, l).setText(text);
}

void listText(Runtime& rt, ObjectRef l, EvalFrame& f) { pushTextResult(f, listOf(rt, l).text()); }

void listLoadFile(Runtime& rt, ObjectRef l) {
    argIgnored(rt);
    const std::string name = argText(rt);
    argIgnored(rt);
    TStringList& list = listOf(rt, l);
    // The sandbox check runs before the file is touched; the flag is false here and true when
    // saving.
    refuseFilesWhenSandboxed(rt, name, false);
    list.loadFromFile(name);
}

void listSaveFile(Runtime& rt, ObjectRef l) {
    argIgnored(rt);
    const std::string name = argText(rt);
    argIgnored(rt);
    TStringList& list = listOf(rt, l);
    refuseFilesWhenSandboxed(rt, name, true);
    list.saveToFile(name);
}

void listLoadStream(Runtime& rt, ObjectRef l) {
    const ObjectRef source = argTypeFirst(rt);
    argIgnored(rt);
    TStringList& list = listOf(rt, l);
    // When streamObject returns null, nothing is loaded.
    if (TStream* s = streamObject(rt, source)) list.loadFromStream(*s);
}

void listSaveStream(Runtime& rt, ObjectRef l) {
    const ObjectRef target = argTypeFirst(rt);
    argIgnored(rt);
    TStringList& list = listOf(rt, l);
    if (TStream* s = streamObject(rt, target)) list.saveToStream(*s);
}

// The object named must be a string list: any other is the invalid-typecast error.
void listAddList(Runtime& rt, ObjectRef l) {
    const ObjectRef other = argTypeFirst(rt);
    argIgnored(rt);
    TStringList& list = listOf(rt, l);
    list.addStrings(objectAs<TStringList>(rt, other));
}

void listSplit(Runtime& rt, ObjectRef l) {
    const std::string text = argText(rt);
    const std::string separator = argText(rt);
    // Only the count is dropped; listSplitCount pushes it as its result.
    listOf(rt, l).split(text, separator);
}

void listSplitCount(Runtime& rt, ObjectRef l, EvalFrame& f) {
    const std::string text = argText(rt);
    const std::string separator = argText(rt);
    pushIntResult(f, listOf(rt, l).split(text, separator));
}

// Reads all three join operands and resolves the list, but joins nothing.
void listIgnoreJoin(Runtime& rt, ObjectRef l) {
    argInt(rt);
    argInt(rt);
    argText(rt);
    listOf(rt, l);
}

void listJoin(Runtime& rt, ObjectRef l, EvalFrame& f) {
    const int32_t first = argInt(rt);
    const int32_t last = argInt(rt);
    const std::string separator = argText(rt);
    pushTextResult(f, listOf(rt, l).join(first, last, separator));
}

// A new list starts unsorted, with duplicates set to dupIgnore.
std::unique_ptr<Object> createStringList(Runtime&, ObjectRef) { return std::make_unique<TStringList>(); }

// Each FERRY_MEMBER line of the def file expands to one table entry.
const MemberEntry kMembers[] = {
#define FERRY_MEMBER FERRY_MEMBER_ENTRY
#include "services/string_list_members.def"
#undef FERRY_MEMBER
};

}  // namespace

// Binds type code 74 to the factory and the member table.
void registerStringLists() { registerObjectType(74, createStringList, kMembers); }

}  // namespace ferry
