// The font object (object type 34): a font that programs set up and hand to controls.
#include "controls/control_members.h"

namespace ferry {

namespace {

std::unique_ptr<Object> createFont(Runtime&, ObjectRef) { return std::make_unique<FontObject>(); }

const MemberEntry kMembers[] = {
#define FERRY_MEMBER FERRY_MEMBER_ENTRY
#include "controls/font_object_members.def"
#undef FERRY_MEMBER
};

}  // namespace

void registerFontType() { registerObjectType(34, createFont, kMembers); }

}  // namespace ferry
