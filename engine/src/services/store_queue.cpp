// The store's queue of writes that wait to be applied (see store_queue.h). Sections, in order:
//   records                      a chunk's records as bytes: appendRecord, recordAt, recordOffsets
//   the "pending" table          its statements; readPending, what a killed run left; applyChunk,
//                                one chunk into "data" and its row deleted, in one transaction
//   PendingIndex                 each queued key's newest record, found by key
//   WriteLock                    the lock of every write transaction, the game's writers first
//   WriteQueue                   the chunks in order, the index over them, and the applier's
//                                thread (run), which keeps the WAL bounded between chunks
#include "store_queue.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>

#include "engine/log.h"

namespace engine::store_queue {

using store_sqlite::exec;
using store_sqlite::Statement;

// --- Records ---

namespace {

// Written byte by byte from the low end, so the stored form does not depend on the machine's byte
// order: 513 becomes the bytes 1, 2, 0, 0.
void appendU32(std::string& out, uint32_t v) {
    const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
    out.append(b, 4);
}

void appendU64(std::string& out, uint64_t v) {
    appendU32(out, static_cast<uint32_t>(v));
    appendU32(out, static_cast<uint32_t>(v >> 32));
}

uint32_t readU32(const char* p) {
    // Read as unsigned char: where plain char is signed, a byte from 0x80 up would widen with its
    // high bits set and spoil the OR.
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}

uint64_t readU64(const char* p) { return uint64_t(readU32(p)) | uint64_t(readU32(p + 4)) << 32; }

// Bound on the kind byte: recordOffsets refuses a record whose first byte is 3 or more, before
// anything casts it to Kind.
constexpr uint8_t kKinds = 3;

std::string_view keyAt(const char* record) { return {record + 5, readU32(record + 1)}; }

// Copies a string's bytes out of the record, whose views point into a chunk, so the result
// outlives that chunk.
Stored storedOf(const Record& r) {
    Stored v;
    v.kind = r.kind;
    v.number = r.number;
    if (r.kind == Kind::String) v.text.assign(r.text);
    return v;
}

}  // namespace

// A number 7 under the key "gold" takes 1 + 4 + 4 + 8 = 17 bytes; a string "hi" under "name" takes
// 1 + 4 + 4 + 4 + 2 = 15. A change of this layout must also be made in keyAt, recordAt and
// recordOffsets, and rows already in the table still have the old one.
void appendRecord(std::string& bytes, std::string_view key, Kind kind, long long number, std::string_view text) {
    bytes.push_back(static_cast<char>(kind));
    appendU32(bytes, static_cast<uint32_t>(key.size()));
    bytes.append(key);
    if (kind == Kind::String) {
        appendU32(bytes, static_cast<uint32_t>(text.size()));
        bytes.append(text);
    } else {
        appendU64(bytes, static_cast<uint64_t>(number));
    }
}

// Checks no bounds and copies nothing: key and text are views into the bytes at `at`, valid only
// as long as those bytes stay in place.
Record recordAt(const char* at) {
    Record r{keyAt(at), static_cast<Kind>(at[0]), 0, {}};
    const char* value = at + 5 + r.key.size();
    if (r.kind == Kind::String)
        r.text = {value + 4, readU32(value)};
    else
        r.number = static_cast<long long>(readU64(value));
    return r;
}

// Walks the bytes record by record, checking each length before stepping over it. The 17-byte and
// 15-byte records above, stored together, give the offsets 0 and 17. Empty input gives an empty
// list, not nullopt, so callers that need records must test for both.
std::optional<std::vector<uint32_t>> recordOffsets(std::string_view bytes) {
    std::vector<uint32_t> offsets;
    size_t at = 0;
    const size_t size = bytes.size();
    if (size > UINT32_MAX) return std::nullopt;
    auto take = [&](size_t n) {
        // Compares with what is left instead of computing at + n, which could wrap; `at` never
        // passes size, so the subtraction cannot.
        if (size - at < n) return false;
        at += n;
        return true;
    };
    while (at < size) {
        const size_t start = at;
        const auto kind = static_cast<uint8_t>(bytes[at]);
        if (kind >= kKinds || !take(5)) return std::nullopt;
        // After take(5) `at` is just past the key's size, so the size is read from the 4 bytes
        // before it. The string's size below is read the same way.
        if (!take(readU32(bytes.data() + at - 4))) return std::nullopt;
        if (static_cast<Kind>(kind) == Kind::String) {
            if (!take(4) || !take(readU32(bytes.data() + at - 4))) return std::nullopt;
        } else if (!take(8)) {
            return std::nullopt;
        }
        offsets.push_back(static_cast<uint32_t>(start));
    }
    return offsets;
}

// --- The "pending" table ---

const char* const kCreatePendingSql =
    "CREATE TABLE IF NOT EXISTS pending(seq INTEGER PRIMARY KEY, rows BLOB NOT NULL)";
const char* const kInsertPendingSql = "INSERT INTO pending(seq, rows) VALUES(?1, ?2)";
const char* const kDeletePendingSql = "DELETE FROM pending WHERE seq = ?1";

std::vector<Chunk> readPending(sqlite3* db, const std::string& path) {
    std::vector<Chunk> chunks;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT seq, rows FROM pending ORDER BY seq", -1, &st, nullptr) != SQLITE_OK) {
        logError("store %s: cannot read its queued writes: %s", path.c_str(), sqlite3_errmsg(db));
        return chunks;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        Chunk chunk;
        chunk.seq = sqlite3_column_int64(st, 0);
        const auto* blob = static_cast<const char*>(sqlite3_column_blob(st, 1));
        // SQLite returns a null pointer for an empty blob, hence the "" in its place. The bytes
        // are copied because the column's memory is only good until the next step.
        chunk.bytes.assign(blob ? blob : "", static_cast<size_t>(sqlite3_column_bytes(st, 1)));
        auto offsets = recordOffsets(chunk.bytes);
        if (!offsets || offsets->empty()) {
            logError("store %s: queued writes %lld are damaged; left in the file, not applied", path.c_str(),
                     chunk.seq);
            continue;
        }
        chunk.offsets = std::move(*offsets);
        // A row that can be read here was committed by the run that wrote it, so the applier may
        // take it at once.
        chunk.committed = true;
        chunks.push_back(std::move(chunk));
    }
    if (rc != SQLITE_DONE) logError("store %s: reading its queued writes failed: %s", path.c_str(), sqlite3_errmsg(db));
    sqlite3_finalize(st);
    return chunks;
}

