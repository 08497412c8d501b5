// The store: UserDefault over one SQLite file in WAL mode. Sections, in order:
//   the file and its values      the store's and its lock's names; the table's definition (and the
//                                rebuild of earlier files'); a value as a row and as text
//   checking a file              firstRowText, hasOurSchema; setAside for a file that is not ours
//   checkpoints                  Checkpointer, the thread that copies the WAL back and starts it
//                                again; the WAL's sizes and the cache's
//   reading without writing      copyReadOnly, for a file this run cannot or may not write
//   a batch's records            StringRecords, the records of setStringsForKeys read in place
//   Impl: opening                tryOpen, prepare, the store's threads, keepWalBounded; open: the
//                                owner's lock, brief locks waited out, the file read or set aside
//   Impl: transactions           beginTransaction, endTransaction
//   Impl: reads and writes       read, writeBatch (a large batch queued), queueChunk, write
//   Impl: listing                entries, withQueued: the table and the queue as of one moment
//   UserDefault                  the public calls, each under the store's mutex
#include "engine/store.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "engine/files.h"
#include "engine/log.h"
#include "store_lock.h"
#include "store_queue.h"
#include "store_sqlite.h"

namespace engine {

namespace {

// --- The file and its values ---

std::mutex g_instanceMutex;
std::unique_ptr<UserDefault> g_instance;

constexpr const char* kStoreFileName = "UserDefault.sqlite";
// Beside the store: the run that holds its lock owns the store (see store_lock.h).
constexpr const char* kLockFileSuffix = "-lock";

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

using store_sqlite::exec;
using store_sqlite::kBusyWaitMs;
using store_sqlite::Kind;
using store_sqlite::kindName;
using store_sqlite::Statement;
using store_sqlite::Stored;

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

// --- Checking a file ---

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

bool hasColumns(sqlite3* db, const char* table, const char* expected, std::string* why) {
    int rc = SQLITE_OK;
    const std::string columns = firstRowText(
        db, ("SELECT group_concat(name, ',') FROM pragma_table_info('" + std::string(table) + "')").c_str(), &rc);
    if (rc == SQLITE_OK && columns == expected) return true;
    *why = "unexpected columns in " + std::string(table) + " (" + columns + ")";
    return false;
}

// The tables and columns ours must have; anything else is a file we did not write. "pending" holds
// queued writes (see store_queue.h); files from before it lack it.
bool hasOurSchema(sqlite3* db, std::string* why) {
    int rc = SQLITE_OK;
    const std::string tables = firstRowText(
        db, "SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_schema WHERE type='table' ORDER BY name)",
        &rc);
    if (rc != SQLITE_OK) {
        *why = sqlite3_errstr(rc);
        return false;
    }
    if (tables.empty()) return true;  // a new file: the schema is created next
    if (tables != "data" && tables != "data,pending") {
        *why = "unexpected tables (" + tables + ")";
        return false;
    }
    return hasColumns(db, "data", "key,type,value", why) &&
           (tables == "data" || hasColumns(db, "pending", "seq,rows", why));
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

// --- Checkpoints ---

// Copies the WAL back into the file from a connection of its own on a thread of its own, so that
// no write waits for a checkpoint and its fsyncs. A passive checkpoint never blocks a writer and is
// as safe against a kill as SQLite's automatic one. On request it also starts the WAL again from its
// beginning, or empties its file: SQLite starts a WAL again only once a checkpoint has caught up
// with it, which the applier of a large batch, writing all along, never lets happen, and it never
// shrinks the file.
class Checkpointer {
public:
    Checkpointer(std::string path, store_queue::WriteLock& writeLock)
        : path_(std::move(path)), writeLock_(writeLock) {}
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
            startThread();
        }
        wake_.notify_one();
    }

