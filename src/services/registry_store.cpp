#include "services/registry_store.h"

#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <type_traits>

#include "host/format_message.h"
#include "host/messages.h"
#include "host/runtime_error.h"

namespace ferry {

namespace {

// SQLite, loaded when the first store opens: binding its symbols took as long as the rest of
// a console program's start, and most programs never touch the registry.
struct Sqlite {
    decltype(&::sqlite3_open_v2) open_v2 = nullptr;
    decltype(&::sqlite3_close_v2) close_v2 = nullptr;
    decltype(&::sqlite3_busy_timeout) busy_timeout = nullptr;
    decltype(&::sqlite3_errmsg) errmsg = nullptr;
    decltype(&::sqlite3_exec) exec = nullptr;
    decltype(&::sqlite3_prepare_v2) prepare_v2 = nullptr;
    decltype(&::sqlite3_finalize) finalize = nullptr;
    decltype(&::sqlite3_bind_int64) bind_int64 = nullptr;
    decltype(&::sqlite3_bind_text) bind_text = nullptr;
    decltype(&::sqlite3_bind_blob) bind_blob = nullptr;
    decltype(&::sqlite3_step) step = nullptr;
    decltype(&::sqlite3_reset) reset = nullptr;
    decltype(&::sqlite3_clear_bindings) clear_bindings = nullptr;
    decltype(&::sqlite3_column_blob) column_blob = nullptr;
    decltype(&::sqlite3_column_bytes) column_bytes = nullptr;
    decltype(&::sqlite3_column_int64) column_int64 = nullptr;
    decltype(&::sqlite3_changes) changes = nullptr;
    bool loaded = false;

    Sqlite() {
        void* lib = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return;
        auto get = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            return fn != nullptr;
        };
        loaded = get(open_v2, "sqlite3_open_v2") && get(close_v2, "sqlite3_close_v2") &&
                 get(busy_timeout, "sqlite3_busy_timeout") && get(errmsg, "sqlite3_errmsg") &&
                 get(exec, "sqlite3_exec") && get(prepare_v2, "sqlite3_prepare_v2") &&
                 get(finalize, "sqlite3_finalize") && get(bind_int64, "sqlite3_bind_int64") &&
                 get(bind_text, "sqlite3_bind_text") && get(bind_blob, "sqlite3_bind_blob") &&
                 get(step, "sqlite3_step") && get(reset, "sqlite3_reset") &&
                 get(clear_bindings, "sqlite3_clear_bindings") && get(column_blob, "sqlite3_column_blob") &&
                 get(column_bytes, "sqlite3_column_bytes") && get(column_int64, "sqlite3_column_int64") &&
                 get(changes, "sqlite3_changes");
    }
};

const Sqlite& sqlite() {
    static const Sqlite api;
    return api;
}

}  // namespace

bool isStoredRoot(int32_t root) {
    return root == HKEY_CLASSES_ROOT || root == HKEY_CURRENT_USER || root == HKEY_LOCAL_MACHINE ||
           root == HKEY_USERS || root == HKEY_CURRENT_CONFIG;
}

std::string normaliseKeyPath(const std::string& path) {
    std::string out;
    size_t i = 0;
    while (i < path.size()) {
        const size_t end = path.find('\\', i);
        const size_t stop = end == std::string::npos ? path.size() : end;
        if (stop > i) {
            if (!out.empty()) out += '\\';
            out.append(path, i, stop - i);
        }
        i = stop + 1;
    }
    return out;
}

namespace {

// Whether key path `inner` lies below key path `outer`; names ignore the case of ASCII letters.
bool liesBelow(const std::string& inner, const std::string& outer) {
    if (inner.size() <= outer.size() || inner[outer.size()] != '\\') return false;
    for (size_t i = 0; i < outer.size(); ++i) {
        char a = inner[i], b = outer[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
        if (a != b) return false;
    }
    return true;
}

}  // namespace

bool keyPathWithinLimits(const std::string& path) {
    size_t levels = 0;
    for (size_t i = 0; i <= path.size();) {
        size_t stop = path.find('\\', i);
        if (stop == std::string::npos) stop = path.size();
        if (stop - i > kMaxKeyNameLength || ++levels > kMaxKeyLevels) return false;
        i = stop + 1;
    }
    return true;
}

std::string defaultRegistryFile() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (xdg && *xdg) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            const passwd* pw = getpwuid(getuid());
            home = pw ? pw->pw_dir : "/tmp";
        }
        base = std::string(home) + "/.local/share";
    }
    return base + "/ferry/registry.sqlite3";
}

