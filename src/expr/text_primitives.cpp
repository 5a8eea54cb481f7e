/*
 * Implements the primitives declared in text_primitives.h by clamping 1-based positions to 0-based
 * offsets before each standard string call, so no call throws out_of_range. Returned views point
 * into the argument and live only as long as it does.
 */
#include "expr/text_primitives.h"

#include "expr/arrays.h"

#include <algorithm>

namespace ferry {

std::string_view copyText(std::string_view t, int64_t start, int64_t count) {
    if (start < 1) start = 1;
    const auto len = static_cast<int64_t>(t.size());
    if (start > len || count < 0) return {};
    // "hello" from 4 with count 10: n = min(10, 2) = 2, giving "lo".
    const int64_t n = std::min(count, len - start + 1);
    return t.substr(static_cast<size_t>(start - 1), static_cast<size_t>(n));
}

void deleteText(std::string& t, int64_t start, int64_t count) {
    const auto len = static_cast<int64_t>(t.size());
    if (start < 1 || start > len || count <= 0) return;
    t.erase(static_cast<size_t>(start - 1), static_cast<size_t>(std::min(count, len - start + 1)));
}

void insertText(std::string_view u, std::string& t, int64_t at) {
    if (u.empty()) return;
    const auto len = static_cast<int64_t>(t.size());
    // Into "abcd", at 3 inserts at offset 2, at 0 at offset 0, and at 9 at offset 4.
    const int64_t pos = at < 1 ? 0 : std::min(at - 1, len);
    t.insert(static_cast<size_t>(pos), u);
}

int64_t findText(std::string_view u, std::string_view t) {
    if (u.empty() || t.empty()) return 0;
    const size_t p = t.find(u);
    return p == std::string_view::npos ? 0 : static_cast<int64_t>(p) + 1;
}

int64_t findLastText(std::string_view u, std::string_view t) {
    // Rejecting a u longer than t early gives the same 0 that rfind would.
    if (u.empty() || u.size() > t.size()) return 0;
    const size_t p = t.rfind(u);
    return p == std::string_view::npos ? 0 : static_cast<int64_t>(p) + 1;
}

void upperAscii(std::string& t) {
    for (char& c : t)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

void lowerAscii(std::string& t) {
    for (char& c : t)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

std::string_view trimLeftSpaces(std::string_view t) {
    const size_t p = t.find_first_not_of(' ');
    return p == std::string_view::npos ? std::string_view{} : t.substr(p);
}

std::string_view trimRightSpaces(std::string_view t) {
    const size_t p = t.find_last_not_of(' ');
    return p == std::string_view::npos ? std::string_view{} : t.substr(0, p + 1);
}

std::string_view fieldOf(std::string_view t, std::string_view u, int64_t k) {
    if (k < 1) return {};
    if (u.empty()) return k == 1 ? t : std::string_view{};
    size_t start = 0;
    for (int64_t field = 1;; ++field) {
        const size_t end = t.find(u, start);
        // "a,b,,c" split on ",": field 3 is the empty text between the commas, field 4 is "c", and
        // field 5 is empty.
        if (field == k) return t.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (end == std::string_view::npos) return {};
        start = end + u.size();
    }
}

int64_t countOccurrences(std::string_view t, std::string_view u) {
    if (u.empty()) return 0;
    int64_t n = 0;
    // "aaaa" with "aa" counts 2, because the search resumes after each match.
    for (size_t p = t.find(u); p != std::string_view::npos; p = t.find(u, p + u.size())) ++n;
    return n;
}

std::string replaceAllText(std::string_view t, std::string_view u, std::string_view v) {
    if (u.empty()) return std::string(t);
    std::string out;
    out.reserve(t.size());
    size_t from = 0;
    // The search resumes after each match, so replaced text is never rescanned: "aaaa" with "aa"
    // replaced by "a" gives "aa".
    for (size_t p = t.find(u); p != std::string_view::npos; p = t.find(u, from)) {
        out.append(t, from, p - from);
        // Checks the size the output reaches with each replacement, before that replacement is
        // appended.
        checkBlockBytes(static_cast<uint64_t>(out.size()) + v.size());
        out.append(v);
        from = p + u.size();
    }
    out.append(t, from);
    return out;
}

}  // namespace ferry
