#include "engine/store.h"

#include <sqlite3.h>

#include <charconv>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <optional>
#include <system_error>

#include "engine/files.h"
#include "engine/log.h"

namespace engine {

namespace {

std::mutex g_instanceMutex;
std::unique_ptr<UserDefault> g_instance;

constexpr const char* kStoreFileName = "UserDefault.sqlite";

// One row per key: the value's kind and the value (an integer for bool and int, text for string).
// The kind's check is written with comparisons: an IN list would build a temporary index at every
// write.
std::string tableDefinition(const char* name) {
    return std::string(name) +
           "(key TEXT PRIMARY KEY NOT NULL,"
           " type TEXT NOT NULL CHECK(type = 'bool' OR type = 'int' OR type = 'string'),"
           " value NOT NULL) WITHOUT ROWID";
}

const std::string kCreateSchema = "CREATE TABLE IF NOT EXISTS " + tableDefinition("data");

// Files made before keep the IN list in their table's definition: the table is rebuilt once, in one
// transaction, so that a kill leaves either the old table or the new one.
const std::string kRebuildWithComparisons = "BEGIN IMMEDIATE; CREATE TABLE " + tableDefinition("data_rebuilt") +
                                            "; INSERT INTO data_rebuilt SELECT key, type, value FROM data;"
                                            " DROP TABLE data; ALTER TABLE data_rebuilt RENAME TO data; COMMIT";

enum class Kind { Bool, Int, String };

struct Stored {
    Kind kind = Kind::String;
    long long number = 0;
    std::string text;
};

const char* kindName(Kind k) {
    switch (k) {
        case Kind::Bool: return "bool";
        case Kind::Int: return "int";
        case Kind::String: return "string";
    }
    return "string";
}

std::optional<Kind> kindFromName(const std::string& s) {
    if (s == "bool") return Kind::Bool;
    if (s == "int") return Kind::Int;
    if (s == "string") return Kind::String;
    return std::nullopt;
}

std::optional<long long> parseDecimal(const std::string& s) {
    long long v = 0;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, v);
    if (ec != std::errc() || ptr != end || s.empty()) return std::nullopt;
    return v;
}

std::string asText(const Stored& v) {
    switch (v.kind) {
        case Kind::Bool: return v.number ? "true" : "false";
        case Kind::Int: return std::to_string(v.number);
        case Kind::String: return v.text;
    }
    return v.text;
}

std::string columnText(sqlite3_stmt* st, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, col))) : std::string();
}

// The value in columns (type, value) of the current row; nothing when the type is not ours.
std::optional<Stored> rowValue(sqlite3_stmt* st, int typeCol) {
    auto kind = kindFromName(columnText(st, typeCol));
    if (!kind) return std::nullopt;
    Stored v;
    v.kind = *kind;
    if (*kind == Kind::String)
        v.text = columnText(st, typeCol + 1);
    else
        v.number = sqlite3_column_int64(st, typeCol + 1);
    return v;
}

// Statement wrapper: finalised with its owner, reset after every use so that no read
// transaction stays open between calls.
class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(st_); }
    bool prepare(sqlite3* db, const char* sql) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr) == SQLITE_OK;
    }
    sqlite3_stmt* get() const { return st_; }
    // Not copied: the text must outlive the step, up to done().
    void bindText(int i, const std::string& s) {
        sqlite3_bind_text(st_, i, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    void finalize() {
        sqlite3_finalize(st_);
        st_ = nullptr;
    }
    void done() {
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
    }

private:
    sqlite3_stmt* st_ = nullptr;
};

std::string firstRowText(sqlite3* db, const char* sql, int* rc = nullptr) {
    sqlite3_stmt* st = nullptr;
    int r = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    std::string out;
    if (r == SQLITE_OK) {
        r = sqlite3_step(st);
        if (r == SQLITE_ROW) out = columnText(st, 0);
        if (r == SQLITE_ROW || r == SQLITE_DONE) r = SQLITE_OK;
    }
    sqlite3_finalize(st);
    if (rc) *rc = r;
    return out;
}

bool exec(sqlite3* db, const char* sql, std::string* error) {
    char* msg = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK && error) *error = msg ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    return rc == SQLITE_OK;
}