bool Appliers::prepare(sqlite3* db) {
    return upsert.prepare(db, store_sqlite::kUpsertSql) &&
           batchUpsert.prepare(db, store_sqlite::batchUpsertSql().c_str()) && remove.prepare(db, kDeletePendingSql);
}

void Appliers::finalize() {
    upsert.finalize();
    batchUpsert.finalize();
    remove.finalize();
}

namespace {

bool stepped(Statement& statement) {
    const bool ok = sqlite3_step(statement.get()) == SQLITE_DONE;
    statement.done();
    return ok;
}

// Runs of strings go through the batch statement, anything else one by one.
bool applyRecords(Appliers& appliers, const Chunk& chunk) {
    const auto recordOf = [&](size_t i) { return recordAt(chunk.bytes.data() + chunk.offsets[i]); };
    const size_t count = chunk.offsets.size();
    size_t strings = 0;  // strings in a row from i on, as far as counted
    for (size_t i = 0; i < count;) {
        // `strings` carries over between rounds, so records already counted are not looked at
        // again; counting stops at a full batch, at a record of another kind or at the chunk's
        // end.
        while (strings < store_sqlite::kBatchRows && i + strings < count && recordOf(i + strings).kind == Kind::String)
            ++strings;
        if (strings == store_sqlite::kBatchRows) {
            // Row r binds parameters 2r + 1 (key) and 2r + 2 (text), as SQLite numbers parameters
            // from 1: row 0 uses 1 and 2, row 1 uses 3 and 4.
            for (size_t r = 0; r < strings; ++r) {
                const Record row = recordOf(i + r);
                appliers.batchUpsert.bindText(static_cast<int>(2 * r + 1), row.key.data(), row.key.size());
                appliers.batchUpsert.bindText(static_cast<int>(2 * r + 2), row.text.data(), row.text.size());
            }
            if (!stepped(appliers.batchUpsert)) return false;
            i += strings;
            strings = 0;
            continue;
        }
        const Record r = recordOf(i);
        store_sqlite::bindValue(appliers.upsert, r.key.data(), r.key.size(), r.kind, r.number, r.text.data(),
                                r.text.size());
        if (!stepped(appliers.upsert)) return false;
        ++i;
        // A run too short for a batch goes out singly: with 3 strings counted, writing the first
        // leaves 2 known ones ahead. A non-string was counted as 0 and stays 0.
        strings = strings ? strings - 1 : 0;
    }
    return true;
}

}  // namespace

