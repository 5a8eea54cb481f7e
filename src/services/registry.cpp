/*
 * Implements TRegistry's key navigation and typed value access over store(), which keeps keys by
 * root number and normalised path. A key is open while current_ holds a non-zero handle, and path_
 * then names it. Relative names resolve under the open key; a leading backslash, or having no key
 * open, makes a name count from the root. Value reads and writes act on the open key only and
 * raise a formatted message on failure. The query methods answer false, -1 or rdUnknown instead.
 */
#include "services/registry.h"

#include <unistd.h>

#include <cstring>

#include "host/format_message.h"
#include "host/messages.h"
#include "host/runtime_error.h"

namespace ferry {

namespace {

// Handles of open keys: distinct non-zero numbers, as the system hands out.
uint32_t newKeyHandle() {
    // The first handle is 0x104, then 0x108 and so on, while zero stays reserved for no open key.
    static uint32_t next = 0x100;
    next += 4;
    return next;
}

bool isAbsolute(const std::string& key) { return !key.empty() && key[0] == '\\'; }

// Ignores case for ASCII letters only: 'A' to 'Z' are shifted by 32, and other bytes must match
// exactly.
bool sameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

void TRegistry::setRootKey(int32_t root) {
    // A new root closes the open key, since its path belonged to the old root. Setting the same
    // root keeps it open.
    if (root == root_) return;
    root_ = root;
    closeKey();
}

void TRegistry::closeKey() {
    current_ = 0;
    path_.clear();
}

std::string TRegistry::resolve(const std::string& key) const {
    // For example, with "Software\X" open, "Y" resolves to "Software\X\Y", while "\Y" resolves to
    // "\Y" from the root.
    if (isAbsolute(key) || current_ == 0) return normaliseKeyPath(key);
    return normaliseKeyPath(path_ + "\\" + key);
}

bool TRegistry::openKey(const std::string& key, bool canCreate) {
    const std::string target = resolve(key);
    const std::string named = isAbsolute(key) ? key.substr(1) : key;
    // An empty name, "" or "\", never creates anything and only checks that the target exists, so
    // reopening the root or the current key works.
    const bool ok = (!canCreate || named.empty()) ? store().keyExists(root_, target) : store().createKey(root_, target);
    if (!ok) return false;
    // The previous key is closed only after success, so a failed open leaves it open.
    const std::string path = (current_ != 0 && !isAbsolute(key)) ? path_ + "\\" + named : named;
    closeKey();
    current_ = newKeyHandle();
    path_ = path;
    return true;
}

bool TRegistry::createKey(const std::string& key) { return store().createKey(root_, resolve(key)); }

bool TRegistry::deleteKey(const std::string& key) {
    const std::string target = resolve(key);
    // Deleting the root, or the open key through an empty name, is refused.
    if ((isAbsolute(key) ? key.substr(1) : key).empty()) return false;
    return store().deleteKey(root_, target);
}

bool TRegistry::keyExists(const std::string& key) { return store().keyExists(root_, resolve(key)); }

void TRegistry::moveKey(const std::string& oldKey, const std::string& newKey, bool deleteOld) {
    const std::string from = resolve(oldKey), to = resolve(newKey);
    // The move happens only when the source exists and the target does not. Otherwise nothing
    // happens and nothing is reported.
    if (store().keyExists(root_, from) && !store().keyExists(root_, to)) store().moveKey(root_, from, to, deleteOld);
}

bool TRegistry::connect(const std::string& computer) {
    size_t skip = 0;
    while (skip < computer.size() && computer[skip] == '\\') ++skip;
    const std::string name = computer.substr(skip);
    // After the leading backslashes are stripped ("\\host" becomes "host"), an empty name means
    // this machine.
    if (name.empty()) return isStoredRoot(root_);
    char host[256] = {};
    // Passing one byte less than the buffer keeps a terminating zero even when the host name is
    // truncated.
    if (::gethostname(host, sizeof host - 1) != 0) return false;
    return sameText(name, host) && isStoredRoot(root_);
}

std::vector<std::string> TRegistry::subkeyNames() {
    if (current_ == 0) return {};
    return store().subkeyNames(root_, normaliseKeyPath(path_));
}

std::vector<std::string> TRegistry::valueNames() {
    if (current_ == 0) return {};
    return store().valueNames(root_, normaliseKeyPath(path_));
}

RegValue TRegistry::readValue(const std::string& name) {
    if (current_ != 0) {
        // A missing value, or no open key, raises kRegistryGetData, so the function never returns
        // without a value.
        if (auto v = store().getValue(root_, normaliseKeyPath(path_), name)) return *v;
    }
    raise(formatMessageText(msg::kRegistryGetData, name));
}

void TRegistry::writeValue(const std::string& name, const RegValue& v) {
    if (current_ == 0 || !store().setValue(root_, normaliseKeyPath(path_), name, v))
        raise(formatMessageText(msg::kRegistrySetData, name));
}

int32_t TRegistry::readInteger(const std::string& name) {
    const RegValue v = readValue(name);
    if (v.type != rdInteger || v.data.size() != 4) raise(formatMessageText(msg::kRegistryDataType, name));
    int32_t x;
    std::memcpy(&x, v.data.data(), 4);
    return x;
}

double TRegistry::readFloat(const std::string& name) {
    const RegValue v = readValue(name);
    // Floats are stored as 8-byte binary values, so any 8-byte binary value reads back as a
    // double.
    if (v.type != rdBinary || v.data.size() != 8) raise(formatMessageText(msg::kRegistryDataType, name));
    double x;
    std::memcpy(&x, v.data.data(), 8);
    return x;
}

std::string TRegistry::readString(const std::string& name) {
    const RegValue v = readValue(name);
    if (v.type != rdString && v.type != rdExpandString) raise(formatMessageText(msg::kRegistryDataType, name));
    // For example, a stored "ab\0" reads as "ab". An embedded zero also ends the text there.
    return v.data.substr(0, std::strlen(v.data.c_str()));  // up to the terminating zero
}

std::string TRegistry::readBinary(const std::string& name, size_t maxBytes) {
    const RegValue v = readValue(name);
    // Binary or unknown data longer than maxBytes raises the data-type message rather than being
    // cut.
    if ((v.type != rdBinary && v.type != rdUnknown) || v.data.size() > maxBytes)
        raise(formatMessageText(msg::kRegistryDataType, name));
    return v.data;
}

void TRegistry::writeInteger(const std::string& name, int32_t x) {
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &x, 4);
    writeValue(name, RegValue{rdInteger, bytes});
}

void TRegistry::writeFloat(const std::string& name, double x) {
    std::string bytes(8, '\0');
    std::memcpy(bytes.data(), &x, 8);
    writeValue(name, RegValue{rdBinary, bytes});
}

void TRegistry::writeString(const std::string& name, const std::string& s) {
    writeValue(name, RegValue{rdString, s + '\0'});  // stored with its terminating zero
}

void TRegistry::writeBinary(const std::string& name, const std::string& bytes) {
    writeValue(name, RegValue{rdBinary, bytes});
}

bool TRegistry::deleteValue(const std::string& name) {
    return current_ != 0 && store().deleteValue(root_, normaliseKeyPath(path_), name);
}

bool TRegistry::valueExists(const std::string& name) {
    return current_ != 0 && store().getValue(root_, normaliseKeyPath(path_), name).has_value();
}

void TRegistry::renameValue(const std::string& oldName, const std::string& newName) {
    if (current_ != 0) store().renameValue(root_, normaliseKeyPath(path_), oldName, newName);
}

int32_t TRegistry::dataSize(const std::string& name) {
    if (current_ == 0) return -1;
    const auto v = store().getValue(root_, normaliseKeyPath(path_), name);
    // A string's size includes its stored terminating zero, so "ab" reports 3.
    return v ? static_cast<int32_t>(v->data.size()) : -1;
}

int TRegistry::dataType(const std::string& name) {
    if (current_ == 0) return rdUnknown;
    const auto v = store().getValue(root_, normaliseKeyPath(path_), name);
    return v ? v->type : rdUnknown;
}

}  // namespace ferry
