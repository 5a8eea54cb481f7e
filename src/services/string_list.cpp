/*
 * Keeps a list of byte strings that can switch between insertion order and a case-folded sorted
 * order, and moves those lines to and from text, streams and files. Every ordering and equality
 * test goes through compareText. While sorted, add places each item with the binary search in
 * find, and insert and put are refused so that order holds. The text, file and stream transfers
 * and split all feed their pieces through add, so sorting and the duplicates setting apply to them
 * as well.
 */
#include "services/string_list.h"

#include <algorithm>
#include <memory>

#include "expr/arrays.h"
#include "expr/store_access.h"
#include "host/messages.h"
#include "host/runtime_error.h"

namespace ferry {

// Only the bytes A to Z are folded to lower case; other bytes compare by unsigned value. For
// example, "abc" against "ABD" gives -1 at 'c' < 'd', and "ab" against "abc" gives -1 because the
// shorter text is a prefix.
int compareText(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

void TStringList::checkIndex(int index) const {
    if (index < 0 || index >= count()) raiseListIndex(index);
}

// The flag is set after sorting because sort returns at once while sorted_ is true. Turning
// sorting off keeps the current order.
void TStringList::setSorted(bool on) {
    if (on == sorted_) return;
    if (on) sort();
    sorted_ = on;
}

void TStringList::sort() {
    // std::sort is not stable, so items that are equal ignoring case may end in any relative
    // order.
    if (sorted_ || items_.size() < 2) return;
    std::sort(items_.begin(), items_.end(),
              [](const std::string& a, const std::string& b) { return compareText(a, b) < 0; });
}

// This is only meaningful while sorted_ is set, because lower_bound needs the compareText order.
// For example, with ["a","c"] and s = "B", index becomes 1 and the result is false.
bool TStringList::find(const std::string& s, int& index) const {
    // The first item not below s: its place, and whether it is equal.
    auto it = std::lower_bound(items_.begin(), items_.end(), s,
                               [](const std::string& a, const std::string& b) { return compareText(a, b) < 0; });
    index = static_cast<int>(it - items_.begin());
    return it != items_.end() && compareText(*it, s) == 0;
}

int TStringList::add(const std::string& s) {
    checkListGrowth(items_.size(), 1);
    if (!sorted_) {
        items_.push_back(s);
        return count() - 1;
    }
    int index = 0;
    // Any duplicates byte other than dupIgnore and dupError accepts the text, which is inserted
    // before the equal items already there.
    if (find(s, index)) {
        if (duplicates == dupIgnore) return index;
        if (duplicates == dupError) raise(msg::kListDuplicates);
    }
    items_.insert(items_.begin() + index, s);
    return index;
}

void TStringList::insert(int index, const std::string& s) {
    if (sorted_) raise(msg::kSortedListOperation);
    // An index equal to count is allowed and appends the text.
    if (index < 0 || index > count()) raiseListIndex(index);
    checkListGrowth(items_.size(), 1);
    items_.insert(items_.begin() + index, s);
}

void TStringList::remove(int index) {
    checkIndex(index);
    items_.erase(items_.begin() + index);
}

void TStringList::exchange(int a, int b) {
    // Both indices are checked before the swap, so a bad index leaves the list unchanged.
    checkIndex(a);
    checkIndex(b);
    std::swap(items_[static_cast<size_t>(a)], items_[static_cast<size_t>(b)]);
}

int TStringList::indexOf(const std::string& s) const {
    if (sorted_) {
        int index = 0;
        // The lower_bound place is the first equal item in the sorted order.
        return find(s, index) ? index : -1;
    }
    for (size_t i = 0; i < items_.size(); ++i)
        if (compareText(items_[i], s) == 0) return static_cast<int>(i);
    return -1;
}

const std::string& TStringList::get(int index) const {
    checkIndex(index);
    return items_[static_cast<size_t>(index)];
}

void TStringList::put(int index, const std::string& s) {
    if (sorted_) raise(msg::kSortedListOperation);
    checkIndex(index);
    items_[static_cast<size_t>(index)] = s;
}

std::string TStringList::text() const {
    size_t total = 0;
    // The size is found first so the byte limit is checked before building. For example,
    // ["ab","c"] gives 7 bytes: "ab\r\nc\r\n".
    for (const auto& s : items_) total += s.size() + 2;
    checkBlockBytes(total);
    std::string out;
    out.reserve(total);
    for (const auto& s : items_) {
        out += s;
        out += "\r\n";
    }
    return out;
}

void TStringList::setText(const std::string& text) {
    items_.clear();
    const char* p = text.c_str();  // the text ends at its first zero byte
    // CR LF ends one line, but LF followed by CR ends two lines, the second of them empty. While
    // sorted, add can raise the duplicates error partway through and leave only the lines added so
    // far.
    while (*p) {
        const char* start = p;
        while (*p && *p != '\n' && *p != '\r') ++p;
        add(std::string(start, static_cast<size_t>(p - start)));
        if (*p == '\r') ++p;
        if (*p == '\n') ++p;
    }
}

void TStringList::loadFromStream(TStream& s) {
    const int64_t n = s.size() - s.position();
    std::string text;
    if (n > 0) {
        checkBlockBytes(static_cast<uint64_t>(n));
        text.resize(static_cast<size_t>(n));
        // The text is cut to the number of bytes actually read. A stream with nothing left gives
        // an empty text, which clears the list.
        text.resize(static_cast<size_t>(s.read(text.data(), n)));
    }
    setText(text);
}

void TStringList::saveToStream(TStream& s) const {
    const std::string t = text();
    s.writeBuffer(t.data(), static_cast<int64_t>(t.size()));
}

void TStringList::loadFromFile(const std::string& programName) {
    // The unique_ptr closes the stream even when loading raises.
    std::unique_ptr<TFileStream> f(openFileStream(programName, 0 | fmShareDenyNone));
    loadFromStream(*f);
}

void TStringList::saveToFile(const std::string& programName) const {
    std::unique_ptr<TFileStream> f(openFileStream(programName, fmCreate));
    saveToStream(*f);
}

void TStringList::addStrings(const TStringList& other) {
    // Copying first keeps the loop valid when other is this list. For example, an unsorted ["a"]
    // becomes ["a","a"].
    const std::vector<std::string> copy = other.items_;  // the list may be this one
    for (const auto& s : copy) add(s);
}

int TStringList::split(const std::string& text, const std::string& separator) {
    // An empty separator adds nothing and returns 0.
    if (separator.empty()) return 0;
    int added = 0;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(separator, from);
        if (at == std::string::npos) break;
        // Empty parts between separators are added. For example, "a,,b," with "," adds "a", "",
        // "b" and returns 3. The count includes parts that add ignored as duplicates.
        add(text.substr(from, at - from));
        ++added;
        from = at + separator.size();
    }
    if (from < text.size()) {
        add(text.substr(from));
        ++added;
    }
    return added;
}

std::string TStringList::join(int first, int last, const std::string& separator) const {
    if (last > count() - 1) last = count() - 1;
    // On an empty list last is -1, so get raises a list-index error. For ["a","b","c"],
    // join(2,1,"-") gives "b".
    if (first > last) return get(last);
    std::string out = get(first);
    for (int i = first + 1; i <= last; ++i) {
        out += separator;
        out += items_[static_cast<size_t>(i)];
        // The byte limit is checked after each append. For example, join(0,9,"-") on ["a","b","c"]
        // clamps last to 2 and gives "a-b-c".
        checkBlockBytes(out.size());
    }
    return out;
}

}  // namespace ferry
