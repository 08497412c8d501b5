// The store's file read as any other program would, with SQLite itself, beside the store.
#pragma once
#include <string>

namespace testing_support {

// SQLite's full check of every page and index (the store's own open runs the quick one).
std::string integrityCheck(const std::string& file);
// The first column of the first row of `sql` over the file, read-only; "(no row)" or "(cannot open)".
std::string queryText(const std::string& file, const char* sql);

}  // namespace testing_support