    // Copies the whole WAL back and has the next write start it from its beginning (`emptyFile`:
    // the file is cut to nothing as well), then returns. The store's writers wait meanwhile (for the
    // write lock, taken while none waits), and it waits for readers a moment at most: a reader that
    // stays leaves the WAL as it is until the next request.
    void restartWal(bool emptyFile) {
        std::unique_lock<std::mutex> lock(mutex_);
        emptyFile_ = emptyFile;
        const long long ticket = ++restartsWanted_;
        startThread();
        wake_.notify_one();
        restarted_.wait(lock, [&] { return restartsDone_ >= ticket || ended_; });
    }

private:
    // How long a restart waits for readers while the store's writers wait for it.
    static constexpr int kRestartWaitMs = 20;

    void startThread() {
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }

    void run() {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            logError("store %s: cannot open its checkpoint connection: %s", path_.c_str(),
                     db ? sqlite3_errmsg(db) : "out of memory");
            sqlite3_close(db);
            end();
            return;
        }
        sqlite3_busy_timeout(db, kBusyWaitMs);
        exec(db, "PRAGMA synchronous=NORMAL", nullptr);
        std::unique_lock<std::mutex> lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return wanted_ || restartsWanted_ > restartsDone_ || stopping_; });
            if (stopping_) break;
            wanted_ = false;
            const long long ticket = restartsWanted_;
            const bool restarting = ticket > restartsDone_;
            const int mode = emptyFile_ ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_RESTART;
            lock.unlock();
            checkpoint(db, SQLITE_CHECKPOINT_PASSIVE);
            if (restarting) restartUnderTheWriteLock(db, mode);
            lock.lock();
            if (restarting) {
                restartsDone_ = ticket;
                restarted_.notify_all();
            }
        }
        lock.unlock();
        sqlite3_close(db);
        end();
    }

    // The passive pass before copies the bulk without stopping anyone; this one copies what came
    // since and starts the WAL again.
    void restartUnderTheWriteLock(sqlite3* db, int mode) {
        writeLock_.lockWhenNoWriterWaits();
        sqlite3_busy_timeout(db, kRestartWaitMs);
        checkpoint(db, mode);
        sqlite3_busy_timeout(db, kBusyWaitMs);
        writeLock_.unlock();
    }

    void checkpoint(sqlite3* db, int mode) {
        const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, mode, nullptr, nullptr);
        if (rc != SQLITE_OK && rc != SQLITE_BUSY)
            logError("store %s: checkpoint failed: %s", path_.c_str(), sqlite3_errmsg(db));
    }

    // No restart waits on a thread that is gone.
    void end() {
        std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
        restarted_.notify_all();
    }

    std::string path_;
    store_queue::WriteLock& writeLock_;
    std::mutex mutex_;
    std::condition_variable wake_, restarted_;
    bool wanted_ = false, stopping_ = false, ended_ = false, emptyFile_ = false;
    long long restartsWanted_ = 0, restartsDone_ = 0;
    std::thread thread_;
};

// SQLite's own threshold for its automatic checkpoints (about 4 MB of WAL).
constexpr int kCheckpointFrames = 1000;
// While a large batch is applied, the applier waits for the WAL to start again whenever it holds
// more frames than this (about 32 MB): more than the commit of a list of 200,000 names itself
// (about 22 MB), whose checkpoint then runs beside the applier. Once the queue has drained, a WAL
// file larger than about one of SQLite's thresholds is emptied.
constexpr int kMostWalFrames = 8 * kCheckpointFrames;
constexpr uintmax_t kDrainedWalBytes = uintmax_t{4} << 20;

// A transaction's pages stay in memory up to this size instead of spilling into the WAL and being
// read back; the cache is given back when it ends.
constexpr const char* kTransactionCache = "PRAGMA cache_size=-131072";  // KiB
constexpr const char* kIdleCache = "PRAGMA cache_size=-2000";  // SQLite's default

using store_sqlite::kBatchRows;

// --- Reading without writing ---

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
            // The run that owns the file may be opening it, checkpointing or closing it.
            sqlite3_busy_timeout(source, kBusyWaitMs);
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

// --- A batch's records ---