bool applyChunk(sqlite3* db, Appliers& appliers, const Chunk& chunk, std::string* why) {
    // IMMEDIATE takes SQLite's write lock at the start, so a conflict shows up here and not
    // halfway through the records.
    if (!exec(db, "BEGIN IMMEDIATE", why)) return false;
    bool ok = applyRecords(appliers, chunk);
    if (ok) {
        // The row goes in the same transaction as its records: a kill leaves either the row with
        // none of them applied, or all applied and no row.
        sqlite3_bind_int64(appliers.remove.get(), 1, chunk.seq);
        ok = stepped(appliers.remove);
    }
    if (ok && exec(db, "COMMIT", why)) return true;
    // Read before the ROLLBACK, which would replace the connection's last error.
    if (why->empty()) *why = sqlite3_errmsg(db);
    exec(db, "ROLLBACK", nullptr);
    return false;
}

// --- PendingIndex ---

namespace {

size_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }
// Keeps the hash's high 32 bits and clears the low ones, where a slot holds the record's number +
// 1. The low bits of the hash choose the starting slot instead.
uint64_t tagOf(size_t hash) { return static_cast<uint64_t>(hash) >> 32 << 32; }

}  // namespace

void PendingIndex::reserve(size_t keys) {
    // Keeps at least half the slots empty, so that probes are short and always end. The size is a
    // power of two, as slotOf's mask needs: 4096 keys in an empty index make 8192 slots, and 512
    // more need 9216, so 16384. Repeated keys are counted as new ones.
    if ((used_ + keys) * 2 > slots_.size()) rehash(std::bit_ceil(std::max<size_t>(1024, (used_ + keys) * 2)));
}

size_t PendingIndex::slotOf(std::string_view key, size_t hash) const {
    const size_t mask = slots_.size() - 1;
    const uint64_t tag = tagOf(hash);
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const uint64_t held = slots_[slot];
        // Equal tags do not prove equal keys, so the key itself decides. Keys are never removed
        // singly, so an empty slot means the key is absent. Needs a table that is not empty; find
        // checks that itself.
        if (!held || (tagOf(held) == tag && keyAt(records_[recordOf(held)]) == key)) return slot;
    }
}

void PendingIndex::insert(const char* record, size_t hash) {
    uint64_t& slot = slots_[slotOf(keyAt(record), hash)];
    if (!slot) ++used_;
    records_.push_back(record);
    // The size after the push is the record's number + 1, so a used slot is never 0. A replaced
    // record stays in records_, but no slot leads to it.
    slot = tagOf(hash) | records_.size();
}

void PendingIndex::rehash(size_t slots) {
    std::vector<uint64_t> old(slots, 0);
    old.swap(slots_);
    for (uint64_t held : old) {
        if (!held) continue;
        // A slot holds only half of the hash, so the key is read back from its record and hashed
        // again. The slot's value moves over unchanged.
        const std::string_view key = keyAt(records_[recordOf(held)]);
        slots_[slotOf(key, hashOf(key))] = held;
    }
}

// Hashes run a few records ahead of the inserts, their slots fetched meanwhile: a large index
// misses the cache at nearly every insert.
void PendingIndex::add(const char* base, const std::vector<uint32_t>& offsets) {
    // Growing must happen before the loop: the mask and the prefetched addresses hold only while
    // slots_ stays as it is.
    reserve(offsets.size());
    constexpr size_t kAhead = 8;
    size_t hashes[kAhead];
    const size_t mask = slots_.size() - 1;
    for (size_t i = 0; i < offsets.size() + kAhead; ++i) {
        // Inserts before the hash is overwritten: at i = 8 record 0 goes in with hashes[0], which
        // then takes record 8's hash. The 8 extra rounds insert the last records.
        if (i >= kAhead) insert(base + offsets[i - kAhead], hashes[i % kAhead]);
        if (i < offsets.size()) {
            hashes[i % kAhead] = hashOf(keyAt(base + offsets[i]));
            __builtin_prefetch(&slots_[hashes[i % kAhead] & mask]);
        }
    }
}

