// The string built-ins compiled expressions carry out themselves: lengths, searches and cuts
// read their text arguments as views (of the variable, the literal or the part of a text
// that holds them) instead of copying them, and a cut is itself a view of its source. Each
// reads its arguments in the order, with the rounding and the nesting the interpreter's
// handler gives them (src/expr/builtins_string.cpp), and computes its result with the same
// text primitives.
#include <string>
#include <string_view>

#include "expr/float_text.h"
#include "expr/text_primitives.h"
#include "host/runtime.h"
#include "interp/codes.h"
#include "interp/compiled/expression_nodes.h"

namespace ferry::compiled {
namespace {

// An argument read as evalText reads it: a numeric result gives the empty text.
std::string_view textArgument(Runtime& rt, const Expression* e, std::string& scratch) {
    if (e->text) return textView(rt, *e, scratch);
    numberOf(rt, *e);
    return {};
}

int32_t roundedArgument(Runtime& rt, const Expression* e) { return round32(numberOf(rt, *e)); }

// The first byte of a text; an empty text has none and gives 0.
uint8_t firstByte(std::string_view s) { return s.empty() ? 0 : static_cast<uint8_t>(s[0]); }

// --- numeric results ---

double lengthNode(Runtime& rt, const NumNode& n) {
    std::string scratch;
    return static_cast<double>(textArgument(rt, n.args.e[0], scratch).size());
}

double charCodeNode(Runtime& rt, const NumNode& n) {
    std::string scratch;
    return firstByte(textArgument(rt, n.args.e[0], scratch));
}

// bfFind: the third argument's kind picks the form, a number the two-argument one (the
// second text searched for in the first), a text the start form.
double findNode(Runtime& rt, const NumNode& n) {
    std::string s0, s1, s2;
    const Expression& first = *n.args.e[0];
    double firstNumber = 0;
    std::string_view firstText;
    if (first.text)
        firstText = textView(rt, first, s0);
    else
        firstNumber = numberOf(rt, first);
    const std::string_view second = textArgument(rt, n.args.e[1], s1);
    const Expression& third = *n.args.e[2];
    if (!third.text) {
        numberOf(rt, third);
        return static_cast<double>(findText(second, firstText));
    }
    const std::string_view pattern = textView(rt, third, s2);
    double start = first.text ? 0.0 : firstNumber;
    if (start == 0) start = 1;
    const int32_t from = round32(start);
    const int64_t p = findText(pattern, copyText(second, from, static_cast<int64_t>(second.size())));
    // The start is added as given: a start with a fraction gives a result with one.
    return p ? static_cast<double>(p) + start - 1 : 0.0;
}

// --- text results ---

std::string_view midView(Runtime& rt, const TextNode& n, std::string& scratch) {
    const std::string_view s = textArgument(rt, n.args.e[0], scratch);
    const int32_t start = roundedArgument(rt, n.args.e[1]);
    const int32_t count = roundedArgument(rt, n.args.e[2]);
    return copyText(s, start, count);
}

std::string_view leftView(Runtime& rt, const TextNode& n, std::string& scratch) {
    const std::string_view s = textArgument(rt, n.args.e[0], scratch);
    const int32_t count = roundedArgument(rt, n.args.e[1]);
    return copyText(s, 1, count);
}

std::string_view rightView(Runtime& rt, const TextNode& n, std::string& scratch) {
    const std::string_view s = textArgument(rt, n.args.e[0], scratch);
    const int64_t c = roundedArgument(rt, n.args.e[1]);
    int64_t i = static_cast<int64_t>(s.size()) - c + 1;
    if (i < 1) i = 0;
    return copyText(s, i, c);
}

std::string_view charView(Runtime& rt, const TextNode& n, std::string& scratch) {
    const char c = static_cast<char>(static_cast<uint8_t>(roundedArgument(rt, n.args.e[0])));
    scratch.assign(1, c);
    return scratch;
}

std::string_view numberTextView(Runtime& rt, const TextNode& n, std::string& scratch) {
    const double v = numberOf(rt, *n.args.e[0]);
    scratch.clear();
    appendGeneralFloatText(scratch, v, 9, rt.decimalSeparator);
    return scratch;
}

// Into a string of its own: the view, copied unless it already is that string's start.
template <TextViewFn V>
void intoString(Runtime& rt, const TextNode& n, std::string& out) {
    const std::string_view v = V(rt, n, out);
    if (v.data() == out.data())
        out.resize(v.size());
    else
        out.assign(v.data(), v.size());  // a part of `out` itself is copied safely
}

template <TextViewFn V>
constexpr TextFunctions textBuiltin() {
    return {intoString<V>, V};
}

constexpr CompiledBuiltin kBuiltins[] = {
    {bfLength, "t", lengthNode, {}},
    {bfCharCode, "t", charCodeNode, {}},
    {bfFind, "ata", findNode, {}},
    {bfMid, "tnn", nullptr, textBuiltin<midView>()},
    {bfLeft, "tn", nullptr, textBuiltin<leftView>()},
    {bfRight, "tn", nullptr, textBuiltin<rightView>()},
    {bfChar, "n", nullptr, textBuiltin<charView>()},
    {bfNumberText, "n", nullptr, textBuiltin<numberTextView>()},
};

}  // namespace

const CompiledBuiltin* compiledBuiltin(uint8_t number) {
    for (const CompiledBuiltin& b : kBuiltins)
        if (b.number == number) return &b;
    return nullptr;
}

}  // namespace ferry::compiled