// A batch's records, read in place.
class StringRecords {
public:
    StringRecords(const std::string& bytes, const std::vector<uint32_t>& offsets) : bytes_(bytes), offsets_(offsets) {}
    size_t size() const { return offsets_.size(); }
    store_queue::Record at(size_t i) const { return store_queue::recordAt(bytes_.data() + offsets_[i]); }
    // The records from `first` on, `count` of them, as stored.
    std::string_view bytesOf(size_t first, size_t count) const {
        const size_t end = first + count < offsets_.size() ? offsets_[first + count] : bytes_.size();
        return std::string_view(bytes_).substr(offsets_[first], end - offsets_[first]);
    }

private:
    const std::string& bytes_;
    const std::vector<uint32_t>& offsets_;
};

}  // namespace

// --- Impl: opening ---

struct UserDefault::Impl {
    std::string path;
    store_lock::OwnerLock owner;  // held while this run writes the file
    // One connection, its statements reused: one caller at a time. Recursive so that a
    // transaction's thread goes on using the store while it holds it.
    std::recursive_mutex mutex;
    // Held by every write transaction of this connection and of the queue's; taken after `mutex`.
    store_queue::WriteLock writeLock;
    sqlite3* db = nullptr;
    Statement select, upsert, list, batchUpsert, insertPending;
    std::unique_ptr<Checkpointer> checkpointer;
    std::unique_ptr<store_queue::WriteQueue> queue;  // a file's store only
    int transactionDepth = 0;
    // Frames in the WAL after the latest commit of any of the store's connections; fewer again once
    // the WAL has started again.
    std::atomic<int> walFrames{0};

    // The lock last: no other run starts on the file before its last connection has closed.
    ~Impl() {
        close();
        owner.release();
    }

    void close() {
        queue.reset();  // applies what is queued, from its own connection
        checkpointer.reset();  // before the last connection, whose close checkpoints and removes the WAL
        select.finalize();
        upsert.finalize();
        list.finalize();
        batchUpsert.finalize();
        insertPending.finalize();
        if (db) sqlite3_close(db);
        db = nullptr;
    }

    enum class Opened { Ok, Damaged, ReadOnly, Busy, Failed };

    static bool isDamage(int rc) { return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT; }
    // Another connection's lock, which SQLite does not always wait out: a connection that reads and
    // would then write gets it at once where waiting could deadlock (the switch to WAL beside
    // another writer).
    static bool isBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

