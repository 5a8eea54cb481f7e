// The messages Ferry shows to programs and users, in one place. The first group are the
// system's own texts, which programs may compare against and must stay exactly as they are;
// the second group are Ferry's reports for images and indexes that a well-formed program
// never produces.
#pragma once

namespace ferry::msg {

// System texts.
inline constexpr const char* kInvalidFloatOp = "Invalid floating point operation";
// Plain texts with no placeholder are passed to raise as they stand, as toSingle does with
// kFloatOverflow.
inline constexpr const char* kFloatDivByZero = "Floating point division by zero";
inline constexpr const char* kFloatOverflow = "Floating point overflow";
inline constexpr const char* kDivByZero = "Division by zero";
// The %d takes the index, so raiseListIndex(-1) shows "(-1)".
inline constexpr const char* kListIndex = "List index out of bounds (%d)";
// formatMessageText replaces each %s with the whole program text and copies every other byte, with
// no fixed buffer. formatMessage cuts its result at 511 bytes.
inline constexpr const char* kNotAFloat = "'%s' is not a valid floating point value";
inline constexpr const char* kFormatInvalid = "Format '%s' invalid or incompatible with argument";
inline constexpr const char* kFormatNoArgument = "No argument for format '%s'";
inline constexpr const char* kStreamRead = "Stream read error";
inline constexpr const char* kStreamWrite = "Stream write error";
inline constexpr const char* kCannotOpenFile = "Cannot open file %s";
inline constexpr const char* kCannotCreateFile = "Cannot create file %s";
inline constexpr const char* kSortedListOperation = "Operation not allowed on sorted string list";
inline constexpr const char* kListDuplicates = "String list does not allow duplicates";
inline constexpr const char* kRegistryGetData = "Failed to get data for '%s'";
inline constexpr const char* kRegistryDataType = "Invalid data type for '%s'";
inline constexpr const char* kRegistrySetData = "Failed to set data for '%s'";
inline constexpr const char* kInvalidCast = "Invalid class typecast";

// Ferry's own reports.
inline constexpr const char* kImageTooLong = "Program image length %d does not fit in the file";
inline constexpr const char* kTooManyResources = "Program image has more than 201 resource sections";
inline constexpr const char* kNotImplemented = "%s is not supported by this version of Ferry";
inline constexpr const char* kStackFull = "Expression too complex: more than 8 values on a stack";
// The %s names what was indexed, such as "Variable" or "String array element", and %d is the
// rejected value.
inline constexpr const char* kBadIndex = "%s index %d out of range";
// The %s is "Array" or "Variant array", and %d is the rejected number.
inline constexpr const char* kBadDescriptor = "%s number %d out of range";
// The %d takes the nesting limit.
inline constexpr const char* kNestingTooDeep = "Calls nested too deeply (more than %d levels)";
inline constexpr const char* kOutOfMemory = "Out of memory";
inline constexpr const char* kTooManyArguments = "A call passes %d arguments; at most 11 are allowed";
inline constexpr const char* kTooManyValues = "A value-list call passes more than 255 %s";
inline constexpr const char* kReturnAtLevel0 = "Return without a routine call (call level 0)";
inline constexpr const char* kGosubTooDeep = "Local subroutine jumps nested more than 101 deep";
// The range is part of the text; %d takes the rejected slot.
inline constexpr const char* kSelectorSlot = "Selection slot %d out of range (0 to 10)";
// The %d takes the rejected width.
inline constexpr const char* kNumberWidth = "Number width %d out of range (0 to 8)";
inline constexpr const char* kStreamElementType = "Stream elements of variable type %d are not allowed";
inline constexpr const char* kRegistryStore = "Registry store %s: %s";
inline constexpr const char* kNoObject = "%s %d does not exist";
inline constexpr const char* kArrayNotDeclared = "%s array %d is not declared";
// %08X prints the address as eight upper-case hex digits, zero-padded, and needs an unsigned
// int-sized argument.
inline constexpr const char* kBadAddress = "Access violation at address %08X";

}  // namespace ferry::msg
