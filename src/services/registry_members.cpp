// The members of the registry object (type 72).
#include "objects/object_types.h"

#include <cstring>
#include <memory>

#include "expr/store_access.h"
#include "host/format_message.h"
#include "host/messages.h"
#include "objects/member_args.h"
#include "objects/object_registry.h"
#include "services/registry.h"

namespace ferry {

namespace {

// The store every registry object of the process uses, opened on first use. A sandboxed
// run (the fuzz target) keeps a private store in memory, one per run, and never touches the
// user's file.
RegistryStore& storeOf(Runtime& rt) {
    // A sandboxed runtime owns its own in-memory store, made on the first registry call and held
    // by the runtime, so every registry object of that run shares it and it ends with the run.
    if (rt.sandboxed) {
        if (!rt.sandboxRegistry) rt.sandboxRegistry = std::make_unique<RegistryStore>(":memory:");
        return *rt.sandboxRegistry;
    }
    // Runtimes that are not sandboxed share this one file store: it is opened on the first call
    // and stays open until the process exits.
    static std::unique_ptr<RegistryStore> file;
    if (!file) file = std::make_unique<RegistryStore>(defaultRegistryFile());
    return *file;
}

TRegistry& regOf(Runtime& rt, ObjectRef r) { return objectAs<TRegistry>(rt, r); }

// Expressions get booleans as the integers 1 and 0.
void pushFlag(EvalFrame& f, bool v) { pushIntResult(f, v ? 1 : 0); }

void regSetRootKey(Runtime& rt, ObjectRef r) {
    const int32_t root = argInt(rt);
    regOf(rt, r).setRootKey(root);
}
void regRootKey(Runtime& rt, ObjectRef r, EvalFrame& f) { pushIntResult(f, regOf(rt, r).rootKey()); }
void regCurrentKey(Runtime& rt, ObjectRef r, EvalFrame& f) { pushNumberResult(f, regOf(rt, r).currentKey()); }
void regCurrentPath(Runtime& rt, ObjectRef r, EvalFrame& f) { pushTextResult(f, regOf(rt, r).currentPath()); }

void regOpenKey(Runtime& rt, ObjectRef r) {
    const std::string key = argText(rt);
    const uint8_t create = argInt8(rt);
    regOf(rt, r).openKey(key, create != 0);
}
void regOpenKeyResult(Runtime& rt, ObjectRef r, EvalFrame& f) {
    const std::string key = argText(rt);
    // The expression form rounds its number and keeps only the low 8 bits; any nonzero result
    // allows creating the key. For example, 2.6 rounds to 3, which allows it.
    const uint8_t create = static_cast<uint8_t>(argRound(rt));
    pushFlag(f, regOf(rt, r).openKey(key, create != 0));
}

void regCloseKey(Runtime& rt, ObjectRef r) { regOf(rt, r).closeKey(); }

// The argument is read and dropped only to move the code position past it. The object is still
// resolved, as in every other member.
void regIgnoreValue(Runtime& rt, ObjectRef r) {
    argValue(rt);
    regOf(rt, r);
}
void regIgnoreTwo(Runtime& rt, ObjectRef r) {
    argValue(rt);
    argValue(rt);
    regOf(rt, r);
}

// Each index call fetches the name list from the store again, so it reflects changes made since
// the last call.
void pushName(EvalFrame& f, const std::vector<std::string>& names, int32_t index) {
    pushTextResult(f, listEntry(names, index));
}
void regSubkeyName(Runtime& rt, ObjectRef r, EvalFrame& f) {
    const int32_t index = argRound(rt);
    pushName(f, regOf(rt, r).subkeyNames(), index);
}
void regValueName(Runtime& rt, ObjectRef r, EvalFrame& f) {
    const int32_t index = argRound(rt);
    pushName(f, regOf(rt, r).valueNames(), index);
}
// Counts are also queried fresh each time; nothing is cached between members.
void regSubkeyCount(Runtime& rt, ObjectRef r, EvalFrame& f) {
    pushIntResult(f, static_cast<int32_t>(regOf(rt, r).subkeyNames().size()));
}
void regValueCount(Runtime& rt, ObjectRef r, EvalFrame& f) {
    pushIntResult(f, static_cast<int32_t>(regOf(rt, r).valueNames().size()));
}
void regHasSubkeys(Runtime& rt, ObjectRef r, EvalFrame& f) { pushFlag(f, regOf(rt, r).hasSubkeys()); }

void regReadInteger(Runtime& rt, ObjectRef r, EvalFrame& f) {
    const std::string name = argText(rt);
    pushIntResult(f, regOf(rt, r).readInteger(name));
}

// One byte of a binary value read into the 32768-byte transfer buffer (at most 32000 bytes
// of it), at offset position + 1. Offsets in the buffer beyond the value read 0; offsets
// outside the buffer are an error.
void regBinaryByte(Runtime& rt, ObjectRef r, EvalFrame& f) {
    const std::string name = argText(rt);
    const int32_t position = argRound(rt);
    // The value is read before the index is checked. A missing or non-binary value therefore
    // raises its data error even when the position is also out of range.
    const std::string data = regOf(rt, r).readBinary(name, 32000);
    // The offset is computed in 64 bits, so a position of INT32_MAX cannot overflow. Position -1
    // gives offset 0, the first byte. With a 10-byte value, position 20 gives offset 21 and reads
    // 0. Position 32767 gives offset 32768 and raises the index error.
    const int64_t offset = int64_t{position} + 1;
    if (offset < 0 || offset >= 32768) raise(formatMessage(msg::kBadIndex, "Binary value byte", position));
    pushNumberResult(f, offset < static_cast<int64_t>(data.size()) ? static_cast<uint8_t>(data[static_cast<size_t>(offset)]) : 0);
}

void regReadString(Runtime& rt, ObjectRef r, EvalFrame& f) {
    const std::string name = argText(rt);
    pushTextResult(f, regOf(rt, r).readString(name));
}

void regReadFloat(Runtime& rt, ObjectRef r, EvalFrame& f) {
    const std::string name = argText(rt);
    pushNumberResult(f, regOf(rt, r).readFloat(name));
}

// Members whose statement acts and whose expression also reports 1 or 0.
template <bool (TRegistry::*Act)(const std::string&)>
void regAct(Runtime& rt, ObjectRef r) {
    const std::string s = argText(rt);
    (regOf(rt, r).*Act)(s);
}
template <bool (TRegistry::*Act)(const std::string&)>
void regActResult(Runtime& rt, ObjectRef r, EvalFrame& f) {
    const std::string s = argText(rt);
    pushFlag(f, (regOf(rt, r).*Act)(s));
}

constexpr auto regCreateKey = regAct<&TRegistry::createKey>;
constexpr auto regCreateKeyResult = regActResult<&TRegistry::createKey>;
constexpr auto regDeleteKey = regAct<&TRegistry::deleteKey>;
constexpr auto regDeleteKeyResult = regActResult<&TRegistry::deleteKey>;
constexpr auto regDeleteValue = regAct<&TRegistry::deleteValue>;
constexpr auto regDeleteValueResult = regActResult<&TRegistry::deleteValue>;
constexpr auto regConnect = regAct<&TRegistry::connect>;
constexpr auto regConnectResult = regActResult<&TRegistry::connect>;
// The existence tests have only an expression form.
constexpr auto regKeyExists = regActResult<&TRegistry::keyExists>;
constexpr auto regValueExists = regActResult<&TRegistry::valueExists>;

void regMoveKey(Runtime& rt, ObjectRef r) {
    const std::string from = argText(rt);
    const std::string to = argText(rt);
    const uint8_t del = argInt8(rt);
    regOf(rt, r).moveKey(from, to, del != 0);
}

void regRenameValue(Runtime& rt, ObjectRef r) {
    const std::string from = argText(rt);
    const std::string to = argText(rt);
    regOf(rt, r).renameValue(from, to);
}

void regWriteInteger(Runtime& rt, ObjectRef r) {
    const std::string name = argText(rt);
    const int32_t v = argInt(rt);
    regOf(rt, r).writeInteger(name, v);
}

void regWriteString(Runtime& rt, ObjectRef r) {
    const std::string name = argText(rt);
    const std::string v = argText(rt);
    regOf(rt, r).writeString(name, v);
}

void regWriteFloat(Runtime& rt, ObjectRef r) {
    const std::string name = argText(rt);
    const double v = argDouble(rt);
    regOf(rt, r).writeFloat(name, v);
}

// b, name, b, byte array (2 bytes, -1 and a slot), b, count, b: count bytes from element 0
// of the byte array. Counts outside 0 to 32768 are refused as the store would refuse them.
void regWriteBinary(Runtime& rt, ObjectRef r) {
    argIgnored(rt);
    const std::string name = argText(rt);
    argIgnored(rt);
    int array = rt.code.i16();
    if (array == -1) array = objectIndexInSlot(rt, rt.code.u8());
    argIgnored(rt);
    const int32_t count = argInt(rt);
    argIgnored(rt);
    // The object is resolved only after every argument is read, so the code position has moved
    // past the whole call before anything can raise.
    TRegistry& reg = regOf(rt, r);
    // The count is checked before the array is touched. A count of 40000 raises the set-data error
    // naming the value, and the array is never looked up.
    if (count < 0 || count > 32768) raise(formatMessageText(msg::kRegistrySetData, name));
    const ArrayDescriptor& d = arrayDescriptor(rt, vtByte, array);
    const Bytes& pool = rt.store.arrayPools[vtByte];
    // Base plus count is summed in 64 bits. With base 100, count 50 and a 120-byte pool, 150 > 120
    // raises. A count of 0 skips the check, and the write uses offset 0 with length 0, storing an
    // empty value.
    if (count > 0 && (d.base < 0 || int64_t{d.base} + count > static_cast<int64_t>(pool.size())))
        raise(formatMessage(msg::kBadIndex, "Array element at position", d.base));
    reg.writeBinary(name, std::string(reinterpret_cast<const char*>(pool.data()) + (count > 0 ? d.base : 0),
                                      static_cast<size_t>(count)));
}

void regDataSize(Runtime& rt, ObjectRef r, EvalFrame& f) {
    const std::string name = argText(rt);
    pushIntResult(f, regOf(rt, r).dataSize(name));
}

void regDataType(Runtime& rt, ObjectRef r, EvalFrame& f) {
    const std::string name = argText(rt);
    pushIntResult(f, regOf(rt, r).dataType(name));
}

std::unique_ptr<Object> createRegistry(Runtime& rt, ObjectRef) {
    // The lambda keeps only the runtime pointer, and storeOf runs on first use. A registry object
    // that is created but never used therefore opens no store.
    Runtime* run = &rt;  // registry objects live in the runtime's object store, never longer
    return std::make_unique<TRegistry>([run]() -> RegistryStore& { return storeOf(*run); });
}

// The member table is expanded from the definitions file through the entry macro.
const MemberEntry kMembers[] = {
#define FERRY_MEMBER FERRY_MEMBER_ENTRY
#include "services/registry_members.def"
#undef FERRY_MEMBER
};

}  // namespace

// Registration ties type number 72 to the creator and the member table.
void registerRegistry() { registerObjectType(72, createRegistry, kMembers); }

}  // namespace ferry
