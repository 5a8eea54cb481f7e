// The array sort: the order it gives, its speed on the inputs that make a first-element-pivot
// quicksort quadratic, and its behaviour with NaN.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "expr/array_sort.h"

namespace ferry {
namespace {

// Sorts a copy in place through sortNumbers, which sees only bytes and the type code t; these
// tests pass 3 with int32_t values and 7 with doubles.
template <typename V>
std::vector<V> sorted(std::vector<V> values, uint8_t t, bool descending) {
    sortNumbers(reinterpret_cast<uint8_t*>(values.data()), values.size(), t, descending);
    return values;
}

TEST(ArraySort, GivesTheOrderOfTheComparisonOnRandomInput) {
    std::mt19937 gen(7);
    // The sizes include the empty and the one-element array.
    for (size_t n : {0, 1, 2, 15, 16, 17, 100, 1000, 4097}) {
        std::vector<int32_t> longs(n);
        std::vector<std::string> texts(n);
        for (size_t i = 0; i < n; ++i) {
            longs[i] = static_cast<int32_t>(gen() % 50) - 25;  // many ties
            // Each text is up to three copies of a, b or c followed by any byte, so bytes above
            // 127 show whether the comparison treats bytes as unsigned.
            texts[i] = std::string(gen() % 4, static_cast<char>('a' + gen() % 3)) + static_cast<char>(gen() % 256);
        }
        std::vector<int32_t> up = longs, down = longs;
        std::sort(up.begin(), up.end());
        std::sort(down.begin(), down.end(), std::greater<>());
        EXPECT_EQ(sorted(longs, 3, false), up) << n;
        EXPECT_EQ(sorted(longs, 3, true), down) << n;

        std::vector<std::string> expected = texts;
        // The expected order compares bytes as unsigned values, so a byte above 127 sorts after
        // every ASCII byte.
        std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                [](char x, char y) { return uint8_t(x) < uint8_t(y); });
        });
        sortTexts(texts.data(), texts.size(), false);
        EXPECT_EQ(texts, expected) << n;
    }
}

TEST(ArraySort, LargeOrderedReversedAndEqualInputs) {
    constexpr size_t n = 200000;
    std::vector<std::vector<int32_t>> inputs(3, std::vector<int32_t>(n));
    for (size_t i = 0; i < n; ++i) {
        inputs[0][i] = static_cast<int32_t>(i);
        inputs[1][i] = static_cast<int32_t>(n - i);
        inputs[2][i] = 5;
    }
    // A first-element-pivot quicksort needs minutes here (and the test's time limit stops it).
    for (auto& in : inputs) {
        for (bool descending : {false, true}) {
            std::vector<int32_t> v = sorted(in, 3, descending);
            EXPECT_TRUE(descending ? std::is_sorted(v.rbegin(), v.rend()) : std::is_sorted(v.begin(), v.end()));
            // The same three inputs are sorted again as doubles, with type 7.
            std::vector<double> d(in.begin(), in.end());
            d = sorted(d, 7, descending);
            EXPECT_TRUE(descending ? std::is_sorted(d.rbegin(), d.rend()) : std::is_sorted(d.begin(), d.end()));
        }
    }
    // Equal texts only have to finish. The numbered texts all have seven digits, so byte order
    // matches numeric order, and descending puts 1000000 + 199999 first.
    std::vector<std::string> texts(n, "same");
    sortTexts(texts.data(), n, false);
    for (size_t i = 0; i < n; ++i) texts[i] = std::to_string(1000000 + i);
    sortTexts(texts.data(), n, true);
    EXPECT_EQ(texts.front(), std::to_string(1000000 + n - 1));
}

TEST(ArraySort, NaNStillGivesAPermutationOfTheInput) {
    std::mt19937 gen(3);
    std::vector<double> values(5000);
    // About one value in ten is NaN; no order is checked, only that the output holds the same
    // values.
    for (double& v : values) v = (gen() % 10 == 0) ? std::nan("") : static_cast<double>(gen() % 1000);
    for (bool descending : {false, true}) {
        std::vector<double> out = sorted(values, 7, descending);
        ASSERT_EQ(out.size(), values.size());
        // The same multiset: NaN count and the sorted numbers agree.
        auto numbers = [](std::vector<double> v) {
            v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return std::isnan(x); }), v.end());
            std::sort(v.begin(), v.end());
            return v;
        };
        EXPECT_EQ(numbers(out), numbers(values));
        EXPECT_EQ(std::count_if(out.begin(), out.end(), [](double x) { return std::isnan(x); }),
                  std::count_if(values.begin(), values.end(), [](double x) { return std::isnan(x); }));
    }
}

TEST(ArraySort, FixedStringsMoveWholeByTheirText) {
    // Each TFixString keeps its length through the sort: the empty text with length 2 comes first,
    // then a with length 5.
    std::vector<TFixString> v = {{"b", 3}, {"", 2}, {"a", 5}};
    sortFixed(v.data(), v.size(), false);
    EXPECT_EQ(v[0].text, "");
    EXPECT_EQ(v[0].length, 2);
    EXPECT_EQ(v[1].text, "a");
    EXPECT_EQ(v[1].length, 5);
    EXPECT_EQ(v[2].text, "b");
}

}  // namespace
}  // namespace ferry
