// The text primitives the string built-ins are made of, on byte strings with 1-based
// positions. Console, variant, data-reading and stream code use the same ones, so every
// part of the runtime cuts, searches and changes case the same way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ferry {

// At most `count` bytes of t from position `start`. A start below 1 is taken as 1 without
// shortening the count (from 0, count 2 gives the first two bytes); a start past the end or
// a negative count gives the empty text.
std::string_view copyText(std::string_view t, int64_t start, int64_t count);

// Removes `count` bytes of t from position `start` (fewer when t ends first). Nothing
// happens for a start below 1 or past the end, or for a count of 0 or less.
void deleteText(std::string& t, int64_t start, int64_t count);

// Inserts u into t before position `at`: below 1 at the front, past the end at the end.
// An empty u changes nothing.
void insertText(std::string_view u, std::string& t, int64_t at);

// Position of the first occurrence of u in t, or 0; an empty u or t gives 0.
int64_t findText(std::string_view u, std::string_view t);

// Position of the last occurrence of u in t, or 0; an empty u, or a u longer than t, gives 0.
int64_t findLastText(std::string_view u, std::string_view t);

// Case changes of the letters a-z and A-Z only; every other byte stays as it is, whatever
// the locale.
void upperAscii(std::string& t);
void lowerAscii(std::string& t);

// t without its leading or trailing spaces (byte 32 only).
std::string_view trimLeftSpaces(std::string_view t);
std::string_view trimRightSpaces(std::string_view t);

// Field k (1-based) of t separated by u: field 1 runs from the start to the first u, the
// last one to the end of t. k below 1 or beyond the fields gives the empty text; an empty
// separator makes the whole text field 1.
std::string_view fieldOf(std::string_view t, std::string_view u, int64_t k);

// Occurrences of u in t counted left to right without overlap (the search resumes after
// each match); 0 for an empty u.
int64_t countOccurrences(std::string_view t, std::string_view u);

// t with every occurrence of u, found left to right without overlap, replaced by v; an
// empty u leaves t as it is.
std::string replaceAllText(std::string_view t, std::string_view u, std::string_view v);

}  // namespace ferry
