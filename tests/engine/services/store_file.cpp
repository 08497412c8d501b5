/*
 * Runs one SQL query on a database file over its own read-only SQLite connection and returns the
 * first value as text, or a fixed message when there is none.
 */
#include "store_file.h"

#include <sqlite3.h>

namespace testing_support {

std::string integrityCheck(const std::string& file) { return queryText(file, "PRAGMA integrity_check"); }

std::string queryText(const std::string& file, const char* sql) {
    sqlite3* db = nullptr;
    std::string out = "(cannot open)";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        out = "(no row)";
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    // Also needed after a failed open, which usually still leaves a handle to release.
    sqlite3_close(db);
    return out;
}

}  // namespace testing_support
