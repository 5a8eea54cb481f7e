// Formatted number texts: the five float formats of the float-formatting built-in and the
// directive filling of the format built-in. Both follow the runtime's decimal separator and
// the regional settings of the locale named at start-up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/regional_settings.h"

namespace ferry {

enum FloatFormat : int {
#define FERRY_FLOAT_FORMAT(code, name, meaning) name = code,
#include "expr/float_formats.def"
#undef FERRY_FLOAT_FORMAT
};

// v in float format `format` (any code outside 0 to 4 is general). The precision is clamped
// to 2..18 significant digits; `digits` is the number of decimals for fixed, number and
// currency, and the minimum exponent width (0 to 3) for the exponent form. Fixed, number and
// currency fall back to general when v has more integer digits than the precision allows.
std::string formatFloat(double v, int format, int precision, int digits, char sep, const RegionalSettings& r);

// The argument kinds of format directives, decided by the directive's letter.
enum class FormatArgKind : uint8_t { none, integer, floating, text };

// The kind of directive letter c (either case): d and x integer; e, f, g, n and m float;
// s text; none for any other byte.
FormatArgKind directiveKind(char c);

// The one scan of a format text that gives each directive its argument kind, before any
// argument is read. Every "%" outside a directive opens one; inside a directive, the first
// byte that is a directive letter closes it with that letter's kind and every other byte
// (a digit, "-", ".", even another "%") is passed over. So in "100%% of %d" the first
// directive takes the f of "of" and is a float one.
std::vector<FormatArgKind> directiveKinds(std::string_view format);

struct FormatArg {
    FormatArgKind kind = FormatArgKind::none;
    int32_t integer = 0;
    double number = 0;
    std::string text;
};

// Fills the format text with the arguments, directive by directive: "%%" is a percent sign;
// a directive is "%", an optional "-" (left-justify), an optional width, optionally "." and a
// precision, and a letter, and takes the next argument, which must be of the letter's kind.
// A directive that cannot take its argument raises "Format '%s' invalid or incompatible with
// argument"; one without an argument left raises "No argument for format '%s'".
std::string fillFormat(std::string_view format, const std::vector<FormatArg>& args, char sep,
                       const RegionalSettings& r);

}  // namespace ferry
