// What the store's sources share about SQLite: the kinds of value, a reusable statement, and the
// statements every connection of the store writes with.
#pragma once
#include <sqlite3.h>

#include <string>

namespace engine::store_sqlite {

enum class Kind { Bool, Int, String };

struct Stored {
    Kind kind = Kind::String;
    long long number = 0;  // bool and int
    std::string text;      // string
};

const char* kindName(Kind k);

// How long a connection of the store waits out another's lock (a reader, a checkpoint, another run
// opening the file) before it gives up.
constexpr int kBusyWaitMs = 5000;

// The same upsert for every write of one value, from any connection of the store.
extern const char* const kUpsertSql;
// Strings per statement of a batch write: one statement's overhead shared by many rows. SQLite
// applies a statement's rows in order, so a key given twice keeps its last value.
constexpr size_t kBatchRows = 64;
std::string batchUpsertSql();  // kBatchRows (key, string) pairs

// Statement wrapper: finalised with its owner, reset after every use so that no read transaction
// stays open between calls.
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
    // Not copied: the bytes must outlive the step, up to done().
    void bindText(int i, const char* data, size_t size) {
        sqlite3_bind_text(st_, i, data, static_cast<int>(size), SQLITE_STATIC);
    }
    void bindText(int i, const std::string& s) { bindText(i, s.data(), s.size()); }
    void bindBlob(int i, const std::string& s) {
        sqlite3_bind_blob(st_, i, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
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

// Binds one value to the upsert statement: key, kind, then the number or the text.
void bindValue(Statement& upsert, const char* key, size_t keySize, Kind kind, long long number, const char* text,
               size_t textSize);

bool exec(sqlite3* db, const char* sql, std::string* error);

}  // namespace engine::store_sqlite
