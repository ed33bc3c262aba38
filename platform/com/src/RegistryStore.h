// The registry store: an SQLite database of keys (a tree by parent) and their string values.
//
//   keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent REFERENCES keys ON DELETE CASCADE,
//        name TEXT COLLATE NOCASE, UNIQUE(parent, name))      -- row 1 is HKEY_CLASSES_ROOT
//   vals(key REFERENCES keys ON DELETE CASCADE, name TEXT COLLATE NOCASE, data TEXT,
//        PRIMARY KEY(key, name))                               -- name '' is the default value
//
// Each thread has its own connection; SQLite's locking makes concurrent writers in several
// threads and processes safe, and a Transaction makes a group of changes atomic and a group of
// reads one consistent view. The file is the user's own: created 0600, a link in its place and
// a file or folder that another user owns or can write are refused; a file that cannot be
// written is opened for reading only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include <winapi/Types.h>

struct sqlite3;
struct sqlite3_stmt;

namespace com::registry {

using KeyId = std::int64_t;
constexpr KeyId kRootKey = 1;

// A transaction that only reads sees one state of the registry and waits for no writer; one
// that writes waits, for a bounded time, for the other writers' transactions to end.
enum class Intent { Read, Write };

class Store {
public:
    // The calling thread's store, opened on first use and opened again when $XDG_DATA_HOME
    // names another folder; null with `*error` set when it cannot be opened (ERROR_ACCESS_DENIED
    // with the reason as the thread's error object for a file that is not the user's own).
    static Store *ForThread(LONG *error);

    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    LONG Exists(KeyId key);
    LONG FindChild(KeyId parent, std::string_view name, KeyId *child);
    LONG CreateChild(KeyId parent, std::string_view name, KeyId *child, bool *created);
    // The key at `path` (names separated by backslashes) below `parent`.
    LONG OpenPath(KeyId parent, std::string_view path, KeyId *key);
    LONG CreatePath(KeyId parent, std::string_view path, KeyId *key, bool *created);
    LONG ChildName(KeyId parent, std::uint32_t index, std::string *name);
    LONG HasChildren(KeyId key, bool *result);
    LONG DeleteKey(KeyId key);
    LONG DeleteChildren(KeyId key);
    LONG SetValue(KeyId key, std::string_view name, std::string_view data);
    LONG GetValue(KeyId key, std::string_view name, std::string *data);
    LONG DeleteValue(KeyId key, std::string_view name);
    LONG DeleteValues(KeyId key);

    // Transactions nest: only the outermost begins and ends one, with its intent.
    LONG Begin(Intent intent);
    LONG Commit();
    void Rollback();

private:
    Store(sqlite3 *database, std::string path);
    sqlite3_stmt *Prepare(const char *sql);
    LONG Execute(const char *sql);
    LONG PrepareFailure() const;
    LONG PrepareSchema(bool writable);
    LONG SetUpSchema(bool writable);
    LONG CreateSchema();

    sqlite3 *database_;
    std::string path_;
    std::map<const char *, sqlite3_stmt *> statements_;
    int depth_ = 0;
    bool rollbackOnly_ = false;

    friend struct ThreadStore;
};

// Runs the changes of its scope as one transaction: Commit makes them, leaving without it
// rolls them back.
class Transaction {
public:
    explicit Transaction(Store *store, Intent intent = Intent::Write)
        : store_(store), status_(store->Begin(intent)) {}
    ~Transaction() {
        if (status_ == 0 && !done_) store_->Rollback();
    }
    LONG status() const { return status_; }
    LONG Commit() {
        done_ = true;
        return status_ == 0 ? store_->Commit() : status_;
    }

private:
    Store *store_;
    LONG status_;
    bool done_ = false;
};

}  // namespace com::registry

namespace com::registry {

// The value `name` of the key at `path` below HKEY_CLASSES_ROOT, for the runtime's own lookups.
LONG ReadValue(std::string_view path, std::string_view name, std::string *value);

}  // namespace com::registry