// The columns our table must have, in order; anything else is a file we did not write.
bool hasOurSchema(sqlite3* db, std::string* why) {
    int rc = SQLITE_OK;
    const std::string tables =
        firstRowText(db, "SELECT group_concat(name, ',') FROM sqlite_schema WHERE type='table'", &rc);
    if (rc != SQLITE_OK) {
        *why = sqlite3_errstr(rc);
        return false;
    }
    if (tables.empty()) return true;  // a new file: the schema is created next
    if (tables != "data") {
        *why = "unexpected tables (" + tables + ")";
        return false;
    }
    const std::string columns =
        firstRowText(db, "SELECT group_concat(name, ',') FROM pragma_table_info('data')", &rc);
    if (rc != SQLITE_OK || columns != "key,type,value") {
        *why = "unexpected columns (" + columns + ")";
        return false;
    }
    return true;
}

// Moves a damaged store (and its journal files) aside under a name no earlier copy uses, so that
// whatever it still holds can be recovered by hand.
std::string setAside(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string target = path + ".corrupt";
    for (int n = 1; fs::exists(target, ec) && n < 1000; ++n) target = path + ".corrupt." + std::to_string(n);
    fs::rename(path, target, ec);
    if (ec) {
        logError("cannot set the store file %s aside: %s", path.c_str(), ec.message().c_str());
        return "";
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignored;
        if (fs::exists(path + suffix, ignored)) fs::rename(path + suffix, target + suffix, ignored);
    }
    return target;
}

// Copies the WAL back into the file from a connection of its own on a thread of its own, so that
// no write waits for a checkpoint and its fsyncs. A passive checkpoint never blocks a writer and is
// as safe against a kill as SQLite's automatic one.
class Checkpointer {
public:
    explicit Checkpointer(std::string path) : path_(std::move(path)) {}
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;
    ~Checkpointer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

    // Cheap enough for every commit: the thread starts at the first request.
    void request() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            wanted_ = true;
            if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        }
        wake_.notify_one();
    }

private:
    void run() {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            logError("store %s: cannot open its checkpoint connection: %s", path_.c_str(),
                     db ? sqlite3_errmsg(db) : "out of memory");
            sqlite3_close(db);
            return;
        }
        sqlite3_busy_timeout(db, 5000);
        exec(db, "PRAGMA synchronous=NORMAL", nullptr);
        std::unique_lock<std::mutex> lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return wanted_ || stopping_; });
            if (stopping_) break;
            wanted_ = false;
            lock.unlock();
            const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            if (rc != SQLITE_OK && rc != SQLITE_BUSY)
                logError("store %s: checkpoint failed: %s", path_.c_str(), sqlite3_errmsg(db));
            lock.lock();
        }
        lock.unlock();
        sqlite3_close(db);
    }

    std::string path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool wanted_ = false, stopping_ = false;
    std::thread thread_;
};

// SQLite's own threshold for its automatic checkpoints (about 4 MB of WAL).
constexpr int kCheckpointFrames = 1000;

// A transaction's pages stay in memory up to this size instead of spilling into the WAL and being
// read back; the cache is given back when it ends.
constexpr const char* kTransactionCache = "PRAGMA cache_size=-131072";  // KiB
constexpr const char* kIdleCache = "PRAGMA cache_size=-2000";  // SQLite's default

// Rows per statement of a batch write: one statement's overhead shared by many rows. SQLite applies
// a statement's rows in order, so a key given twice keeps its last value.
constexpr size_t kBatchRows = 64;

std::string batchUpsertSql(size_t rows) {
    std::string sql = "INSERT INTO data(key, type, value) VALUES";
    for (size_t i = 0; i < rows; ++i) sql += i ? ",(?,'string',?)" : "(?,'string',?)";
    return sql + " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
}