const char* PendingIndex::find(std::string_view key) const {
    if (slots_.empty()) return nullptr;
    const uint64_t held = slots_[slotOf(key, hashOf(key))];
    return held ? records_[recordOf(held)] : nullptr;
}

void PendingIndex::clear() {
    // Swapping with an empty vector gives the memory back, which clear() on the vector would keep.
    std::vector<uint64_t>().swap(slots_);
    std::vector<const char*>().swap(records_);
    used_ = 0;
}

// --- WriteLock ---

void WriteLock::lock() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Counted before the wait, so that lockWhenNoWriterWaits already sees this writer and lets it
    // go first.
    ++waiting_;
    free_.wait(lock, [this] { return !held_; });
    --waiting_;
    held_ = true;
}

void WriteLock::unlock() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = false;
    }
    // All are woken because the waiters have different conditions: a single wake could reach the
    // applier, which goes back to sleep while a writer waits, and that writer would sleep on.
    free_.notify_all();
}

void WriteLock::lockWhenNoWriterWaits() {
    std::unique_lock<std::mutex> lock(mutex_);
    free_.wait(lock, [this] { return !held_ && waiting_ == 0; });
    held_ = true;
}

// --- WriteQueue ---

WriteQueue::WriteQueue(std::string path, WriteLock& writeLock, std::function<void(sqlite3*)> configure,
                       std::function<void(bool drained)> keepWalBounded)
    : path_(std::move(path)),
      writeLock_(writeLock),
      configure_(std::move(configure)),
      keepWalBounded_(std::move(keepWalBounded)) {}

WriteQueue::~WriteQueue() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex, or the applier could miss it between testing its condition and
        // going to sleep, and the join would never return.
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

bool WriteQueue::busy() {
    std::lock_guard<std::mutex> lock(mutex_);
    return !chunks_.empty();
}

long long WriteQueue::nextSeq() {
    std::lock_guard<std::mutex> lock(mutex_);
    return nextSeq_;
}

void WriteQueue::reserve(size_t records) {
    std::lock_guard<std::mutex> lock(mutex_);
    index_.reserve(records);
}

void WriteQueue::add(std::string bytes, bool committed) {
    Chunk chunk;
    chunk.bytes = std::move(bytes);
    chunk.offsets = recordOffsets(chunk.bytes).value_or(std::vector<uint32_t>{});
    chunk.committed = committed;
    std::lock_guard<std::mutex> lock(mutex_);
    // Takes the number nextSeq() gave the writer for the row. No other add may come between the
    // two calls, or the applier would delete a row other than this chunk's.
    chunk.seq = nextSeq_;
    chunks_.push_back(std::make_unique<Chunk>(std::move(chunk)));
    ++nextSeq_;
    indexChunk(*chunks_.back());
    if (committed) startApplier();
}

void WriteQueue::add(Chunk chunk) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Numbering goes on after the highest chunk read back: 3 and then 7 make the next one 8.
    // Chunks must be added in order of seq, as the applier goes by position.
    nextSeq_ = std::max(nextSeq_, chunk.seq + 1);
    chunks_.push_back(std::make_unique<Chunk>(std::move(chunk)));
    indexChunk(*chunks_.back());
    if (chunks_.back()->committed) startApplier();
}

// After the chunk has its place: a short chunk's bytes live inside the string, not on the heap.
void WriteQueue::indexChunk(const Chunk& chunk) {
    index_.add(chunk.bytes.data(), chunk.offsets);
    waitingRecords_ += chunk.offsets.size();
}

void WriteQueue::commitAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    bool any = false;
    for (auto& chunk : chunks_) {
        any = any || !chunk->committed;
        chunk->committed = true;
    }
    if (any) startApplier();
}

// The index cannot take single records out, and a dropped record may have hidden an older one of
// its key, so the index is rebuilt from the chunks that remain.
void WriteQueue::dropFrom(long long seq) {
    std::lock_guard<std::mutex> lock(mutex_);
    while (!chunks_.empty() && !chunks_.back()->committed && chunks_.back()->seq >= seq) chunks_.pop_back();
    nextSeq_ = seq;
    index_.clear();
    for (auto& chunk : chunks_) index_.add(chunk->bytes.data(), chunk->offsets);
    waitingRecords_ = 0;
    for (size_t i = nextToApply_; i < chunks_.size(); ++i) waitingRecords_ += chunks_[i]->offsets.size();
}

