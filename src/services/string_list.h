// The string list (object type 74): an ordered list of byte texts with the two settings
// sorted and duplicates, the list operations programs use, the split and join the runtime
// adds, and the transfer of its lines to and from texts, files and streams.
//
// Comparisons in sorting, searching and duplicate detection ignore the case of the ASCII
// letters and otherwise compare bytes: one fold for every locale, so a program sorts the
// same way wherever it runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "objects/object.h"
#include "services/streams.h"

namespace ferry {

// Case-insensitive comparison of two texts (ASCII letters folded, then bytes): <0, 0, >0.
int compareText(const std::string& a, const std::string& b);

// What an added text that is already in a sorted list does.
enum Duplicates : uint8_t { dupIgnore = 0, dupAccept = 1, dupError = 2 };

class TStringList : public Object {
public:
    int count() const { return static_cast<int>(items_.size()); }

    // The settings: duplicates keeps the byte the program stored (only 0 and 2 differ from
    // accepting); setting sorted sorts the list at once.
    uint8_t duplicates = dupIgnore;
    bool sorted() const { return sorted_; }
    void setSorted(bool on);

    // Adds a text: at its end, or at its sorted place while sorted (where the duplicates
    // setting decides about a text already there). Returns the index it went to.
    int add(const std::string& s);
    void insert(int index, const std::string& s);  // refused while sorted
    void remove(int index);
    void exchange(int a, int b);
    void clear() { items_.clear(); }
    void sort();
    int indexOf(const std::string& s) const;  // first equal item ignoring case, or -1

    const std::string& get(int index) const;
    void put(int index, const std::string& s);  // refused while sorted

    // All items, each followed by carriage return and line feed.
    std::string text() const;
    // Replaces all items by the lines of `text` (ended by CR, LF or CR LF; a zero byte ends
    // the text), each added by the add rules.
    void setText(const std::string& text);

    void loadFromStream(TStream& s);  // the lines from the position to the end
    void saveToStream(TStream& s) const;
    // Files as the program names them (through the path mapper).
    void loadFromFile(const std::string& programName);
    void saveToFile(const std::string& programName) const;

    void addStrings(const TStringList& other);

    // Splits `text` at each occurrence of `separator` (exact bytes) and adds the parts, the
    // rest after the last separator too when it is not empty. Returns the number of parts.
    int split(const std::string& text, const std::string& separator);
    // Items first to min(last, count - 1) joined by `separator`; item last alone when first
    // is beyond it.
    std::string join(int first, int last, const std::string& separator) const;

private:
    bool find(const std::string& s, int& index) const;  // binary search of a sorted list
    void checkIndex(int index) const;

    std::vector<std::string> items_;
    bool sorted_ = false;
};

}  // namespace ferry