// "file:" URI of a path, for opening with URI parameters.
std::string uriOf(const std::string& path) {
    std::string out = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

// Copies the database at `file` into `into` without writing anything next to it. A file whose
// folder cannot be written has no WAL index to share, so a second try reads it as immutable.
bool copyReadOnly(const std::string& file, sqlite3* into, std::string* why) {
    for (const char* params : {"?mode=ro", "?mode=ro&immutable=1"}) {
        sqlite3* source = nullptr;
        int rc = sqlite3_open_v2((uriOf(file) + params).c_str(), &source, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                 nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_backup* backup = sqlite3_backup_init(into, "main", source, "main");
            rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(into);
            if (backup) sqlite3_backup_finish(backup);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
        if (rc != SQLITE_OK) *why = source ? sqlite3_errmsg(source) : sqlite3_errstr(rc);
        sqlite3_close(source);
        if (rc == SQLITE_OK) return true;
    }
    return false;
}

}  // namespace

struct UserDefault::Impl {
    std::string path;
    // One connection, its statements reused: one caller at a time. Recursive so that a
    // transaction's thread goes on using the store while it holds it.
    std::recursive_mutex mutex;
    sqlite3* db = nullptr;
    Statement select, upsert, list, batchUpsert;
    std::unique_ptr<Checkpointer> checkpointer;
    int transactionDepth = 0;

    ~Impl() { close(); }

    void close() {
        checkpointer.reset();  // before the last connection, whose close checkpoints and removes the WAL
        select.finalize();
        upsert.finalize();
        list.finalize();
        batchUpsert.finalize();
        if (db) sqlite3_close(db);
        db = nullptr;
    }

    enum class Opened { Ok, Damaged, ReadOnly, Failed };

    static bool isDamage(int rc) { return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT; }

    // Opens the file and checks it is a store of ours; on failure says why and leaves nothing open.
    // Damaged: the file is not a sound store of ours. ReadOnly: SQLite could open it for reading
    // only. Failed: it could not be used right now.
    Opened tryOpen(const std::string& file, std::string* why) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
        if (rc != SQLITE_OK) {
            *why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            close();
            return isDamage(rc) ? Opened::Damaged : Opened::Failed;
        }
        if (sqlite3_db_readonly(db, "main") == 1) {
            *why = "the file is read-only";
            close();
            return Opened::ReadOnly;
        }
        sqlite3_busy_timeout(db, 5000);
        if (!isSoundStore(why, &rc)) {
            close();
            return rc == SQLITE_OK || isDamage(rc) ? Opened::Damaged : Opened::Failed;
        }
        // WAL with synchronous=NORMAL: a commit is in the OS's hands when the write returns, which
        // is all a killed process needs (a power cut may lose the last writes, never the file).
        const std::string mode = firstRowText(db, "PRAGMA journal_mode=WAL", &rc);
        if (rc != SQLITE_OK || (mode != "wal" && file != ":memory:")) {
            *why = "cannot switch to WAL (" + (rc != SQLITE_OK ? std::string(sqlite3_errstr(rc)) : mode) + ")";
            close();
            return rc == SQLITE_READONLY ? Opened::ReadOnly : Opened::Failed;
        }
        if (!prepare(why)) {
            close();
            return Opened::Failed;
        }
        if (file != ":memory:") checkpointInTheBackground(file);
        return Opened::Ok;
    }

    // The open connection holds a sound store of ours (or nothing yet). rc: SQLite's result.
    bool isSoundStore(std::string* why, int* rc) {
        const std::string check = firstRowText(db, "PRAGMA quick_check", rc);
        if (*rc != SQLITE_OK || check != "ok") {
            *why = *rc != SQLITE_OK ? sqlite3_errstr(*rc) : "quick check: " + check;
            return false;
        }
        return hasOurSchema(db, why);
    }

    bool hasTheSlowKindCheck() {
        const std::string definition = firstRowText(db, "SELECT sql FROM sqlite_schema WHERE name = 'data'");
        return definition.find("type IN (") != std::string::npos;
    }

    bool rebuildWithoutTheSlowKindCheck(std::string* why) {
        if (!hasTheSlowKindCheck() || exec(db, kRebuildWithComparisons.c_str(), why)) return true;
        exec(db, "ROLLBACK", nullptr);
        return false;
    }

    bool prepare(std::string* why) {
        if (!exec(db, "PRAGMA synchronous=NORMAL", why) || !exec(db, kCreateSchema.c_str(), why) ||
            !rebuildWithoutTheSlowKindCheck(why) ||
            !select.prepare(db, "SELECT type, value FROM data WHERE key = ?1") ||
            !upsert.prepare(db,
                            "INSERT INTO data(key, type, value) VALUES(?1, ?2, ?3) "
                            "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value") ||
            !list.prepare(db, "SELECT key, type, value FROM data ORDER BY key") ||
            !batchUpsert.prepare(db, batchUpsertSql(kBatchRows).c_str())) {
            if (why->empty()) *why = sqlite3_errmsg(db);
            return false;
        }
        return true;
    }

    static int onCommit(void* self, sqlite3*, const char*, int walFrames) {
        if (walFrames >= kCheckpointFrames) static_cast<Impl*>(self)->checkpointer->request();
        return SQLITE_OK;
    }

    // Replaces SQLite's automatic checkpoints, which would run inside the write that crosses the
    // threshold.
    void checkpointInTheBackground(const std::string& file) {
        checkpointer = std::make_unique<Checkpointer>(file);
        sqlite3_wal_hook(db, &Impl::onCommit, this);
    }

    void open() {
        std::string why;
        Opened result = tryOpen(path, &why);
        if (result == Opened::Ok) return;
        if (result == Opened::Damaged) {
            setAsideAndStartEmpty(why);
            if (db) return;
        }
        std::error_code noFile;
        if (std::filesystem::exists(path, noFile) && openCopy(&why)) {
            // The values the file holds are the player's; only this run's changes are lost.
            logError("cannot write the store file %s (%s); its values are read, and changes last only until the "
                     "game ends",
                     path.c_str(), why.c_str());
            return;
        }
        // No usable file (an unwritable folder, a file locked elsewhere): the file is left alone and
        // the game runs on without persistence.
        logError("cannot use the store file %s (%s); values last only until the game ends", path.c_str(),
                 why.c_str());
        why.clear();
        tryOpen(":memory:", &why);
    }

    // An in-memory store holding a copy of the file's values; the file is never written.
    bool openCopy(std::string* why) {
        std::string copyWhy;
        sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        int rc = SQLITE_OK;
        if (!db || !copyReadOnly(path, db, &copyWhy) || !isSoundStore(&copyWhy, &rc) || !prepare(&copyWhy)) {
            close();
            *why += "; reading it failed: " + copyWhy;
            return false;
        }
        return true;
    }

    void setAsideAndStartEmpty(std::string& why) {
        logError("store file %s is unusable (%s); setting it aside and starting an empty store", path.c_str(),
                 why.c_str());
        const std::string aside = setAside(path);
        if (!aside.empty()) logError("store file %s kept as %s", path.c_str(), aside.c_str());
        why.clear();
        if (!aside.empty()) tryOpen(path, &why);
    }

    void beginTransaction() {
        mutex.lock();
        if (transactionDepth++ > 0 || !db) return;
        std::string why;
        exec(db, kTransactionCache, nullptr);
        if (!exec(db, "BEGIN IMMEDIATE", &why))
            logError("store %s: cannot begin a transaction: %s", path.c_str(), why.c_str());
    }

    void endTransaction() {
        if (--transactionDepth == 0 && db) {
            std::string why;
            if (sqlite3_get_autocommit(db) == 0 && !exec(db, "COMMIT", &why)) {
                logError("store %s: a transaction's writes were lost: %s", path.c_str(), why.c_str());
                exec(db, "ROLLBACK", nullptr);
            }
            exec(db, kIdleCache, nullptr);
        }
        mutex.unlock();
    }

    std::optional<Stored> read(const std::string& key) {
        if (!db) return std::nullopt;
        select.bindText(1, key);
        std::optional<Stored> out;
        const int rc = sqlite3_step(select.get());
        if (rc == SQLITE_ROW)
            out = rowValue(select.get(), 0);
        else if (rc != SQLITE_DONE) {
            logError("store %s: reading \"%s\" failed: %s", path.c_str(), key.c_str(), sqlite3_errmsg(db));
        }
        select.done();
        return out;
    }

    // Inside a transaction: all of the batch or, after a failure, none of it.
    void writeBatch(const UserDefault::KeyValues& rows) {
        exec(db, "SAVEPOINT batch", nullptr);
        size_t at = 0;
        bool ok = true;
        for (; ok && at + kBatchRows <= rows.size(); at += kBatchRows) {
            for (size_t r = 0; r < kBatchRows; ++r) {
                batchUpsert.bindText(static_cast<int>(2 * r + 1), rows[at + r].first);
                batchUpsert.bindText(static_cast<int>(2 * r + 2), rows[at + r].second);
            }
            ok = step(batchUpsert, rows[at].first);
        }
        for (; ok && at < rows.size(); ++at) ok = write(rows[at].first, Kind::String, 0, &rows[at].second);
        if (!ok) exec(db, "ROLLBACK TO batch", nullptr);
        exec(db, "RELEASE batch", nullptr);
    }

    bool step(Statement& statement, const std::string& firstKey) {
        const int rc = sqlite3_step(statement.get());
        if (rc != SQLITE_DONE)
            logError("store %s: writing \"%s\" and the keys after it failed: %s", path.c_str(), firstKey.c_str(),
                     sqlite3_errmsg(db));
        statement.done();
        return rc == SQLITE_DONE;
    }

    bool write(const std::string& key, Kind kind, long long number, const std::string* text) {
        if (!db) return false;
        upsert.bindText(1, key);
        sqlite3_bind_text(upsert.get(), 2, kindName(kind), -1, SQLITE_STATIC);
        if (text)
            upsert.bindText(3, *text);
        else
            sqlite3_bind_int64(upsert.get(), 3, number);
        const int rc = sqlite3_step(upsert.get());
        if (rc != SQLITE_DONE)
            logError("store %s: writing \"%s\" failed: %s", path.c_str(), key.c_str(), sqlite3_errmsg(db));
        upsert.done();
        return rc == SQLITE_DONE;
    }
};

