/*
 * Keeps a tree of keys and their string values in SQLite tables, reached through one connection
 * per thread. ForThread opens the file, turns on foreign keys and sets up the schema before it
 * hands the store out. An operation prepares or reuses a cached statement, binds and steps it
 * through a Step, and turns the SQLite result into a Windows number. Changes that belong together,
 * and reads that must agree, need a Transaction around them, as each call is otherwise a
 * transaction of its own.
 */
#include "RegistryStore.h"

#include <sqlite3.h>
#include <unistd.h>

#include <memory>

#include <winapi/ComErrors.h>

#include "RegistryFile.h"

namespace com::registry {

namespace {

// How long a writer waits for another one's transaction to end before it gives up as busy.
constexpr int kBusyTimeoutMs = 10000;
// At most 199 pauses of 5 ms lie between the 200 tries, so the pauses add up to just under one
// second.
constexpr int kSetupTries = 200;
constexpr int kSetupPauseMs = 5;

// Each statement leaves existing tables and rows alone, so running the whole text again is
// harmless. The root has a null parent, which UNIQUE does not compare, so it is its fixed id 1
// that keeps it single. AUTOINCREMENT never hands out a deleted key's id again, so a stale KeyId
// cannot come to mean another key. NOCASE folds ASCII letters only.
const char *const kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,"
    " name TEXT NOT NULL COLLATE NOCASE,"
    " UNIQUE(parent, name));"
    "INSERT OR IGNORE INTO keys(id, parent, name) VALUES(1, NULL, '');"
    "CREATE TABLE IF NOT EXISTS vals("
    " key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,"
    " name TEXT NOT NULL COLLATE NOCASE,"
    " data TEXT NOT NULL,"
    " PRIMARY KEY(key, name)) WITHOUT ROWID;";

// Reset on destruction, so that a cached statement is ready for its next use.
class Step {
public:
    // Takes the result of Prepare as it is, null included: valid() must be asked before anything
    // is bound or run.
    explicit Step(sqlite3_stmt *statement) : statement_(statement) {}
    ~Step() {
        // A reset alone keeps the bound values, so they are cleared separately. The reset also
        // ends the statement's read, which would otherwise hold back a later commit or checkpoint.
        if (statement_ != nullptr) {
            sqlite3_reset(statement_);
            sqlite3_clear_bindings(statement_);
        }
    }
    bool valid() const { return statement_ != nullptr; }
    void Bind(int index, std::int64_t value) { sqlite3_bind_int64(statement_, index, value); }
    void Bind(int index, std::string_view text) {
        // The length is passed because a view into a path has no terminator of its own, and
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive the call.
        sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    int Run() { return sqlite3_step(statement_); }
    // Ends the statement early, so that it holds no read of the database any longer.
    void Finish() { sqlite3_reset(statement_); }
    std::int64_t Integer(int column) { return sqlite3_column_int64(statement_, column); }
    std::string Text(int column) {
        // The text is fetched before its size, since fetching may convert the column and change
        // the byte count. A NULL column gives no pointer and zero bytes, hence an empty string.
        auto text = reinterpret_cast<const char *>(sqlite3_column_text(statement_, column));
        return std::string(text != nullptr ? text : "",
                           static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
    }

private:
    sqlite3_stmt *statement_;
};

// For lookups where finding nothing is an answer too: both a row and the end of the rows are
// success.
LONG ReadFailure(int code) {
    return code == SQLITE_DONE || code == SQLITE_ROW ? ERROR_SUCCESS
                                                     : StoreError(code, ERROR_CANTREAD);
}
// The writing statements return no rows, so SQLITE_DONE is their one successful end.
LONG WriteResult(int code) {
    return code == SQLITE_DONE ? ERROR_SUCCESS : StoreError(code, ERROR_CANTWRITE);
}

// The first name of a backslash-separated path and the rest after it.
std::string_view FirstName(std::string_view path, std::string_view *rest) {
    // "A\B" gives "A" and leaves "B"; "A" and "A\" both give "A" and leave nothing. Callers pass
    // the same variable as path and rest, which works because the path is taken by value.
    std::size_t separator = path.find('\\');
    std::string_view first = path.substr(0, separator);
    *rest = separator == std::string_view::npos ? std::string_view() : path.substr(separator + 1);
    return first;
}

}  // namespace

// Owns the thread's store and closes it when the thread ends. A child process made by fork
// opens its own: a connection must not be used, nor closed, in another process than its own.
struct ThreadStore {
    // A Store pointer is valid in its own thread only, and no longer than the thread.
    std::unique_ptr<Store> store;
    pid_t process = 0;
};

thread_local ThreadStore threadStore;

Store *Store::ForThread(LONG *error) {
    std::string folder = RegistryFolder();
    std::string path = folder + "/registry.db";
    // After a fork the inherited pointer is dropped without running the destructor, which would
    // close the parent's connection from the child. The starting value 0 is no process's own id,
    // so a thread's first call passes here too, with nothing to drop.
    if (threadStore.process != ::getpid()) {
        static_cast<void>(threadStore.store.release());
        threadStore.process = ::getpid();
    }
    if (threadStore.store && threadStore.store->path_ == path) return threadStore.store.get();
    // A changed folder closes the old connection here, so a Store pointer got earlier in this
    // thread must not be used after such a call.
    threadStore.store.reset();
    Access access = Access::ReadWrite;
    LONG status = ERROR_SUCCESS;
    sqlite3 *database = OpenRegistry(folder, path, &access, &status);
    if (database == nullptr) {
        *error = status;
        return nullptr;
    }
    sqlite3_busy_timeout(database, kBusyTimeoutMs);
    std::unique_ptr<Store> store(new Store(database, path));
    // SQLite keeps this setting per connection and ignores it inside a transaction, so it is made
    // here, before any begins. Without it the cascades in the schema would do nothing.
    status = store->Execute("PRAGMA foreign_keys = ON");
    if (status == ERROR_SUCCESS) status = store->PrepareSchema(access == Access::ReadWrite);
    // The local owner closes the connection on this return and the thread keeps no store, so the
    // next call starts afresh.
    if (status != ERROR_SUCCESS) {
        *error = status;
        return nullptr;
    }
    threadStore.store = std::move(store);
    return threadStore.store.get();
}

Store::Store(sqlite3 *database, std::string path) : database_(database), path_(std::move(path)) {}

Store::~Store() {
    // Statements go first: sqlite3_close refuses with busy, and leaves the connection open, while
    // one is not finalized.
    for (auto &entry : statements_) sqlite3_finalize(entry.second);
    sqlite3_close(database_);
}

// Two openers that set up a new registry at once can hold each other's locks in the way, which
// SQLite answers at once with busy instead of waiting: the setup, which does nothing twice, is
// tried again, for a bounded time.
LONG Store::PrepareSchema(bool writable) {
    // Starting as busy lets the loop run at least once; any other result, success or failure, ends
    // it.
    LONG status = ERROR_BUSY;
    for (int tries = 0; status == ERROR_BUSY && tries < kSetupTries; ++tries) {
        if (tries > 0) sqlite3_sleep(kSetupPauseMs);
        status = SetUpSchema(writable);
    }
    return status;
}

// Nothing is written when the schema is there: a read-only registry is read as it is, and an
// opener does not wait for writers. A writable one keeps its journal ahead of the database
// (WAL), so that readers never wait for a writer nor see part of its transaction.
LONG Store::SetUpSchema(bool writable) {
    Step step(Prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                      "name IN ('keys', 'vals')"));
    if (!step.valid()) return PrepareFailure();
    const int code = step.Run();
    if (code != SQLITE_ROW) return StoreError(code, ERROR_CANTREAD);
    const bool present = step.Integer(0) == 2;
    // The step lives until the function returns, so its read is ended by hand before the journal
    // mode changes and the tables are written.
    step.Finish();
    // A registry that cannot be written cannot be given its tables either, so one without both of
    // them is unusable.
    if (!writable) return present ? ERROR_SUCCESS : ERROR_BADDB;
    LONG status = Execute("PRAGMA journal_mode = WAL");
    if (status == ERROR_SUCCESS && !present) status = CreateSchema();
    return status;
}

LONG Store::CreateSchema() {
    Transaction transaction(this);
    if (transaction.status() != ERROR_SUCCESS) return transaction.status();
    // The schema holds several statements and Prepare compiles only the first of a text, hence
    // sqlite3_exec. An early return leaves the transaction to roll back, so no half of the schema
    // stays.
    int code = sqlite3_exec(database_, kSchema, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) return StoreError(code, ERROR_CANTWRITE);
    return transaction.Commit();
}

// Reads the connection's latest error, so it must follow the failed Prepare with no other SQLite
// call in between.
LONG Store::PrepareFailure() const {
    return StoreError(sqlite3_errcode(database_), ERROR_BADDB);
}

// The cache compares the pointer, not the text, so `sql` must be a literal or otherwise live
// unchanged as long as the store. There is one statement for each pointer: two live Steps must not
// share it, since resetting one would restart the other.
sqlite3_stmt *Store::Prepare(const char *sql) {
    auto found = statements_.find(sql);
    if (found != statements_.end()) return found->second;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(database_, sql, -1, &statement, nullptr) != SQLITE_OK) return nullptr;
    statements_.emplace(sql, statement);
    return statement;
}

LONG Store::Execute(const char *sql) {
    Step step(Prepare(sql));
    if (!step.valid()) return PrepareFailure();
    int code = step.Run();
    return code == SQLITE_DONE || code == SQLITE_ROW ? ERROR_SUCCESS
                                                     : StoreError(code, ERROR_CANTWRITE);
}

// An inner Begin only counts, and its intent is ignored: a Write inside a Read stays in the outer
// plain BEGIN. After a failure the depth is still 0, so neither Commit nor Rollback may follow.
LONG Store::Begin(Intent intent) {
    if (depth_ > 0) {
        ++depth_;
        return ERROR_SUCCESS;
    }
    // BEGIN IMMEDIATE takes the write lock now, so the wait for other writers happens here and not
    // halfway through the changes.
    LONG status = Execute(intent == Intent::Read ? "BEGIN" : "BEGIN IMMEDIATE");
    if (status == ERROR_SUCCESS) {
        depth_ = 1;
        rollbackOnly_ = false;
    }
    return status;
}

LONG Store::Commit() {
    // With depth 2 this only steps down to 1: an inner success says nothing yet about the data
    // being stored.
    if (--depth_ > 0) return ERROR_SUCCESS;
    // An inner scope gave up earlier, so the outermost commit undoes everything and reports
    // failure.
    if (rollbackOnly_) {
        Execute("ROLLBACK");
        return ERROR_CANTWRITE;
    }
    LONG status = Execute("COMMIT");
    // A failed COMMIT can leave the transaction open, and the next BEGIN would then be refused.
    if (status != ERROR_SUCCESS) Execute("ROLLBACK");
    return status;
}

void Store::Rollback() {
    if (--depth_ > 0) {
        // There are no savepoints, so an inner scope cannot undo its own part alone; it condemns
        // the whole transaction.
        rollbackOnly_ = true;
        return;
    }
    Execute("ROLLBACK");
}

LONG Store::Exists(KeyId key) {
    Step step(Prepare("SELECT 1 FROM keys WHERE id = ?"));
    if (!step.valid()) return PrepareFailure();
    step.Bind(1, key);
    int code = step.Run();
    if (code == SQLITE_ROW) return ERROR_SUCCESS;
    return code == SQLITE_DONE ? ERROR_KEY_DELETED : ERROR_CANTREAD;
}

// The UNIQUE constraint allows one match at most, and the column's collation makes it regardless
// of ASCII case. `*child` is written only when a row is found.
LONG Store::FindChild(KeyId parent, std::string_view name, KeyId *child) {
    Step step(Prepare("SELECT id FROM keys WHERE parent = ? AND name = ?"));
    if (!step.valid()) return PrepareFailure();
    step.Bind(1, parent);
    step.Bind(2, name);
    int code = step.Run();
    if (code == SQLITE_ROW) {
        *child = step.Integer(0);
        return ERROR_SUCCESS;
    }
    return code == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : ERROR_CANTREAD;
}

// Looking and inserting are two statements: without a write transaction around them, another
// connection can add the same name in between and the insert fails. `*created` means something
// only when the status is success.
LONG Store::CreateChild(KeyId parent, std::string_view name, KeyId *child, bool *created) {
    LONG status = FindChild(parent, name, child);
    *created = status == ERROR_FILE_NOT_FOUND;
    if (!*created) return status;
    Step step(Prepare("INSERT INTO keys(parent, name) VALUES(?, ?)"));
    if (!step.valid()) return PrepareFailure();
    step.Bind(1, parent);
    step.Bind(2, name);
    status = WriteResult(step.Run());
    // The last row id belongs to this connection, so inserts by other threads do not disturb it.
    if (status == ERROR_SUCCESS) *child = sqlite3_last_insert_rowid(database_);
    return status;
}

// For "A\B" this finds A below `parent`, then B below A. An empty path gives `parent` itself, once
// it is known to exist. On failure `*key` holds the last key reached, not the one asked for.
LONG Store::OpenPath(KeyId parent, std::string_view path, KeyId *key) {
    LONG status = Exists(parent);
    *key = parent;
    while (status == ERROR_SUCCESS && !path.empty()) {
        std::string_view name = FirstName(path, &path);
        // A leading or doubled backslash makes an empty name; a single one at the end does not, as
        // the rest is then empty and the loop stops.
        if (name.empty()) return ERROR_INVALID_PARAMETER;
        status = FindChild(*key, name, key);
    }
    return status;
}

// Each name overwrites `*created`, so it tells of the last one: true for "A\B" when A was there
// and B was not. If a later name fails, the keys made before it stay unless a transaction around
// the call is rolled back.
LONG Store::CreatePath(KeyId parent, std::string_view path, KeyId *key, bool *created) {
    LONG status = Exists(parent);
    *key = parent;
    *created = false;
    while (status == ERROR_SUCCESS && !path.empty()) {
        std::string_view name = FirstName(path, &path);
        if (name.empty()) return ERROR_INVALID_PARAMETER;
        status = CreateChild(*key, name, key, created);
    }
    return status;
}

// The index counts in name order at the moment of the call. With A, B and C, deleting A after
// reading index 0 makes index 1 give C and skips B, so an enumeration needs a stable view.
LONG Store::ChildName(KeyId parent, std::uint32_t index, std::string *name) {
    Step step(Prepare("SELECT name FROM keys WHERE parent = ? ORDER BY name LIMIT 1 OFFSET ?"));
    if (!step.valid()) return PrepareFailure();
    step.Bind(1, parent);
    step.Bind(2, static_cast<std::int64_t>(index));
    int code = step.Run();
    if (code == SQLITE_ROW) {
        *name = step.Text(0);
        return ERROR_SUCCESS;
    }
    return code == SQLITE_DONE ? ERROR_NO_MORE_ITEMS : ERROR_CANTREAD;
}

LONG Store::HasChildren(KeyId key, bool *result) {
    Step step(Prepare("SELECT 1 FROM keys WHERE parent = ? LIMIT 1"));
    if (!step.valid()) return PrepareFailure();
    step.Bind(1, key);
    int code = step.Run();
    *result = code == SQLITE_ROW;
    return ReadFailure(code);
}

LONG Store::DeleteKey(KeyId key) {
    // The cascade from the root would take the whole registry with it.
    if (key == kRootKey) return ERROR_ACCESS_DENIED;
    Step step(Prepare("DELETE FROM keys WHERE id = ?"));
    if (!step.valid()) return PrepareFailure();
    step.Bind(1, key);
    // Everything below the key and all their values go by cascade. An id that no longer exists
    // deletes nothing and still succeeds.
    return WriteResult(step.Run());
}

// The key itself and its own values stay, and the root is allowed here.
LONG Store::DeleteChildren(KeyId key) {
    Step step(Prepare("DELETE FROM keys WHERE parent = ?"));
    if (!step.valid()) return PrepareFailure();
    step.Bind(1, key);
    return WriteResult(step.Run());
}

// A value whose name differs only in ASCII case is replaced, and the new spelling is kept. The
// foreign key makes this fail for a key that does not exist.
LONG Store::SetValue(KeyId key, std::string_view name, std::string_view data) {
    Step step(Prepare("INSERT OR REPLACE INTO vals(key, name, data) VALUES(?, ?, ?)"));
    if (!step.valid()) return PrepareFailure();
    step.Bind(1, key);
    step.Bind(2, name);
    step.Bind(3, data);
    return WriteResult(step.Run());
}

LONG Store::GetValue(KeyId key, std::string_view name, std::string *data) {
    Step step(Prepare("SELECT data FROM vals WHERE key = ? AND name = ?"));
    if (!step.valid()) return PrepareFailure();
    step.Bind(1, key);
    step.Bind(2, name);
    int code = step.Run();
    if (code == SQLITE_ROW) {
        *data = step.Text(0);
        return ERROR_SUCCESS;
    }
    return code == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : ERROR_CANTREAD;
}

LONG Store::DeleteValue(KeyId key, std::string_view name) {
    Step step(Prepare("DELETE FROM vals WHERE key = ? AND name = ?"));
    if (!step.valid()) return PrepareFailure();
    step.Bind(1, key);
    step.Bind(2, name);
    LONG status = WriteResult(step.Run());
    if (status != ERROR_SUCCESS) return status;
    // The count is that of this connection's latest change, so it must be read before another
    // statement writes.
    return sqlite3_changes(database_) == 0 ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
}

// Unlike DeleteValue, having nothing to delete is success.
LONG Store::DeleteValues(KeyId key) {
    Step step(Prepare("DELETE FROM vals WHERE key = ?"));
    if (!step.valid()) return PrepareFailure();
    step.Bind(1, key);
    return WriteResult(step.Run());
}

}  // namespace com::registry

namespace com::registry {

LONG ReadValue(std::string_view path, std::string_view name, std::string *value) {
    LONG status = ERROR_SUCCESS;
    Store *store = Store::ForThread(&status);
    if (store == nullptr) return status;
    // The walk along the path and the read of the value see one state, so a writer cannot remove
    // the key between them. Inside a transaction of the caller's this joins it and sees its
    // uncommitted changes.
    Transaction transaction(store, Intent::Read);
    if (transaction.status() != ERROR_SUCCESS) return transaction.status();
    KeyId key;
    status = store->OpenPath(kRootKey, path, &key);
    if (status == ERROR_SUCCESS) status = store->GetValue(key, name, value);
    // A read that found nothing ends as one that found something: it changed nothing that a
    // transaction around it would have to undo.
    const LONG ended = transaction.Commit();
    // The lookup's own error comes first; `*value` is written only when the value was found.
    return status != ERROR_SUCCESS ? status : ended;
}

}  // namespace com::registry
