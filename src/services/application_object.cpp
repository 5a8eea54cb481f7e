#include "services/application_object.h"

#include <cstdlib>

#include "objects/member_args.h"
#include "objects/object_types.h"

namespace ferry {
namespace {

TApplication& app(Runtime& rt, ObjectRef r) { return objectAs<TApplication>(rt, r); }

void getExeName(Runtime& rt, ObjectRef, EvalFrame& f) { pushTextResult(f, rt.programName); }

void setTitle(Runtime& rt, ObjectRef r) { argText(rt, app(rt, r).title); }
void getTitle(Runtime& rt, ObjectRef r, EvalFrame& f) { pushTextResult(f, app(rt, r).title); }
void setHelpFile(Runtime& rt, ObjectRef r) { argText(rt, app(rt, r).helpFile); }
void getHelpFile(Runtime& rt, ObjectRef r, EvalFrame& f) { pushTextResult(f, app(rt, r).helpFile); }

template <int32_t TApplication::*Field>
void setNumber(Runtime& rt, ObjectRef r) {
    const int32_t v = argInt(rt);
    app(rt, r).*Field = v;
}
template <int32_t TApplication::*Field>
void getNumber(Runtime& rt, ObjectRef r, EvalFrame& f) {
    pushIntResult(f, app(rt, r).*Field);
}

constexpr auto setHintColor = setNumber<&TApplication::hintColor>;
constexpr auto getHintColor = getNumber<&TApplication::hintColor>;
constexpr auto setHintPause = setNumber<&TApplication::hintPause>;
constexpr auto getHintPause = getNumber<&TApplication::hintPause>;
constexpr auto setHintShortPause = setNumber<&TApplication::hintShortPause>;
constexpr auto getHintShortPause = getNumber<&TApplication::hintShortPause>;
constexpr auto setHintHidePause = setNumber<&TApplication::hintHidePause>;
constexpr auto getHintHidePause = getNumber<&TApplication::hintHidePause>;

// The low 8 bits decide: 256 sets the property to false.
void setShowHint(Runtime& rt, ObjectRef r) {
    const uint8_t v = argInt8(rt);
    app(rt, r).showHint = v != 0;
}
void getShowHint(Runtime& rt, ObjectRef r, EvalFrame& f) { pushIntResult(f, app(rt, r).showHint ? 1 : 0); }

// Ends the process at once with status 0, without the shutdown (as the terminate statement
// does): output already printed is written and the terminal is given back first.
void terminateApplication(Runtime& rt, ObjectRef) {
    if (rt.sandboxed) raise("Terminated");
    rt.console.finish();
    std::_Exit(0);
}

// The title starts as the executable's name without its extension.
std::unique_ptr<Object> createApplication(Runtime& rt, ObjectRef) {
    auto a = std::make_unique<TApplication>();
    a->title = rt.programName.substr(0, rt.programName.rfind('.'));
    return a;
}

const MemberEntry kMembers[] = {
#define FERRY_MEMBER FERRY_MEMBER_ENTRY
#include "services/application_members.def"
#undef FERRY_MEMBER
};

}  // namespace

TApplication& application(Runtime& rt) { return objectAs<TApplication>(rt, {85, 0}); }

void registerApplicationObject() { registerObjectType(85, createApplication, kMembers); }

}  // namespace ferry
