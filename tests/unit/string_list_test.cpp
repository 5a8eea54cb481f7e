// The string list: the case fold of its comparisons, sorted additions under the three
// duplicates settings, the refused operations of a sorted list, index errors, text with its
// line ends, split and join, and files and streams.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "host/runtime_error.h"
#include "services/string_list.h"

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

std::vector<std::string> itemsOf(const TStringList& l) {
    std::vector<std::string> v;
    for (int i = 0; i < l.count(); ++i) v.push_back(l.get(i));
    return v;
}

TEST(StringList, CaseFoldIsAsciiOnly) {
    EXPECT_EQ(compareText("apple", "APPLE"), 0);
    EXPECT_LT(compareText("a", "B"), 0);
    EXPECT_GT(compareText("Z", "["), 0);          // letters fold to lower case, so the
    EXPECT_LT(compareText("_", "A"), 0);          // punctuation between the cases sorts first
    EXPECT_NE(compareText("\xC4", "\xE4"), 0);    // bytes above ASCII are compared as they are
    EXPECT_LT(compareText("ab", "abc"), 0);
}

TEST(StringList, SortedAdditionsAndDuplicates) {
    TStringList l;
    l.setSorted(true);
    l.add("pear");
    l.add("apple");
    l.add("APPLE");  // duplicates 0: ignored
    EXPECT_EQ(itemsOf(l), (std::vector<std::string>{"apple", "pear"}));
    l.duplicates = dupAccept;
    l.add("Apple");
    EXPECT_EQ(l.count(), 3);
    l.duplicates = dupError;
    EXPECT_EQ(errorOf([&] { l.add("PEAR"); }), "String list does not allow duplicates");
    l.duplicates = 7;  // any other setting accepts
    l.add("pear");
    EXPECT_EQ(l.count(), 4);
    EXPECT_EQ(l.indexOf("PEAR") >= 2, true);
    EXPECT_EQ(errorOf([&] { l.insert(0, "x"); }), "Operation not allowed on sorted string list");
    EXPECT_EQ(errorOf([&] { l.put(0, "x"); }), "Operation not allowed on sorted string list");
}

TEST(StringList, SettingSortedSortsAtOnceAndUnsortedKeepsOrder) {
    TStringList l;
    for (const char* s : {"c", "B", "a", "b"}) l.add(s);
    EXPECT_EQ(l.indexOf("b"), 1);  // first equal item, ignoring case
    l.setSorted(true);
    EXPECT_EQ(l.get(0), "a");
    EXPECT_EQ(l.get(3), "c");
    l.setSorted(false);
    l.add("0");
    EXPECT_EQ(l.get(4), "0");
    EXPECT_EQ(l.indexOf("zz"), -1);
}

TEST(StringList, IndexErrors) {
    TStringList l;
    l.add("a");
    l.add("b");
    EXPECT_EQ(errorOf([&] { l.get(2); }), "List index out of bounds (2)");
    EXPECT_EQ(errorOf([&] { l.remove(-1); }), "List index out of bounds (-1)");
    EXPECT_EQ(errorOf([&] { l.exchange(0, 5); }), "List index out of bounds (5)");
    EXPECT_EQ(errorOf([&] { l.insert(3, "x"); }), "List index out of bounds (3)");
    l.insert(2, "c");  // count appends
    l.exchange(0, 2);
    EXPECT_EQ(itemsOf(l), (std::vector<std::string>{"c", "b", "a"}));
}

TEST(StringList, TextLineEnds) {
    TStringList l;
    l.setText("a\r\nb\rc\nd");
    EXPECT_EQ(itemsOf(l), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(l.text(), "a\r\nb\r\nc\r\nd\r\n");
    l.setText(std::string("x\n\ny\0z", 6));  // an empty line stays; a zero byte ends the text
    EXPECT_EQ(itemsOf(l), (std::vector<std::string>{"x", "", "y"}));
    l.setText("");
    EXPECT_EQ(l.count(), 0);
}

TEST(StringList, SplitAndJoin) {
    struct Case { std::string text, sep; std::vector<std::string> items; };
    const Case cases[] = {
        {"a;b;;c", ";", {"a", "b", "", "c"}},
        {"a;b;", ";", {"a", "b"}},
        {"", ";", {}},
        {"abc", "", {}},
        {"1<>2<>3", "<>", {"1", "2", "3"}},
        {"aXbxc", "x", {"aXb", "c"}},  // the separator is matched exactly
    };
    for (const Case& c : cases) {
        TStringList l;
        EXPECT_EQ(l.split(c.text, c.sep), static_cast<int>(c.items.size())) << c.text;
        EXPECT_EQ(itemsOf(l), c.items) << c.text;
    }
    TStringList l;
    l.split("x,y,z", ",");
    EXPECT_EQ(l.join(0, 99, "-"), "x-y-z");
    EXPECT_EQ(l.join(1, 1, "-"), "y");
    EXPECT_EQ(l.join(2, 1, "-"), "y");  // first beyond last: item last alone
    EXPECT_EQ(errorOf([&] { l.join(-1, 2, "-"); }), "List index out of bounds (-1)");
    TStringList empty;
    EXPECT_EQ(errorOf([&] { empty.join(0, 5, "-"); }), "List index out of bounds (-1)");
}

TEST(StringList, FilesAndStreams) {
    char dir[] = "/tmp/ferry-lists-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/l.txt";
    TStringList l;
    l.split("one,two", ",");
    l.saveToFile(path);
    TStringList back;
    back.add("old");
    back.loadFromFile(std::string(dir) + "\\L.TXT");  // mapped: backslash, any letter case
    EXPECT_EQ(itemsOf(back), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(errorOf([&] { back.loadFromFile(path + ".none"); }), "Cannot open file " + path + ".none");

    TMemoryStream m;
    m.write("skip\r\n", 6);
    l.saveToStream(m);
    EXPECT_EQ(m.size(), 16);
    m.setPosition(6);  // from the position to the end
    back.loadFromStream(m);
    EXPECT_EQ(itemsOf(back), (std::vector<std::string>{"one", "two"}));
    back.addStrings(back);
    EXPECT_EQ(back.count(), 4);
    unlink(path.c_str());
    rmdir(dir);
}

}  // namespace
}  // namespace ferry
