/*
 * Checks the text helpers against table cases: positions are 1-based, a failed search gives 0, and
 * copy, delete and insert each treat a start outside the text in their own way, while count and
 * replace scan left to right without overlap.
 */
#include <gtest/gtest.h>

#include <string>

#include "expr/text_primitives.h"

namespace ferry {
namespace {

// A start below 1 moves to 1 with the count unchanged, so -5,2 gives he; a count past the end
// stops there, and a start past the end or a negative count gives empty.
TEST(TextPrimitives, CopyClampsTheStartButNotTheCount) {
    struct Case {
        const char* t;
        int64_t start, count;
        const char* want;
    } cases[] = {
        {"hello", 1, 10, "hello"}, {"hello", 1, -1, ""},  {"hello", 0, 2, "he"},  {"hello", -5, 2, "he"},
        {"hello", 9, 2, ""},       {"hello", 5, 1, "o"},  {"hello", 6, 1, ""},   {"hello", 2, 0, ""},
        {"", 1, 1, ""},            {"hello", 3, 3, "llo"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(copyText(c.t, c.start, c.count), c.want) << c.t << " " << c.start << " " << c.count;
}

TEST(TextPrimitives, DeleteAndInsert) {
    struct Case {
        int64_t start, count;
        const char* want;
    } deletes[] = {{2, 2, "hlo"}, {4, 10, "hel"}, {0, 2, "hello"}, {6, 1, "hello"}, {1, 0, "hello"}, {1, -1, "hello"}};
    // Unlike copy, delete does nothing for start 0 or a start past the end, and a count past the
    // end cuts to the end: 4,10 leaves hel.
    for (const auto& c : deletes) {
        std::string t = "hello";
        deleteText(t, c.start, c.count);
        EXPECT_EQ(t, c.want) << c.start << " " << c.count;
    }
    struct Ins {
        const char* u;
        int64_t at;
        const char* want;
    } inserts[] = {{"XY", 0, "XYhello"}, {"XY", 1, "XYhello"}, {"XY", 3, "heXYllo"},
                   {"XY", 6, "helloXY"}, {"XY", 99, "helloXY"}, {"", 3, "hello"}};
    // Insert positions 0 and 1 both put the text first; any position past the end appends.
    for (const auto& c : inserts) {
        std::string t = "hello";
        insertText(c.u, t, c.at);
        EXPECT_EQ(t, c.want) << c.u << " " << c.at;
    }
}

TEST(TextPrimitives, FindFirstAndLast) {
    EXPECT_EQ(findText("l", "hello"), 3);
    EXPECT_EQ(findText("lo", "hello"), 4);
    EXPECT_EQ(findText("x", "hello"), 0);
    EXPECT_EQ(findText("", "hello"), 0);
    EXPECT_EQ(findText("h", ""), 0);
    EXPECT_EQ(findLastText("l", "hello"), 4);
    EXPECT_EQ(findLastText("hello", "hello"), 1);
    EXPECT_EQ(findLastText("hello!", "hello"), 0);  // longer than the text
    EXPECT_EQ(findLastText("", "hello"), 0);
    // The last match's start is returned, so aa in aaa gives 2 although the two matches overlap.
    EXPECT_EQ(findLastText("aa", "aaa"), 2);
}

TEST(TextPrimitives, CaseChangesTouchOnlyAsciiLetters) {
    std::string t = "abz AZ 09 \xE4\xC4 @[`{";
    upperAscii(t);
    // The neighbours of the letter ranges, @ [ ` {, and bytes above 127 stay as they are.
    EXPECT_EQ(t, "ABZ AZ 09 \xE4\xC4 @[`{");
    lowerAscii(t);
    EXPECT_EQ(t, "abz az 09 \xE4\xC4 @[`{");
}

TEST(TextPrimitives, TrimRemovesOnlySpaces) {
    // Tabs are kept: only the space character is trimmed.
    EXPECT_EQ(trimLeftSpaces("  \tab  "), "\tab  ");
    EXPECT_EQ(trimRightSpaces("  ab \t  "), "  ab \t");
    EXPECT_EQ(trimLeftSpaces("   "), "");
    EXPECT_EQ(trimRightSpaces("   "), "");
}

TEST(TextPrimitives, Fields) {
    struct Case {
        const char* t;
        const char* sep;
        int64_t k;
        const char* want;
    } cases[] = {
        {"a,b,,c", ",", 1, "a"}, {"a,b,,c", ",", 3, ""},  {"a,b,,c", ",", 4, "c"},     {"a,b,,c", ",", 5, ""},
        {"a,b,,c", ",", 0, ""},  {"a,b,,c", ",", -1, ""}, {"a::b", "::", 2, "b"},     {"abc", "", 1, "abc"},
        {"abc", "", 2, ""},      {",", ",", 2, ""},       {"abc", ",", 1, "abc"},      {"", ",", 1, ""},
    };
    // Fields are numbered from 1; an empty separator makes the whole text field 1, and k at or
    // below 0 or past the last field gives empty.
    for (const Case& c : cases) EXPECT_EQ(fieldOf(c.t, c.sep, c.k), c.want) << c.t << " " << c.k;
}

TEST(TextPrimitives, CountAndReplaceDoNotOverlap) {
    EXPECT_EQ(countOccurrences("aaaa", "aa"), 2);
    EXPECT_EQ(countOccurrences("aaa", "aa"), 1);
    EXPECT_EQ(countOccurrences("banana", "an"), 2);
    EXPECT_EQ(countOccurrences("banana", ""), 0);
    EXPECT_EQ(replaceAllText("aaa", "aa", "b"), "ba");
    EXPECT_EQ(replaceAllText("banana", "an", "AN"), "bANANa");
    EXPECT_EQ(replaceAllText("abc", "", "x"), "abc");
    EXPECT_EQ(replaceAllText("aaa", "a", "aa"), "aaaaaa");  // replacements are not searched again
}

}  // namespace
}  // namespace ferry
