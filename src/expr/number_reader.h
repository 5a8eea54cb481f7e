// Text-to-number conversions: the strict decimal reader and the lenient number reader that
// picks a number out of the front of a text (used by the value function, variants, the
// line reader and the data section).
#pragma once

#include <optional>
#include <string_view>

namespace ferry {

// Reads a whole text as a decimal number: optional sign, digits with an optional fraction
// after `sep`, an optional exponent. Nothing else is allowed (no blanks). Empty when the
// text is not such a number.
std::optional<double> strictNumber(std::string_view text, char sep);

// The lenient reader: skips blanks, stops at the first byte that cannot continue a number,
// and converts what it collected strictly. Empty text gives 0; a collected text that is not
// a number (a lone sign, 12e) raises "'%s' is not a valid floating point value".
double lenientNumber(std::string_view text, char sep);

// As lenientNumber, but a text that is not a number gives an empty result instead of an error.
std::optional<double> lenientNumberOrNothing(std::string_view text, char sep);

}  // namespace ferry