UserDefault* UserDefault::instance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance) g_instance.reset(new UserDefault(FileUtils::instance()->getWritablePath() + kStoreFileName));
    return g_instance.get();
}

void UserDefault::destroyInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    g_instance.reset();
}

UserDefault::UserDefault(std::string path) : impl_(std::make_unique<Impl>()) {
    impl_->path = std::move(path);
    impl_->open();
}

UserDefault::~UserDefault() = default;

UserDefault::Transaction::Transaction(UserDefault& store) : store_(store) { store_.impl_->beginTransaction(); }

UserDefault::Transaction::~Transaction() { store_.impl_->endTransaction(); }

const std::string& UserDefault::path() const { return impl_->path; }

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
    auto v = impl_->read(key);
    if (!v) return defaultValue;
    if (v->kind != Kind::String) return v->number != 0;
    if (v->text == "true") return true;
    if (v->text == "false") return false;
    if (auto n = parseDecimal(v->text)) return *n != 0;
    return defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
    auto v = impl_->read(key);
    if (!v) return defaultValue;
    long long n = v->number;
    if (v->kind == Kind::String) {
        auto parsed = parseDecimal(v->text);
        if (!parsed) return defaultValue;
        n = *parsed;
    }
    if (n < INT_MIN || n > INT_MAX) return defaultValue;
    return static_cast<int>(n);
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
    auto v = impl_->read(key);
    return v ? asText(*v) : defaultValue;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
    impl_->write(key, Kind::Bool, value ? 1 : 0, nullptr);
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
    impl_->write(key, Kind::Int, value, nullptr);
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
    impl_->write(key, Kind::String, 0, &value);
}

void UserDefault::setStringsForKeys(const KeyValues& keyValues) {
    std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
    if (keyValues.empty() || !impl_->db) return;
    Transaction together(*this);
    impl_->writeBatch(keyValues);
}

bool UserDefault::hasKey(const std::string& key) {
    std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
    return impl_->read(key).has_value();
}

std::vector<UserDefault::Entry> UserDefault::entries() {
    std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
    std::vector<Entry> out;
    if (!impl_->db) return out;
    sqlite3_stmt* st = impl_->list.get();
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (auto v = rowValue(st, 1)) out.push_back({columnText(st, 0), kindName(v->kind), asText(*v)});
    }
    if (rc != SQLITE_DONE)
        logError("store %s: listing failed: %s", impl_->path.c_str(), sqlite3_errmsg(impl_->db));
    impl_->list.done();
    return out;
}

std::string UserDefault::valueAsText(const std::string& key) {
    std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
    auto v = impl_->read(key);
    return v ? asText(*v) : "-";
}

}  // namespace engine
