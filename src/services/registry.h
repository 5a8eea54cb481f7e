// The registry object (type 72): a root key, the currently open key and its path, and the
// operations on keys and values of the registry store, with the conversions and errors the
// members report.
//
// Key arguments follow the registry's rules: a key starting with a backslash is absolute
// (from the root key); any other is relative to the open key, or to the root key when none
// is open. The current path is built as the program named the keys.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "objects/object.h"
#include "services/registry_store.h"

namespace ferry {

class TRegistry : public Object {
public:
    // The store is asked for on first use, so that a program that only declares a registry
    // object never opens the database.
    explicit TRegistry(std::function<RegistryStore&()> store) : storeOf_(std::move(store)) {}
    explicit TRegistry(RegistryStore& store) : storeOf_([&store]() -> RegistryStore& { return store; }) {}

    int32_t rootKey() const { return root_; }
    void setRootKey(int32_t root);  // closes the open key when the root changes
    uint32_t currentKey() const { return current_; }
    const std::string& currentPath() const { return path_; }

    bool openKey(const std::string& key, bool canCreate);
    void closeKey();
    bool createKey(const std::string& key);
    bool deleteKey(const std::string& key);
    bool keyExists(const std::string& key);
    void moveKey(const std::string& oldKey, const std::string& newKey, bool deleteOld);
    // Connecting reaches only this computer's registry (an empty name, or this machine's
    // own name with or without leading backslashes); any other computer reports failure.
    bool connect(const std::string& computer);

    std::vector<std::string> subkeyNames();
    std::vector<std::string> valueNames();
    bool hasSubkeys() { return !subkeyNames().empty(); }

    // Values of the open key. Reads raise "Failed to get data for '...'" for a value that
    // does not exist and "Invalid data type for '...'" for one of another type; writes raise
    // "Failed to set data for '...'" when no key is open or the key is gone.
    int32_t readInteger(const std::string& name);
    double readFloat(const std::string& name);
    std::string readString(const std::string& name);
    std::string readBinary(const std::string& name, size_t maxBytes);
    void writeInteger(const std::string& name, int32_t v);
    void writeFloat(const std::string& name, double v);
    void writeString(const std::string& name, const std::string& v);
    void writeBinary(const std::string& name, const std::string& bytes);
    bool deleteValue(const std::string& name);
    bool valueExists(const std::string& name);
    void renameValue(const std::string& oldName, const std::string& newName);
    int32_t dataSize(const std::string& name);  // -1 when the value does not exist
    int dataType(const std::string& name);      // rdUnknown when it does not exist

private:
    // The store path a key argument names, and whether it is relative to the open key.
    std::string resolve(const std::string& key) const;
    RegValue readValue(const std::string& name);
    void writeValue(const std::string& name, const RegValue& v);

    RegistryStore& store() const { return storeOf_(); }

    std::function<RegistryStore&()> storeOf_;
    int32_t root_ = HKEY_CURRENT_USER;
    uint32_t current_ = 0;
    std::string path_;
};

}  // namespace ferry
