/*
 * Builds the SQL for writing key, type and value rows to the data table, singly or in batches, and
 * binds one row's values. bindValue fills kUpsertSql's parameters in order, and exec runs SQL that
 * needs no bindings.
 */
#include "store_sqlite.h"

namespace engine::store_sqlite {

const char* kindName(Kind k) {
    switch (k) {
        case Kind::Bool: return "bool";
        case Kind::Int: return "int";
        case Kind::String: return "string";
    }
    return "string";
}

const char* const kUpsertSql =
    "INSERT INTO data(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";

std::string batchUpsertSql() {
    std::string sql = "INSERT INTO data(key, type, value) VALUES";
    // The type is fixed, so a row takes two parameters: row i has its key at 2*i + 1 and its text
    // at 2*i + 2, so row 3 uses 7 and 8.
    for (size_t i = 0; i < kBatchRows; ++i) sql += i ? ",(?,'string',?)" : "(?,'string',?)";
    return sql + " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
}

void bindValue(Statement& upsert, const char* key, size_t keySize, Kind kind, long long number, const char* text,
               size_t textSize) {
    upsert.bindText(1, key, keySize);
    // SQLITE_STATIC keeps only the pointer, which holds because kindName returns literals.
    sqlite3_bind_text(upsert.get(), 2, kindName(kind), -1, SQLITE_STATIC);
    if (kind == Kind::String)
        upsert.bindText(3, text ? text : "", textSize);  // a null pointer would bind NULL
    else
        sqlite3_bind_int64(upsert.get(), 3, number);
}

bool exec(sqlite3* db, const char* sql, std::string* error) {
    char* msg = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK && error) *error = msg ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    return rc == SQLITE_OK;
}

}  // namespace engine::store_sqlite