    // Opens the file and checks it is a store of ours; on failure says why and leaves nothing open.
    // Damaged: the file is not a sound store of ours. ReadOnly: SQLite could open it for reading
    // only. Busy: another connection's lock stood in the way. Failed: it could not be used.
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
        sqlite3_busy_timeout(db, kBusyWaitMs);
        if (!isSoundStore(why, &rc)) {
            close();
            return rc == SQLITE_OK || isDamage(rc) ? Opened::Damaged : isBusy(rc) ? Opened::Busy : Opened::Failed;
        }
        // WAL with synchronous=NORMAL: a commit is in the OS's hands when the write returns, which
        // is all a killed process needs (a power cut may lose the last writes, never the file).
        const std::string mode = firstRowText(db, "PRAGMA journal_mode=WAL", &rc);
        if (rc != SQLITE_OK || (mode != "wal" && file != ":memory:")) {
            *why = "cannot switch to WAL (" + (rc != SQLITE_OK ? std::string(sqlite3_errstr(rc)) : mode) + ")";
            close();
            return rc == SQLITE_READONLY ? Opened::ReadOnly : isBusy(rc) ? Opened::Busy : Opened::Failed;
        }
        if (!prepare(why)) {
            rc = sqlite3_errcode(db);
            close();
            return isBusy(rc) ? Opened::Busy : Opened::Failed;
        }
        if (file != ":memory:") {
            checkpointInTheBackground(file);
            queueWritesInTheBackground(file);
        }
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
            !exec(db, store_queue::kCreatePendingSql, why) ||
            !select.prepare(db, "SELECT type, value FROM data WHERE key = ?1") ||
            !upsert.prepare(db, store_sqlite::kUpsertSql) ||
            !insertPending.prepare(db, store_queue::kInsertPendingSql) ||
            !list.prepare(db, "SELECT key, type, value FROM data ORDER BY key") ||
            !batchUpsert.prepare(db, store_sqlite::batchUpsertSql().c_str())) {
            if (why->empty()) *why = sqlite3_errmsg(db);
            return false;
        }
        return true;
    }

    static int onCommit(void* self, sqlite3*, const char*, int walFrames) {
        auto* impl = static_cast<Impl*>(self);
        impl->walFrames = walFrames;
        if (walFrames >= kCheckpointFrames) impl->checkpointer->request();
        return SQLITE_OK;
    }

    // Replaces SQLite's automatic checkpoints, which would run inside the write that crosses the
    // threshold.
    void checkpointInTheBackground(const std::string& file) {
        checkpointer = std::make_unique<Checkpointer>(file, writeLock);
        sqlite3_wal_hook(db, &Impl::onCommit, this);
    }

    // Writes a killed run left queued are applied as if they had just been made.
    void queueWritesInTheBackground(const std::string& file) {
        queue = std::make_unique<store_queue::WriteQueue>(
            file, writeLock, [this](sqlite3* applier) { sqlite3_wal_hook(applier, &Impl::onCommit, this); },
            [this](bool drained) { keepWalBounded(drained); });
        for (auto& chunk : store_queue::readPending(db, file)) queue->add(std::move(chunk));
    }

    // Called by the applier. A large batch's chunks would otherwise grow the WAL to several times
    // the batch, a size SQLite keeps until the store closes. Meanwhile the file is kept (the next
    // chunks write over it); once they are all in, it is given back. A restart that a reader held
    // up is tried again only after as many frames more.
    void keepWalBounded(bool drained) {
        std::error_code noFile;
        const int frames = walFrames;
        if (frames < walFramesAtLastRestart) walFramesAtLastRestart = 0;  // the WAL has started again
        if (drained) {
            const uintmax_t size = std::filesystem::file_size(path + "-wal", noFile);
            if (!noFile && size > kDrainedWalBytes) checkpointer->restartWal(true);
        } else if (frames > walFramesAtLastRestart + kMostWalFrames) {
            walFramesAtLastRestart = frames;
            checkpointer->restartWal(false);
        }
    }
    int walFramesAtLastRestart = 0;  // the applier's own

    // A store in memory has no second connection: what a copied file left queued is applied here.
    void applyPendingHere() {
        store_queue::Appliers appliers;
        if (appliers.prepare(db)) {
            for (const auto& chunk : store_queue::readPending(db, path)) {
                std::string why;
                if (!store_queue::applyChunk(db, appliers, chunk, &why))
                    logError("store %s: applying queued writes failed: %s", path.c_str(), why.c_str());
            }
        }
        appliers.finalize();
    }

    void open() {
        std::string why;
        const store_lock::Ownership ownership = owner.take(path + kLockFileSuffix, &why);
        if (ownership == store_lock::Ownership::Owned) {
            const Opened result = openWaitingOutBriefLocks(&why);
            if (result == Opened::Ok) return;
            if (result == Opened::Damaged) {
                setAsideAndStartEmpty(why);
                if (db) return;
            }
        }
        // The values the file holds are the player's; only this run's changes are lost. The run that
        // owns the folder may not have made the file yet.
        std::error_code noFile;
        const bool exists = std::filesystem::exists(path, noFile);
        if (exists ? openCopy(&why) : (ownership == store_lock::Ownership::OwnedByAnotherRun && openEmpty())) {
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

    Opened openWaitingOutBriefLocks(std::string* why) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyWaitMs);
        Opened result;
        while ((result = tryOpen(path, why)) == Opened::Busy && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return result;
    }

    bool openEmpty() {
        std::string why;
        return tryOpen(":memory:", &why) == Opened::Ok;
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
        applyPendingHere();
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

    // --- Impl: transactions ---

    using Writing = std::unique_lock<store_queue::WriteLock>;
    // A write transaction holds the write lock from its beginning: the queue's applier waits for it.
    Writing transactionWriting;
    long long transactionFirstSeq = 0;  // the queue's chunks from here on are the transaction's

    // Outside a transaction each write takes the write lock for itself.
    Writing lockForWrite() { return transactionDepth > 0 ? Writing() : Writing(writeLock); }

    void beginTransaction() {
        mutex.lock();
        if (transactionDepth++ > 0 || !db) return;
        std::string why;
        exec(db, kTransactionCache, nullptr);
        transactionWriting = Writing(writeLock);
        if (queue) transactionFirstSeq = queue->nextSeq();
        if (!exec(db, "BEGIN IMMEDIATE", &why))
            logError("store %s: cannot begin a transaction: %s", path.c_str(), why.c_str());
    }

    void endTransaction() {
        if (--transactionDepth == 0 && db) {
            std::string why;
            bool committed = true;
            if (sqlite3_get_autocommit(db) == 0 && !exec(db, "COMMIT", &why)) {
                logError("store %s: a transaction's writes were lost: %s", path.c_str(), why.c_str());
                exec(db, "ROLLBACK", nullptr);
                committed = false;
            }
            if (queue && committed) queue->commitAll();
            if (queue && !committed) queue->dropFrom(transactionFirstSeq);
            if (transactionWriting.owns_lock()) transactionWriting.unlock();
            exec(db, kIdleCache, nullptr);
            // Outside the write lock, which the applier needs: a writer faster than the applier
            // would otherwise make the queue grow without bound.
            if (queue) queue->waitUntilFewerWaitThan(store_queue::kMostWaitingRecords);
        }
        mutex.unlock();
    }

    // This thread's transaction holds the write lock that the queue's applier needs.
    bool inTransaction() {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        return transactionDepth > 0;
    }

    // --- Impl: reads and writes ---

    std::optional<Stored> read(const std::string& key) {
        if (!db) return std::nullopt;
        if (queue)
            if (auto queued = queue->find(key)) return queued;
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

    // Inside a transaction: all of the batch or, after a failure, none of it. A large batch, or any
    // batch while the queue is busy, is queued.
    void writeBatch(const StringRecords& rows) {
        exec(db, "SAVEPOINT batch", nullptr);
        const bool queued = queue && (rows.size() >= store_queue::kQueuedBatchRows || queue->busy());
        const long long firstSeq = queued ? queue->nextSeq() : 0;
        if (!(queued ? queueBatch(rows) : upsertBatch(rows))) {
            exec(db, "ROLLBACK TO batch", nullptr);
            if (queued) queue->dropFrom(firstSeq);
        }
        exec(db, "RELEASE batch", nullptr);
    }

    bool upsertBatch(const StringRecords& rows) {
        size_t at = 0;
        bool ok = true;
        for (; ok && at + kBatchRows <= rows.size(); at += kBatchRows) {
            for (size_t r = 0; r < kBatchRows; ++r) {
                const store_queue::Record row = rows.at(at + r);
                batchUpsert.bindText(static_cast<int>(2 * r + 1), row.key.data(), row.key.size());
                batchUpsert.bindText(static_cast<int>(2 * r + 2), row.text.data(), row.text.size());
            }
            ok = step(batchUpsert, rows.at(at).key, true);
        }
        for (; ok && at < rows.size(); ++at) ok = write(rows.at(at).key, Kind::String, 0, rows.at(at).text);
        return ok;
    }

    bool queueBatch(const StringRecords& rows) {
        queue->reserve(rows.size());
        for (size_t first = 0; first < rows.size(); first += store_queue::kChunkRecords) {
            const size_t count = std::min(rows.size() - first, store_queue::kChunkRecords);
            store_queue::Records chunk;
            chunk.append(rows.bytesOf(first, count), count);
            if (!queueChunk(std::move(chunk), rows.at(first).key)) return false;
        }
        return true;
    }

    // Stores the records as the queue's next row; in the queue once stored.
    bool queueChunk(store_queue::Records records, std::string_view firstKey) {
        Writing writing = lockForWrite();
        sqlite3_bind_int64(insertPending.get(), 1, queue->nextSeq());
        insertPending.bindBlob(2, records.bytes());
        if (!step(insertPending, firstKey, records.count() > 1)) return false;
        queue->add(std::move(records).take(), transactionDepth == 0);
        return true;
    }

    bool step(Statement& statement, std::string_view firstKey, bool more) {
        const int rc = sqlite3_step(statement.get());
        if (rc != SQLITE_DONE)
            logError(more ? "store %s: writing \"%.*s\" and the keys after it failed: %s"
                          : "store %s: writing \"%.*s\" failed: %s",
                     path.c_str(), static_cast<int>(firstKey.size()), firstKey.data(), sqlite3_errmsg(db));
        statement.done();
        return rc == SQLITE_DONE;
    }

    bool write(std::string_view key, Kind kind, long long number, std::string_view text) {
        if (!db) return false;
        if (queue && queue->busy()) {
            store_queue::Records one;
            one.add(key, kind, number, text);
            return queueChunk(std::move(one), key);
        }
        Writing writing = lockForWrite();
        store_sqlite::bindValue(upsert, key.data(), key.size(), kind, number, text.data(), text.size());
        return step(upsert, key, false);
    }

    // --- Impl: listing ---

    // The table's rows, sorted by key as SQLite compares text, which is as std::string does. The
    // table and the queue are read as of one moment: the statement's first step fixes the table's
    // state for the whole listing, and the applier, which moves records from the queue to the
    // table, waits until the queue is read too.
    std::vector<UserDefault::Entry> entries() {
        sqlite3_stmt* st = list.get();
        int rc;
        std::vector<std::pair<std::string, Stored>> queued;
        {
            Writing applierWaits = lockForWrite();
            rc = sqlite3_step(st);
            if (queue) queued = queue->newest();
        }
        std::vector<UserDefault::Entry> rows;
        for (; rc == SQLITE_ROW; rc = sqlite3_step(st))
            if (auto v = rowValue(st, 1)) rows.push_back({columnText(st, 0), kindName(v->kind), asText(*v)});
        if (rc != SQLITE_DONE) logError("store %s: listing failed: %s", path.c_str(), sqlite3_errmsg(db));
        list.done();
        return withQueued(std::move(rows), std::move(queued));
    }

    // Both sorted by key; a queued value stands for the table's.
    static std::vector<UserDefault::Entry> withQueued(std::vector<UserDefault::Entry> rows,
                                                      std::vector<std::pair<std::string, Stored>> queued) {
        if (queued.empty()) return rows;
        std::vector<UserDefault::Entry> out;
        out.reserve(rows.size() + queued.size());
        auto row = rows.begin();
        for (auto& [key, value] : queued) {
            for (; row != rows.end() && row->key < key; ++row) out.push_back(std::move(*row));
            if (row != rows.end() && row->key == key) ++row;
            out.push_back({key, kindName(value.kind), asText(value)});
        }
        for (; row != rows.end(); ++row) out.push_back(std::move(*row));
        return out;
    }
};

// --- UserDefault ---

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
    impl_->write(key, Kind::Bool, value ? 1 : 0, {});
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
    impl_->write(key, Kind::Int, value, {});
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
    impl_->write(key, Kind::String, 0, value);
}

void UserDefault::Strings::add(std::string_view key, std::string_view value) {
    offsets_.push_back(static_cast<uint32_t>(bytes_.size()));
    store_queue::appendRecord(bytes_, key, Kind::String, 0, value);
}

void UserDefault::setStringsForKeys(const Strings& strings) {
    std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
    if (strings.size() == 0 || !impl_->db) return;
    Transaction together(*this);
    impl_->writeBatch(StringRecords(strings.bytes_, strings.offsets_));
}

bool UserDefault::hasKey(const std::string& key) {
    std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
    return impl_->read(key).has_value();
}

std::vector<UserDefault::Entry> UserDefault::entries() {
    std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
    return impl_->db ? impl_->entries() : std::vector<Entry>{};
}

void UserDefault::waitForQueuedWrites() {
    if (impl_->queue && !impl_->inTransaction()) impl_->queue->waitUntilApplied();
}

std::string UserDefault::valueAsText(const std::string& key) {
    std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
    auto v = impl_->read(key);
    return v ? asText(*v) : "-";
}

}  // namespace engine
