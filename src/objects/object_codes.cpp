// The object types table (object_types.def) and the member catalogue: the names and operand
// shapes of every type's members, from the one .def file each type has. A type's module
// includes the same .def for its functions (see object_registry.h); this file includes it
// for names and shapes only, so the tools know every member without the modules.
#include "objects/object_codes.h"

#include <array>
#include <memory>
#include <span>
#include <vector>

namespace ferry {
namespace {

constexpr bool hasLetter(std::string_view s, char c) { return s.find(c) != std::string_view::npos; }

const std::array<ObjectTypeInfo, 256>& typeTable() {
    static const std::array<ObjectTypeInfo, 256> table = [] {
        std::array<ObjectTypeInfo, 256> t{};
        for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)].code = static_cast<uint8_t>(i);
#define FERRY_OBJECT_TYPE(code, name, storage, capacity, declaration, arrays, meaning)              \
    t[code] = ObjectTypeInfo{code,                                                                 \
                             #name,                                                                \
                             ObjectStorage::storage,                                               \
                             capacity,                                                             \
                             ObjectDeclaration::declaration,                                       \
                             hasLetter(arrays, 'D'),                                               \
                             hasLetter(arrays, 'E'),                                               \
                             hasLetter(arrays, 'R'),                                               \
                             meaning};
#include "objects/object_types.def"
#undef FERRY_OBJECT_TYPE
        return t;
    }();
    return table;
}

struct MemberRow {
    uint8_t code;
    MemberInfo info;
};

#define FERRY_MEMBER(code, name, statementShape, expressionShape, statementFn, expressionFn, meaning) \
    MemberRow{code, MemberInfo{#name, statementShape, expressionShape, meaning}},

// One array per type, from the type's .def file.
constexpr MemberRow kRectangleMembers[] = {
#include "lists/rectangle_members.def"
};
constexpr MemberRow kNotifyIconMembers[] = {
#include "services/notify_icon_members.def"
};
constexpr MemberRow kApplicationMembers[] = {
#include "services/application_members.def"
};
constexpr MemberRow kFormMembers[] = {
#include "controls/form_members.def"
};
constexpr MemberRow kFontMembers[] = {
#include "controls/font_object_members.def"
};
constexpr MemberRow kLabelMembers[] = {
#include "controls/label_members.def"
};
constexpr MemberRow kButtonMembers[] = {
#include "controls/button_members.def"
};
constexpr MemberRow kSpeedButtonMembers[] = {
#include "controls/speed_button_members.def"
};
constexpr MemberRow kOvalButtonMembers[] = {
#include "controls/oval_button_members.def"
};
constexpr MemberRow kTimerMembers[] = {
#include "controls/timer_members.def"
};
constexpr MemberRow kMainMenuMembers[] = {
#include "controls/main_menu_members.def"
};
constexpr MemberRow kMenuItemMembers[] = {
#include "controls/menu_item_members.def"
};
constexpr MemberRow kPopupMenuMembers[] = {
#include "controls/popup_menu_members.def"
};
constexpr MemberRow kFileStreamMembers[] = {
#include "services/file_stream_members.def"
};
constexpr MemberRow kMemoryStreamMembers[] = {
#include "services/memory_stream_members.def"
};
constexpr MemberRow kRegistryMembers[] = {
#include "services/registry_members.def"
};
constexpr MemberRow kStringListMembers[] = {
#include "services/string_list_members.def"
};

#undef FERRY_MEMBER

struct TypeMembers {
    uint8_t type;
    std::span<const MemberRow> rows;
};

// Every type's member table. A module that adds a type adds its .def above and a line here.
constexpr TypeMembers kCatalogue[] = {
    {30, kFormMembers},
    {34, kFontMembers},
    {31, kLabelMembers},
    {32, kButtonMembers},
    {36, kMainMenuMembers},
    {37, kMenuItemMembers},
    {38, kPopupMenuMembers},
    {49, kTimerMembers},
    {51, kSpeedButtonMembers},
    {64, kOvalButtonMembers},
    {46, kFileStreamMembers},
    {47, kMemoryStreamMembers},
    {68, kRectangleMembers},
    {71, kNotifyIconMembers},
    {72, kRegistryMembers},
    {74, kStringListMembers},
    {85, kApplicationMembers},
};

// The member entries by type and code; types without a table share one empty table.
struct Catalogue {
    using Table = std::array<MemberInfo, 256>;
    std::vector<std::unique_ptr<Table>> tables;
    std::array<const Table*, 256> byType{};
    Catalogue() {
        tables.push_back(std::make_unique<Table>());
        byType.fill(tables[0].get());
        for (const TypeMembers& t : kCatalogue) {
            tables.push_back(std::make_unique<Table>());
            for (const MemberRow& r : t.rows) (*tables.back())[r.code] = r.info;
            byType[t.type] = tables.back().get();
        }
    }
};

const Catalogue& catalogue() {
    static const Catalogue c;
    return c;
}

}  // namespace

const ObjectTypeInfo& objectTypeInfo(uint8_t type) { return typeTable()[type]; }

bool declarationReadsIndex(uint8_t type) {
    if (type == 65) return true;  // names no objects, but its declaration carries an index
    const ObjectTypeInfo& t = objectTypeInfo(type);
    return t.defined() && t.declaration != ObjectDeclaration::Nothing;
}

const MemberInfo& memberInfo(uint8_t type, uint8_t code) { return (*catalogue().byType[type])[code]; }

int memberByName(uint8_t type, std::string_view name) {
    const auto& row = *catalogue().byType[type];
    for (int i = 0; i < 256; ++i)
        if (row[static_cast<size_t>(i)].defined() && row[static_cast<size_t>(i)].name == name) return i;
    return -1;
}

bool hasMemberTable(uint8_t type) { return catalogue().byType[type] != catalogue().tables[0].get(); }

}  // namespace ferry
