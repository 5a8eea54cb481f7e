#include "objects/member_dispatch.h"

#include <string>

#include "expr/eval_frame.h"
#include "host/format_message.h"
#include "host/runtime.h"
#include "interp/calls.h"
#include "interp/codes.h"
#include "interp/statement_table.h"
#include "objects/object_arrays.h"
#include "objects/object_codes.h"
#include "objects/type_registration.h"

namespace ferry {
namespace {

// The functions registered for one side of a member (null: none).
template <bool Expression>
auto memberFunction(uint8_t type, uint8_t member) {
    const TypeRegistration& reg = typeRegistration(type);
    if constexpr (Expression) {
        return reg.members ? (*reg.members)[member].expression : MemberExpressionFn{};
    } else {
        return reg.members ? (*reg.members)[member].statement : MemberStatementFn{};
    }
}

// A member without a function: nothing for codes the type does not handle on this side; a
// module that loads on demand may supply it; otherwise the member is not carried out by this
// version, which is an error rather than a misreading of its operands.
template <bool Expression>
auto missingMember(Runtime& rt, uint8_t type, uint8_t member) {
    const ObjectTypeInfo& t = objectTypeInfo(type);
    if (!t.defined()) return decltype(memberFunction<Expression>(type, member)){};
    provideType(rt, type);
    if (auto fn = memberFunction<Expression>(type, member)) return fn;
    const std::string typeText = std::string(t.className) + " (type " + std::to_string(type) + ")";
    if (!hasMemberTable(type) && !typeRegistration(type).members)
        raise(formatMessage(msg::kNotImplemented, ("Members of " + typeText).c_str()));
    const MemberInfo& info = memberInfo(type, member);
    if (Expression ? info.hasExpression() : info.hasStatement())
        raise(formatMessage(msg::kNotImplemented,
                            ("Member " + std::string(info.name) + " of " + typeText).c_str()));
    return decltype(memberFunction<Expression>(type, member)){};
}

}  // namespace

void executeObjectStatement(Runtime& rt, ObjectRef object, uint8_t member) {
    MemberStatementFn fn = memberFunction<false>(object.type, member);
    if (!fn) [[unlikely]] {
        fn = missingMember<false>(rt, object.type, member);
        if (!fn) return;
    }
    fn(rt, object);
}

void evaluateObjectMember(Runtime& rt, ObjectRef object, uint8_t member, EvalFrame& f) {
    MemberExpressionFn fn = memberFunction<true>(object.type, member);
    if (!fn) [[unlikely]] {
        fn = missingMember<true>(rt, object.type, member);
        if (!fn) return;
    }
    fn(rt, object, f);
}

void execObjectOpcode(Runtime& rt) {
    CodeStream& c = rt.code;
    const uint8_t type = c.u8();
    const int32_t index = c.u16();
    executeObjectStatement(rt, {type, index}, c.u8());
}

void execObjectElementOpcode(Runtime& rt) {
    CodeStream& c = rt.code;
    const uint8_t type = c.u8();
    const int array = c.i16();
    const int32_t index = objectElementIndex(rt, type, array);
    executeObjectStatement(rt, {type, index}, c.u8());
}

void evalMemberToken(Runtime& rt, EvalFrame& f) {
    CodeStream& c = rt.code;
    const uint8_t type = c.u8();
    const int32_t index = c.u16();
    evaluateObjectMember(rt, {type, index}, c.u8(), f);
}

void evalArrayMemberToken(Runtime& rt, EvalFrame& f) {
    CodeStream& c = rt.code;
    const uint8_t type = c.u8();
    const int array = c.i16();
    const int32_t index = objectElementIndex(rt, type, array);
    evaluateObjectMember(rt, {type, index}, c.u8(), f);
}

// The type byte in the code stream selects the type, not the kind stored in the slot.
void execObjectParameter(Runtime& rt, uint8_t kind, int slot) {
    const uint8_t member = rt.code.u8();
    executeObjectStatement(rt, {kind, refSlotIndex(rt, slot)}, member);
}

void evalObjectParameter(Runtime& rt, EvalFrame& f, uint8_t kind, int slot) {
    const uint8_t member = rt.code.u8();
    evaluateObjectMember(rt, {kind, refSlotIndex(rt, slot)}, member, f);
}

}  // namespace ferry

namespace ferry {

void registerObjectOpcodes(OpcodeTable& t) {
    t[opObject] = execObjectOpcode;
    t[opObjectElement] = execObjectElementOpcode;
}

}  // namespace ferry
