// The store's queue of writes that wait to be applied. A large batch is not applied on the thread
// that writes it: its records are stored as chunks, rows of the "pending" table, in the writer's
// own commit (so a returned write survives a kill as any other), and a thread of the queue's own
// applies them to "data" from its own connection, one chunk a transaction, deleting each chunk's
// row in the transaction that applies it. Until then reads find the values here. While any chunk
// waits, every later write queues behind it, so that writes land in the order they were made.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "store_sqlite.h"

namespace engine::store_queue {

using store_sqlite::Kind;
using store_sqlite::Stored;

// Records a chunk holds: one transaction of the applier, short enough that a write of the game
// waiting for it is not held up for long.
constexpr size_t kChunkRecords = 512;
// Batches from this size are queued; smaller ones are written at once (unless the queue is busy).
constexpr size_t kQueuedBatchRows = 4096;
// Records waiting beyond which a writer waits, after its commit, for the applier to catch up: a
// second or so of the applier's work. One list reply of the largest kind never waits.
constexpr size_t kMostWaitingRecords = size_t{1} << 20;

// The records of one chunk, as stored in its row. Each record is its kind (1 byte), its key's size
// (4 bytes, little-endian) and key, then a string's size (4 bytes) and bytes or a number (8 bytes).
void appendRecord(std::string& bytes, std::string_view key, Kind kind, long long number, std::string_view text);

class Records {
public:
    void add(std::string_view key, Kind kind, long long number, std::string_view text) {
        appendRecord(bytes_, key, kind, number, text);
        ++count_;
    }
    void append(std::string_view records, size_t count) {
        bytes_.append(records);
        count_ += count;
    }
    size_t count() const { return count_; }
    const std::string& bytes() const { return bytes_; }
    std::string take() && { return std::move(bytes_); }

private:
    std::string bytes_;
    size_t count_ = 0;
};

struct Record {
    std::string_view key;
    Kind kind;
    long long number;
    std::string_view text;
};

// The record starting at `at`, whose bounds were checked by recordOffsets.
Record recordAt(const char* at);
// Where each record of stored bytes starts; nothing if the bytes are not well-formed records.
std::optional<std::vector<uint32_t>> recordOffsets(std::string_view bytes);

struct Chunk {
    long long seq = 0;
    std::string bytes;
    std::vector<uint32_t> offsets;
    bool committed = false;
};

// Chunks as the "pending" table holds them, in order; rows that are not well-formed are logged and
// left where they are.
std::vector<Chunk> readPending(sqlite3* db, const std::string& path);
// The statements that apply chunks on one connection.
struct Appliers {
    store_sqlite::Statement upsert, batchUpsert, remove;
    bool prepare(sqlite3* db);
    void finalize();  // before the connection closes
};
// Applies one chunk and deletes its row, in one transaction of `db`.
bool applyChunk(sqlite3* db, Appliers& appliers, const Chunk& chunk, std::string* why);
extern const char* const kCreatePendingSql;
extern const char* const kInsertPendingSql;
extern const char* const kDeletePendingSql;

// Each queued key's newest record, found by key. Open addressing: a slot holds part of the key's
// hash beside the record's number, so that a probe reads a record only when the hashes agree.
class PendingIndex {
public:
    void reserve(size_t keys);
    // The records at base + each offset, in order; a record replaces the one of the same key.
    void add(const char* base, const std::vector<uint32_t>& offsets);
    const char* find(std::string_view key) const;
    void clear();
    template <class F>
    void forEach(F&& f) const {
        for (uint64_t slot : slots_)
            if (slot) f(records_[recordOf(slot)]);
    }

private:
    static uint32_t recordOf(uint64_t slot) { return static_cast<uint32_t>(slot) - 1; }
    size_t slotOf(std::string_view key, size_t hash) const;  // the key's slot, or the empty one where it goes
    void insert(const char* record, size_t hash);
    void rehash(size_t slots);
    std::vector<uint64_t> slots_;  // 0: empty; else the hash's high half, then the record's number + 1
    std::vector<const char*> records_;
    size_t used_ = 0;
};

// The lock every write transaction of the store's connections holds, so that the applier and the
// writers never meet inside SQLite (whose busy wait sleeps). The game's writers go first: the
// applier takes it only while none waits, which bounds a writer's wait by one chunk.
class WriteLock {
public:
    void lock();
    void unlock();
    void lockWhenNoWriterWaits();

private:
    std::mutex mutex_;
    std::condition_variable free_;
    bool held_ = false;
    int waiting_ = 0;
};

class WriteQueue {
public:
    // `configure` is called with the applier's connection once open; `keepWalBounded` with nothing
    // held, before each chunk (false) and once the queue has drained (true).
    WriteQueue(std::string path, WriteLock& writeLock, std::function<void(sqlite3*)> configure,
               std::function<void(bool drained)> keepWalBounded);
    ~WriteQueue();  // applies every committed chunk first
    WriteQueue(const WriteQueue&) = delete;
    WriteQueue& operator=(const WriteQueue&) = delete;

    bool busy();  // some chunk waits: every write must queue behind it
    long long nextSeq();
    void reserve(size_t records);
    // A chunk whose row the writer has just stored under nextSeq(); uncommitted while the writer's
    // transaction lives.
    void add(std::string bytes, bool committed);
    void add(Chunk chunk);  // read back from the table
    void commitAll();
    void dropFrom(long long seq);  // the rows from seq on were rolled back
    std::optional<Stored> find(const std::string& key);
    std::vector<std::pair<std::string, Stored>> newest();  // each queued key's newest value, by key
    void waitUntilApplied();  // every committed chunk applied, or the applier given up
    void waitUntilFewerWaitThan(size_t records);

private:
    bool hasCommittedWork() const;
    void startApplier();
    void run();
    void indexChunk(const Chunk& chunk);

    std::string path_;
    WriteLock& writeLock_;
    std::function<void(sqlite3*)> configure_;
    std::function<void(bool drained)> keepWalBounded_;
    std::mutex mutex_;
    std::condition_variable wake_, settled_;
    std::deque<std::unique_ptr<Chunk>> chunks_;  // in order; kept until all are applied (the index points into them)
    size_t nextToApply_ = 0;
    size_t waitingRecords_ = 0;  // in the chunks from nextToApply_ on
    long long nextSeq_ = 1;
    PendingIndex index_;
    bool stopping_ = false, failed_ = false;
    std::thread thread_;
};

}  // namespace engine::store_queue
