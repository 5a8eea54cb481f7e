// The persistent store behind the registry object: keys and values under the five root keys,
// kept in one SQLite database file. Every write is one transaction, so a program killed in
// the middle of writing leaves every earlier write whole and the file consistent, and two
// programs may use the store at once (writers wait for each other).
//
// Key paths are stored normalised: components separated by one backslash, no leading or
// trailing one; "" is the root key itself. Key and value names compare without regard to
// the case of ASCII letters, as the system's registry does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ferry {

// Root keys as programs give them (the handle values read as signed 32-bit numbers).
constexpr int32_t HKEY_CLASSES_ROOT = INT32_MIN;
constexpr int32_t HKEY_CURRENT_USER = INT32_MIN + 1;
constexpr int32_t HKEY_LOCAL_MACHINE = INT32_MIN + 2;
constexpr int32_t HKEY_USERS = INT32_MIN + 3;
constexpr int32_t HKEY_CURRENT_CONFIG = INT32_MIN + 5;

// Value data types.
enum RegDataType : int { rdUnknown = 0, rdString = 1, rdExpandString = 2, rdInteger = 3, rdBinary = 4 };

struct RegValue {
    int type = rdUnknown;
    std::string data;  // the bytes; strings without their terminating zero
};

// Whether `root` names one of the five root keys the store holds.
bool isStoredRoot(int32_t root);

// The normalised form of a key path.
std::string normaliseKeyPath(const std::string& path);

// The registry's limits on keys: a key's name holds at most 255 characters and a path at
// most 512 levels. Creating a key beyond them fails, as it does in the Windows registry;
// without them a program that keeps opening a relative key in a loop grows one path
// without end, and every step costs more than the one before.
constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxKeyLevels = 512;
bool keyPathWithinLimits(const std::string& normalisedPath);

// The store's file: $XDG_DATA_HOME/ferry/registry.sqlite3, with ~/.local/share when
// XDG_DATA_HOME is unset or empty.
std::string defaultRegistryFile();

class RegistryStore {
public:
    // Opens (creating when needed, with its folder) the database at `file`; ":memory:" keeps
    // a private store that ends with the process. A store that cannot be opened raises.
    explicit RegistryStore(const std::string& file);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    // Keys (paths normalised; the root key itself always exists for a stored root).
    bool keyExists(int32_t root, const std::string& path);
    bool createKey(int32_t root, const std::string& path);  // with every missing parent
    bool deleteKey(int32_t root, const std::string& path);  // with its subkeys and values
    std::vector<std::string> subkeyNames(int32_t root, const std::string& path);  // sorted
    // Copies key `from` with its subkeys and values to `to` (which must not exist), then
    // deletes `from` when asked; one transaction.
    bool moveKey(int32_t root, const std::string& from, const std::string& to, bool deleteOld);

    // Values of a key, in the order they were first written.
    std::vector<std::string> valueNames(int32_t root, const std::string& path);
    std::optional<RegValue> getValue(int32_t root, const std::string& path, const std::string& name);
    bool setValue(int32_t root, const std::string& path, const std::string& name, const RegValue& v);
    bool deleteValue(int32_t root, const std::string& path, const std::string& name);
    bool renameValue(int32_t root, const std::string& path, const std::string& from, const std::string& to);

private:
    class Transaction;
    sqlite3_stmt* prepare(const char* sql);
    [[noreturn]] void fail(const char* what);
    void exec(const char* sql);
    void insertKey(int32_t root, const std::string& path);  // with every missing parent
    void deleteTree(int32_t root, const std::string& path);

    sqlite3* db_ = nullptr;
    std::string file_;
};

}  // namespace ferry
