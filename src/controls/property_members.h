// Member functions made from a property of a component, for the member tables of the
// controls: the statement reads its operand and stores the value, the expression pushes the
// value back. A property is a getter and a setter method, or a field; the instance is found
// as the class that declares it. The value kind follows the operand's notation in the row:
//
//   constexpr auto speedSetDown = setProperty<&ui::TSpeedButton::SetDown, AsFlag>;
//   constexpr auto speedDown = getProperty<&ui::TSpeedButton::Down, AsFlag>;
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "objects/member_args.h"

namespace ferry {

// How a value is read from the operand and pushed as the result.
struct AsInt {  // n
    static int32_t read(Runtime& rt) { return argInt(rt); }
    static void push(EvalFrame& f, int32_t v) { pushIntResult(f, v); }
};
struct AsInt8 {  // n:8, read back as the number stored (enumerations)
    static uint8_t read(Runtime& rt) { return argInt8(rt); }
    static void push(EvalFrame& f, int32_t v) { pushIntResult(f, v); }
};
struct AsByte {  // n:8, read back sign-extended: a stored 255 reads -1
    static uint8_t read(Runtime& rt) { return argInt8(rt); }
    static void push(EvalFrame& f, int32_t v) { pushByteResult(f, static_cast<uint8_t>(v)); }
};
struct AsFlag {  // n:8 as a Boolean: any value but 0 is true
    static bool read(Runtime& rt) { return argInt8(rt) != 0; }
    static void push(EvalFrame& f, bool v) { pushFlagResult(f, v); }
};
struct AsInt16 {  // n:16, a signed 16-bit value
    static int16_t read(Runtime& rt) { return static_cast<int16_t>(argInt16(rt)); }
    static void push(EvalFrame& f, int32_t v) { pushIntResult(f, v); }
};
struct AsText {  // s
    static std::string read(Runtime& rt) { return argText(rt); }
    static void push(EvalFrame& f, std::string_view v) { pushTextResult(f, v); }
};

// The class that declares a field or method, from a pointer to it.
template <typename M>
struct DeclaringClass;
template <typename C, typename T>
struct DeclaringClass<T C::*> {
    using type = C;
};
template <auto Member>
using ClassOf = typename DeclaringClass<decltype(Member)>::type;

// The operand is read before the instance is looked up, as in every member.
template <auto Set, typename As>
void setProperty(Runtime& rt, ObjectRef o) {
    const auto v = As::read(rt);
    (objectAs<ClassOf<Set>>(rt, o).*Set)(v);
}

template <auto Get, typename As>
void getProperty(Runtime& rt, ObjectRef o, EvalFrame& f) {
    As::push(f, (objectAs<ClassOf<Get>>(rt, o).*Get)());
}

template <auto Field, typename As>
void setField(Runtime& rt, ObjectRef o) {
    const auto v = As::read(rt);
    objectAs<ClassOf<Field>>(rt, o).*Field = v;
}

// Sets a field the picture (or the size) follows, and tells the component it changed.
template <auto Field, typename As>
void changeField(Runtime& rt, ObjectRef o) {
    const auto v = As::read(rt);
    auto& c = objectAs<ClassOf<Field>>(rt, o);
    c.*Field = v;
    c.Changed();
}

template <auto Field, typename As>
void getField(Runtime& rt, ObjectRef o, EvalFrame& f) {
    As::push(f, objectAs<ClassOf<Field>>(rt, o).*Field);
}

}  // namespace ferry
