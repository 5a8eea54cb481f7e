/*
 * Keeps the per-type registrations of creation and member functions, holds each runtime's object
 * lists, and turns ObjectRefs into instances. Registrations live in one static table that the
 * built-in modules fill before any other access. A type with no create function gets one request
 * to the type provider. typeStorage sets up a type's storage on first access according to its
 * storage kind: Table starts with null slots, Records creates every record, Global makes its
 * single instance on first lookup, and List grows through appendObject. The owned list holds the
 * instances, and entries holds raw pointers into it.
 */
#include "objects/object_registry.h"

#include <stdexcept>
#include <string>

#include "expr/arrays.h"
#include "host/format_message.h"
#include "host/runtime.h"
#include "objects/object_codes.h"
#include "objects/object_types.h"
#include "objects/type_registration.h"

namespace ferry {
namespace {

// Set by setTypeProvider; while it is null, provideType does nothing and marks nothing.
TypeProvider gProvider = nullptr;

std::string typeName(uint8_t type) {
    const ObjectTypeInfo& t = objectTypeInfo(type);
    // Undefined codes get a numbered name, so messages still say which type is meant.
    return t.defined() ? std::string(t.className) : "Object type " + std::to_string(type);
}

// Creates the first instance a type needs; asks the type provider once when no module has
// registered the type's creation yet.
std::unique_ptr<Object> createObject(Runtime& rt, ObjectRef object) {
    TypeRegistration& reg = typeRegistration(object.type);
    // provideType marks the type as asked, so a later create of a type that is still missing
    // raises at once.
    if (!reg.create) provideType(rt, object.type);
    if (!reg.create)
        raise(formatMessage(msg::kNotImplemented,
                            formatMessage("Objects of type %d (%s)", object.type, typeName(object.type).c_str()).c_str()));
    std::unique_ptr<Object> made = reg.create(rt, object);
    // A create function that returns null is the no-object error for this index.
    if (!made) raise(formatMessage(msg::kNoObject, typeName(object.type).c_str(), object.index));
    return made;
}

Object* keep(TypeStorage& s, std::unique_ptr<Object> made) {
    // Ownership stays in the owned list; callers store the returned raw pointer in entries.
    s.owned.push_back(std::move(made));
    return s.owned.back().get();
}

}  // namespace

// --- registrations ---

namespace {

// The modules built into the runtime register before anything else is registered or looked
// up, so that a module loaded later always overrides them, never the other way round.
std::array<TypeRegistration, 256>& registrations() {
    static std::array<TypeRegistration, 256> regs{};
    static bool builtinsRegistered = false;
    if (!builtinsRegistered) [[unlikely]] {
        // The flag is set before the calls, so a re-entry into registrations() during a built-in
        // registration returns the table and does not start the built-ins again.
        builtinsRegistered = true;
        registerRectangleRecords();
        registerNotifyIconRecords();
        registerApplicationObject();
        registerStreams();
        registerRegistry();
        registerStringLists();
    }
    return regs;
}

}  // namespace

TypeRegistration& typeRegistration(uint8_t type) { return registrations()[type]; }

void registerObjectType(uint8_t type, CreateObjectFn create, std::span<const MemberEntry> members,
                        DeclareRecordFn declareRecord) {
    TypeRegistration& reg = registrations()[type];
    // A null create or declareRecord argument leaves the earlier one in place, so a module can add
    // members without replacing a type's creation.
    if (create) reg.create = create;
    if (declareRecord) reg.declareRecord = declareRecord;
    if (members.empty()) return;
    // The member table is allocated at the first registration that brings members; until then
    // reg.members stays null for the type.
    if (!reg.members) reg.members = std::make_unique<std::array<MemberSlot, 256>>();
    for (const MemberEntry& e : members) {
        const MemberInfo& info = memberInfo(type, e.code);
        const std::string where = "member " + std::to_string(e.code) + " of object type " + std::to_string(type);
        // A mismatch with the catalogue is a programming error, thrown as logic_error rather than
        // raised as a program error.
        if (!info.defined()) throw std::logic_error(where + " is not in the member catalogue");
        if ((e.statement && !info.hasStatement()) || (e.expression && !info.hasExpression()))
            throw std::logic_error(where + " has a function on a side its shape says is empty");
        // A null function never replaces one registered before.
        MemberSlot& slot = (*reg.members)[e.code];
        if (e.statement) slot.statement = e.statement;
        if (e.expression) slot.expression = e.expression;
    }
}

void setTypeProvider(TypeProvider provider) { gProvider = provider; }

void provideType(Runtime& rt, uint8_t type) {
    TypeRegistration& reg = typeRegistration(type);
    // Nothing is marked when no provider is set, so a provider set later is still asked about that
    // type.
    if (reg.providerAsked || !gProvider) return;
    reg.providerAsked = true;
    gProvider(rt, type);
}

// --- storage and access ---

TypeStorage& typeStorage(Runtime& rt, uint8_t type) {
    TypeStorage& s = rt.objects.types[type];
    // Storage is prepared once per runtime and type, on first access.
    if (s.ready) [[likely]]
        return s;
    s.ready = true;
    const ObjectTypeInfo& t = objectTypeInfo(type);
    // Table types start with capacity null slots, which declarations fill through createInSlot.
    if (t.storage == ObjectStorage::Table) s.entries.assign(t.capacity, nullptr);
    if (t.storage == ObjectStorage::Records) {
        // Every record exists from start-up.
        s.entries.reserve(t.capacity);
        // ready is already true here, so a nested typeStorage call for the same type during
        // creation does not start a second fill.
        for (int i = 0; i < t.capacity; ++i) s.entries.push_back(keep(s, createObject(rt, {type, i})));
    }
    return s;
}

void raiseInvalidCast() { raise(msg::kInvalidCast); }

Object* findObject(Runtime& rt, ObjectRef object) {
    const ObjectTypeInfo& t = objectTypeInfo(object.type);
    if (!t.defined()) return nullptr;
    TypeStorage& s = typeStorage(rt, object.type);
    if (t.storage == ObjectStorage::Global) {
        // A Global type's single instance is made on first lookup, and the index is ignored.
        if (s.entries.empty()) s.entries.push_back(keep(s, createObject(rt, {object.type, 0})));
        return s.entries[0];
    }
    // An index out of range gives nullptr, and so does an empty table slot; objectAt turns both
    // into specific errors.
    if (object.index < 0 || static_cast<size_t>(object.index) >= s.entries.size()) return nullptr;
    return s.entries[static_cast<size_t>(object.index)];
}

Object& objectAt(Runtime& rt, ObjectRef object) {
    if (Object* o = findObject(rt, object)) [[likely]]
        return *o;
    const ObjectTypeInfo& t = objectTypeInfo(object.type);
    if (!t.defined()) raise(formatMessage(msg::kNotImplemented, typeName(object.type).c_str()));
    // A list behaves as the component library's lists do; a table slot says what is wrong.
    if (t.storage == ObjectStorage::List) raise(formatMessage(msg::kListIndex, object.index));
    // For example, with capacity 10, index 12 is a bad index, while an empty slot at index 3 is
    // the no-object error.
    if (object.index < 0 || object.index >= t.capacity)
        raise(formatMessage(msg::kBadIndex, std::string(t.className).c_str(), object.index));
    raise(formatMessage(msg::kNoObject, std::string(t.className).c_str(), object.index));
}

Object* resolveContainer(Runtime& rt, ObjectRef object) {
    switch (object.type) {
    // Only these type codes act as containers; any other code gives nullptr without a lookup.
    case 30: case 33: case 34: case 37: case 38: case 43: case 50: case 53: case 57: case 66: case 69: case 70: case 74:
        return &objectAt(rt, object);
    default: return nullptr;
    }
}

int32_t appendObject(Runtime& rt, uint8_t type) {
    TypeStorage& s = typeStorage(rt, type);
    // Growth is checked before creation, so a list that cannot grow raises before any new instance
    // exists.
    checkListGrowth(s.entries.size(), 1);
    // The new index is the count before the push: with 51 entries, the new object gets index 51.
    const auto index = static_cast<int32_t>(s.entries.size());
    Object* made = keep(s, createObject(rt, {type, index}));
    s.entries.push_back(made);
    return index;
}

Object& createInSlot(Runtime& rt, ObjectRef object) {
    const ObjectTypeInfo& t = objectTypeInfo(object.type);
    TypeStorage& s = typeStorage(rt, object.type);
    if (object.index < 0 || static_cast<size_t>(object.index) >= s.entries.size())
        raise(formatMessage(msg::kBadIndex, std::string(t.className).c_str(), object.index));
    // Any index in range can be filled, including one that already holds an instance; the new
    // instance is created with the same ObjectRef.
    Object* made = keep(s, createObject(rt, object));
    s.entries[static_cast<size_t>(object.index)] = made;  // the old instance stays owned
    return *made;
}

void declareObject(Runtime& rt, uint8_t type, int32_t index) {
    const ObjectTypeInfo& t = objectTypeInfo(type);
    // Only types whose declaration creates objects act here; IndexOnly and Nothing declarations
    // leave storage untouched.
    if (!t.defined() || t.declaration != ObjectDeclaration::Create) return;
    switch (t.storage) {
    case ObjectStorage::List: {
        TypeStorage& s = typeStorage(rt, type);
        if (index < 0) raise(formatMessage(msg::kBadIndex, std::string(t.className).c_str(), index));
        // Every index from the count up to `index`, in ascending order; declaring again is harmless.
        if (static_cast<size_t>(index) >= s.entries.size())
            checkListGrowth(s.entries.size(), static_cast<size_t>(index) + 1 - s.entries.size());
        while (static_cast<size_t>(index) >= s.entries.size()) appendObject(rt, type);
        return;
    }
    // A Table declaration makes a fresh instance in the slot each time, even when the slot is
    // already filled.
    case ObjectStorage::Table: createInSlot(rt, {type, index}); return;
    case ObjectStorage::Records: {
        // Records exist from start-up, so declaring one fetches it (raising on a bad index) and
        // hands it to the type's declareRecord function when one is registered.
        Object& record = objectAt(rt, {type, index});
        if (DeclareRecordFn fn = typeRegistration(type).declareRecord) fn(rt, record, {type, index});
        return;
    }
    default: return;
    }
}

}  // namespace ferry