namespace {

// Creates every missing folder of the path to a file.
void makeParentFolders(const std::string& file) {
    for (size_t i = 1; i < file.size(); ++i) {
        if (file[i] != '/') continue;
        const std::string dir = file.substr(0, i);
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
}

// The key path above a normalised path ("" above a top-level key) and the last component.
std::string parentOf(const std::string& path) {
    const size_t at = path.rfind('\\');
    return at == std::string::npos ? std::string() : path.substr(0, at);
}
std::string lastComponent(const std::string& path) {
    const size_t at = path.rfind('\\');
    return at == std::string::npos ? path : path.substr(at + 1);
}

// A prepared statement with bound parameters, finalised when it goes out of scope.
class Stmt {
public:
    Stmt(sqlite3_stmt* s) : s_(s) {}
    ~Stmt() { sqlite().finalize(s_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    Stmt& bind(int i, int64_t v) {
        sqlite().bind_int64(s_, i, v);
        return *this;
    }
    Stmt& bind(int i, const std::string& v) {
        sqlite().bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& bindBlob(int i, const std::string& v) {
        sqlite().bind_blob(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // Makes the statement ready to run again with new values.
    void reset() {
        sqlite().reset(s_);
        sqlite().clear_bindings(s_);
    }
    // Steps once: true for a row, false when done; an error returns the result code in rc.
    bool step(int& rc) {
        rc = sqlite().step(s_);
        return rc == SQLITE_ROW;
    }
    std::string text(int col) const {
        const auto* p = static_cast<const char*>(sqlite().column_blob(s_, col));
        return p ? std::string(p, static_cast<size_t>(sqlite().column_bytes(s_, col))) : std::string();
    }
    int64_t integer(int col) const { return sqlite().column_int64(s_, col); }

private:
    sqlite3_stmt* s_;
};

}  // namespace

// One write transaction: BEGIN IMMEDIATE takes the write lock at once (waiting for another
// program's writer), so the checks and changes inside it see one state; rolled back unless
// committed.
class RegistryStore::Transaction {
public:
    explicit Transaction(RegistryStore& s) : s_(s) { s_.exec("BEGIN IMMEDIATE"); }
    ~Transaction() {
        if (!done_) sqlite().exec(s_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit() {
        s_.exec("COMMIT");
        done_ = true;
    }

private:
    RegistryStore& s_;
    bool done_ = false;
};

RegistryStore::RegistryStore(const std::string& file) : file_(file) {
    if (!sqlite().loaded)
        raise(formatMessageText(formatMessageText(msg::kRegistryStore, file_).c_str(),
                                "open: the SQLite library libsqlite3.so.0 is missing"));
    if (file != ":memory:") makeParentFolders(file);
    if (sqlite().open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK)
        fail("open");
    sqlite().busy_timeout(db_, 10000);
    // Write-ahead log: readers never block the writer; a full sync at each commit keeps a
    // committed write even when the machine fails right after it.
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    exec("CREATE TABLE IF NOT EXISTS keys("
         " root INTEGER NOT NULL, path TEXT NOT NULL COLLATE NOCASE,"
         " parent TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL,"
         " PRIMARY KEY(root, path))");
    exec("CREATE INDEX IF NOT EXISTS keys_by_parent ON keys(root, parent)");
    exec("CREATE TABLE IF NOT EXISTS vals("
         " root INTEGER NOT NULL, path TEXT NOT NULL COLLATE NOCASE,"
         " name TEXT NOT NULL COLLATE NOCASE, type INTEGER NOT NULL, data BLOB NOT NULL,"
         " PRIMARY KEY(root, path, name))");
}

RegistryStore::~RegistryStore() {
    if (db_) sqlite().close_v2(db_);
}

void RegistryStore::fail(const char* what) {
    const std::string detail = db_ ? sqlite().errmsg(db_) : "out of memory";
    raise(formatMessageText(formatMessageText(msg::kRegistryStore, file_).c_str(),
                            std::string(what) + ": " + detail));
}

void RegistryStore::exec(const char* sql) {
    if (sqlite().exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
}

sqlite3_stmt* RegistryStore::prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite().prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) fail(sql);
    return s;
}

bool RegistryStore::keyExists(int32_t root, const std::string& path) {
    if (!isStoredRoot(root)) return false;
    if (path.empty()) return true;
    Stmt s(prepare("SELECT 1 FROM keys WHERE root = ?1 AND path = ?2"));
    s.bind(1, root).bind(2, path);
    int rc;
    const bool found = s.step(rc);
    if (!found && rc != SQLITE_DONE) fail("read");
    return found;
}

void RegistryStore::insertKey(int32_t root, const std::string& path) {
    // Every stored key has all its ancestors stored, so the walk goes from the key upward and
    // stops at the first one that was already there: creating a key below an existing one is
    // one insert however deep it lies (a walk down from the root inserted every prefix, which
    // made each step of a loop that opens ever deeper keys cost the square of the depth).
    Stmt s(prepare("INSERT OR IGNORE INTO keys(root, path, parent, name) VALUES(?1, ?2, ?3, ?4)"));
    for (std::string key = path; !key.empty(); key = parentOf(key)) {
        s.reset();
        s.bind(1, root).bind(2, key).bind(3, parentOf(key)).bind(4, lastComponent(key));
        int rc;
        s.step(rc);
        if (rc != SQLITE_DONE) fail("write");
        if (sqlite().changes(db_) == 0) break;  // already stored, and so are its ancestors
    }
}

bool RegistryStore::createKey(int32_t root, const std::string& path) {
    if (!isStoredRoot(root)) return false;
    if (path.empty()) return true;
    if (!keyPathWithinLimits(path)) return false;
    Transaction t(*this);
    insertKey(root, path);
    t.commit();
    return true;
}

void RegistryStore::deleteTree(int32_t root, const std::string& path) {
    // The key and everything whose path starts with the key's path and a backslash.
    static const char* const kDelete[] = {
        "DELETE FROM keys WHERE root = ?1 AND (path = ?2 OR"
        " (path > ?2 || '\\' AND path < ?2 || ']'))",
        "DELETE FROM vals WHERE root = ?1 AND (path = ?2 OR"
        " (path > ?2 || '\\' AND path < ?2 || ']'))",
    };
    for (const char* sql : kDelete) {
        Stmt s(prepare(sql));
        s.bind(1, root).bind(2, path);
        int rc;
        s.step(rc);
        if (rc != SQLITE_DONE) fail("write");
    }
}

bool RegistryStore::deleteKey(int32_t root, const std::string& path) {
    if (!isStoredRoot(root) || path.empty()) return false;
    Transaction t(*this);
    if (!keyExists(root, path)) return false;
    deleteTree(root, path);
    t.commit();
    return true;
}

std::vector<std::string> RegistryStore::subkeyNames(int32_t root, const std::string& path) {
    std::vector<std::string> names;
    if (!isStoredRoot(root)) return names;
    Stmt s(prepare("SELECT name FROM keys WHERE root = ?1 AND parent = ?2 ORDER BY name COLLATE NOCASE"));
    s.bind(1, root).bind(2, path);
    int rc;
    while (s.step(rc)) names.push_back(s.text(0));
    if (rc != SQLITE_DONE) fail("read");
    return names;
}

bool RegistryStore::moveKey(int32_t root, const std::string& from, const std::string& to, bool deleteOld) {
    if (!isStoredRoot(root) || from.empty() || to.empty()) return false;
    Transaction t(*this);
    if (!keyExists(root, from) || keyExists(root, to)) return false;
    // Moving a key below itself would delete the copy with the original: refused, nothing
    // changes. (Copying it there, keeping the original, is allowed.)
    if (deleteOld && liesBelow(to, from)) return false;
    // The new key and its parents, then each key and value below `from` under its new path.
    Stmt keysBelow(prepare("SELECT path FROM keys WHERE root = ?1 AND path > ?2 || '\\' AND path < ?2 || ']'"));
    keysBelow.bind(1, root).bind(2, from);
    std::vector<std::string> paths{to};
    int rc;
    while (keysBelow.step(rc)) paths.push_back(to + keysBelow.text(0).substr(from.size()));
    if (rc != SQLITE_DONE) fail("read");
    for (const auto& p : paths)
        if (!keyPathWithinLimits(p)) return false;  // nothing written yet
    for (const auto& p : paths) insertKey(root, p);
    Stmt vals(prepare("SELECT path, name, type, data FROM vals WHERE root = ?1 AND"
                      " (path = ?2 OR (path > ?2 || '\\' AND path < ?2 || ']')) ORDER BY rowid"));
    vals.bind(1, root).bind(2, from);
    struct Row { std::string path, name; int64_t type; std::string data; };
    std::vector<Row> rows;  // read whole before writing: `to` may lie below `from`
    while (vals.step(rc)) rows.push_back({vals.text(0), vals.text(1), vals.integer(2), vals.text(3)});
    if (rc != SQLITE_DONE) fail("read");
    for (const Row& r : rows) {
        Stmt add(prepare("INSERT OR REPLACE INTO vals(root, path, name, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"));
        add.bind(1, root).bind(2, to + r.path.substr(from.size())).bind(3, r.name).bind(4, r.type).bindBlob(5, r.data);
        add.step(rc);
        if (rc != SQLITE_DONE) fail("write");
    }
    if (deleteOld) deleteTree(root, from);
    t.commit();
    return true;
}

std::vector<std::string> RegistryStore::valueNames(int32_t root, const std::string& path) {
    std::vector<std::string> names;
    if (!isStoredRoot(root)) return names;
    Stmt s(prepare("SELECT name FROM vals WHERE root = ?1 AND path = ?2 ORDER BY rowid"));
    s.bind(1, root).bind(2, path);
    int rc;
    while (s.step(rc)) names.push_back(s.text(0));
    if (rc != SQLITE_DONE) fail("read");
    return names;
}

std::optional<RegValue> RegistryStore::getValue(int32_t root, const std::string& path, const std::string& name) {
    if (!isStoredRoot(root)) return std::nullopt;
    Stmt s(prepare("SELECT type, data FROM vals WHERE root = ?1 AND path = ?2 AND name = ?3"));
    s.bind(1, root).bind(2, path).bind(3, name);
    int rc;
    if (!s.step(rc)) {
        if (rc != SQLITE_DONE) fail("read");
        return std::nullopt;
    }
    return RegValue{static_cast<int>(s.integer(0)), s.text(1)};
}

bool RegistryStore::setValue(int32_t root, const std::string& path, const std::string& name, const RegValue& v) {
    if (!isStoredRoot(root)) return false;
    Transaction t(*this);
    if (!keyExists(root, path)) return false;
    // An existing value keeps its place in the key's order.
    Stmt s(prepare("INSERT INTO vals(root, path, name, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
                   " ON CONFLICT(root, path, name) DO UPDATE SET type = excluded.type, data = excluded.data"));
    s.bind(1, root).bind(2, path).bind(3, name).bind(4, v.type).bindBlob(5, v.data);
    int rc;
    s.step(rc);
    if (rc != SQLITE_DONE) fail("write");
    t.commit();
    return true;
}

bool RegistryStore::deleteValue(int32_t root, const std::string& path, const std::string& name) {
    if (!isStoredRoot(root)) return false;
    Stmt s(prepare("DELETE FROM vals WHERE root = ?1 AND path = ?2 AND name = ?3"));
    s.bind(1, root).bind(2, path).bind(3, name);
    int rc;
    s.step(rc);
    if (rc != SQLITE_DONE) fail("write");
    return sqlite().changes(db_) > 0;
}

bool RegistryStore::renameValue(int32_t root, const std::string& path, const std::string& from,
                                 const std::string& to) {
    if (!isStoredRoot(root)) return false;
    Transaction t(*this);
    if (!getValue(root, path, from) || getValue(root, path, to)) return false;
    Stmt s(prepare("UPDATE vals SET name = ?4 WHERE root = ?1 AND path = ?2 AND name = ?3"));
    s.bind(1, root).bind(2, path).bind(3, from).bind(4, to);
    int rc;
    s.step(rc);
    if (rc != SQLITE_DONE) fail("write");
    t.commit();
    return true;
}

}  // namespace ferry