std::optional<Stored> WriteQueue::find(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    const char* record = index_.find(key);
    if (!record) return std::nullopt;
    // Copied while the mutex is held: once it is free, the applier may clear the chunks the record
    // lies in.
    return storedOf(recordAt(record));
}

std::vector<std::pair<std::string, Stored>> WriteQueue::newest() {
    std::vector<std::pair<std::string, Stored>> out;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        index_.forEach([&](const char* at) {
            const Record r = recordAt(at);
            out.emplace_back(std::string(r.key), storedOf(r));
        });
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

bool WriteQueue::hasCommittedWork() const {
    // Looks only at the next chunk in line: an uncommitted one there holds back whatever is behind
    // it. Call with mutex_ held.
    return nextToApply_ < chunks_.size() && chunks_[nextToApply_]->committed;
}

void WriteQueue::waitUntilApplied() {
    std::unique_lock<std::mutex> lock(mutex_);
    settled_.wait(lock, [this] { return failed_ || !hasCommittedWork(); });
}

void WriteQueue::waitUntilFewerWaitThan(size_t records) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The last condition keeps a writer from waiting on itself: when the next chunk is
    // uncommitted, the applier cannot bring the count down.
    settled_.wait(lock, [&] { return failed_ || waitingRecords_ < records || !hasCommittedWork(); });
}

void WriteQueue::startApplier() {
    // Call with mutex_ held. The thread starts with the first committed chunk; after a failure it
    // is not started again, and the notify then wakes nobody.
    if (!thread_.joinable() && !failed_)
        thread_ = std::thread([this] { run(); });
    else
        wake_.notify_one();
}

void WriteQueue::run() {
    sqlite3* db = nullptr;
    Appliers appliers;
    std::string why;
    // The busy wait first: preparing reads the schema, which another's brief lock may hold up.
    const bool opened =
        sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK &&
        sqlite3_busy_timeout(db, store_sqlite::kBusyWaitMs) == SQLITE_OK &&
        exec(db, "PRAGMA synchronous=NORMAL", &why) && appliers.prepare(db);
    if (opened) configure_(db);
    std::unique_lock<std::mutex> lock(mutex_);
    if (!opened) {
        logError("store %s: cannot open the connection that applies queued writes: %s; they stay queued",
                 path_.c_str(), db ? sqlite3_errmsg(db) : "out of memory");
        failed_ = true;
    }
    while (!failed_) {
        wake_.wait(lock, [this] { return stopping_ || hasCommittedWork(); });
        // Tested apart from stopping_, so that a stop still applies the committed chunks first.
        if (!hasCommittedWork()) break;
        // The reference stays good without the mutex: the deque holds pointers, so adding chunks
        // does not move this one, dropFrom removes only uncommitted chunks, and only this thread
        // clears the queue.
        const Chunk& chunk = *chunks_[nextToApply_];
        // Released before the write lock is taken: a writer holding that lock may call add, which
        // needs this mutex, and each would wait for the other.
        lock.unlock();
        keepWalBounded_(false);
        why.clear();
        bool applied;
        writeLock_.lockWhenNoWriterWaits();
        applied = applyChunk(db, appliers, chunk, &why);
        writeLock_.unlock();
        lock.lock();
        if (!applied) {
            logError("store %s: applying queued writes failed: %s; they stay queued until the next start",
                     path_.c_str(), why.c_str());
            failed_ = true;
        } else {
            // Must come before the clear below, which frees the chunk.
            waitingRecords_ -= chunk.offsets.size();
            if (++nextToApply_ == chunks_.size()) {  // all applied: the table answers for every key again
                chunks_.clear();
                index_.clear();
                nextToApply_ = 0;
                settled_.notify_all();
                lock.unlock();
                keepWalBounded_(true);
                lock.lock();
            }
        }
        settled_.notify_all();
    }
    settled_.notify_all();
    lock.unlock();
    // Statements go before the connection, since sqlite3_close refuses to close one with
    // statements left. A null db, from a failed open, is harmless to it.
    appliers.finalize();
    sqlite3_close(db);
}

}  // namespace engine::store_queue
