// Large batches are applied to the file after the call returns: reads, entries and later writes
// must behave as if each write had landed in its order.
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "store_file.h"
#include "store_fixture.h"
#include "store_ordinary_user.h"

using engine::UserDefault;
using testing_support::queryText;

namespace {

// Larger than any batch the store writes at once.
constexpr int kLargeBatch = 10'000;

// A queued record as the file keeps it: kind, key size, key, then the value's size and bytes or a
// number (little-endian).
std::string record(char kind, const std::string& key, const std::string& text, long long number = 0) {
    auto u32 = [](size_t v) {
        std::string b(4, '\0');
        for (int i = 0; i < 4; ++i) b[i] = static_cast<char>(v >> (8 * i));
        return b;
    };
    std::string out(1, kind);
    out += u32(key.size()) + key;
    if (kind == 2) return out + u32(text.size()) + text;
    for (int i = 0; i < 8; ++i) out += static_cast<char>(static_cast<unsigned long long>(number) >> (8 * i));
    return out;
}

std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
    return out;
}

// A file a killed run left with queued writes: two sound chunks around a damaged one.
void writeFileWithQueuedWrites(const std::string& path) {
    const std::string sql =
        "PRAGMA journal_mode=WAL;"
        "CREATE TABLE data(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL CHECK(type = 'bool' OR type = 'int' OR"
        " type = 'string'), value NOT NULL) WITHOUT ROWID;"
        "CREATE TABLE pending(seq INTEGER PRIMARY KEY, rows BLOB NOT NULL);"
        "INSERT INTO data VALUES('a', 'string', '0'), ('keep', 'string', 'yes');"
        "INSERT INTO pending VALUES(1, x'" + hex(record(2, "a", "1") + record(1, "n", "", 5)) + "');"
        "INSERT INTO pending VALUES(2, x'" + hex(record(2, "b", "x").substr(0, 7)) + "');"
        "INSERT INTO pending VALUES(3, x'" + hex(record(2, "a", "2")) + "');";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

std::string valuesAfterTheKilledRun(UserDefault& s) {
    return s.getStringForKey("a") + "," + std::to_string(s.getIntegerForKey("n", -1)) + "," +
           s.getStringForKey("keep") + "," + s.valueAsText("b");
}

bool logSays(const std::string& a, const std::string& b) {
    for (const auto& line : engine::Log::instance().lines())
        if (line.rfind("E/", 0) == 0 && line.find(a) != std::string::npos && line.find(b) != std::string::npos)
            return true;
    return false;
}

}  // namespace

TEST_F(StoreTest, ALargeBatchIsReadAtOnceAndTheWritesAfterItKeepTheirOrder) {
    auto& s = store();
    s.setStringForKey("k5", "before");
    s.setIntegerForKey("untouched", 1);
    UserDefault::Strings batch;
    for (int i = 0; i < kLargeBatch; ++i) batch.add("k" + std::to_string(i), "v" + std::to_string(i));
    batch.add("k7", "last of the batch");
    s.setStringsForKeys(batch);
    s.setIntegerForKey("k5", 55);  // queued behind the batch
    s.setBoolForKey("after", true);
    {
        UserDefault::Transaction together(s);
        s.setStringForKey("k9", "in a transaction");
        EXPECT_EQ(s.getStringForKey("k9"), "in a transaction");
    }

    auto expectAll = [](UserDefault& reader, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(reader.getStringForKey("k0"), "v0");
        EXPECT_EQ(reader.getStringForKey("k9999"), "v9999");
        EXPECT_EQ(reader.getStringForKey("k7"), "last of the batch");
        EXPECT_EQ(reader.getIntegerForKey("k5", 0), 55);
        EXPECT_EQ(reader.valueAsText("k9"), "in a transaction");
        EXPECT_TRUE(reader.getBoolForKey("after", false));
        EXPECT_EQ(reader.getIntegerForKey("untouched", 0), 1);
        const auto entries = reader.entries();
        ASSERT_EQ(entries.size(), kLargeBatch + 2u);
        EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                                   [](const auto& x, const auto& y) { return x.key < y.key; }));
        const auto k5 = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.key == "k5"; });
        ASSERT_NE(k5, entries.end());
        EXPECT_EQ(k5->type, "int");
    };
    expectAll(s, "at once");
    s.waitForQueuedWrites();
    EXPECT_EQ(queryText(storePath(), "SELECT count(*) FROM data"), std::to_string(kLargeBatch + 2));
    EXPECT_EQ(queryText(storePath(), "SELECT count(*) FROM pending"), "0");
    EXPECT_EQ(queryText(storePath(), "SELECT type || ' ' || value FROM data WHERE key = 'k5'"), "int 55");
    expectAll(reopen(), "after reopening");
}

// What `dump store` shows while a large batch drains from the queue into the table: every key with
// its latest value, whatever the applier moves meanwhile.
TEST_F(StoreTest, EntriesShowOneStateWhileTheQueueDrains) {
    constexpr int kNames = 30'000, kRounds = 6;
    auto& s = store();
    int listings = 0;
    for (int round = 0; round < kRounds && !HasFailure(); ++round) {
        const std::string value = std::to_string(round);
        UserDefault::Strings names;
        for (int i = 0; i < kNames; ++i) names.add("name" + std::to_string(i), value);
        s.setStringsForKeys(names);
        std::atomic<bool> drained{false};
        std::thread waiter([&] {
            s.waitForQueuedWrites();
            drained = true;
        });
        while (!drained && !HasFailure()) {
            const auto entries = s.entries();
            ++listings;
            EXPECT_EQ(entries.size(), size_t{kNames}) << "round " << round;
            const auto older =
                std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.text != value; });
            EXPECT_TRUE(older == entries.end()) << "round " << round << ": " << older->key << " shows " << older->text;
        }
        waiter.join();
    }
    EXPECT_GE(listings, kRounds) << "the listings ran while the queue drained";
}

// A batch of 120,000 names and links grows the WAL to several times its size while the store's
// thread applies it, and SQLite never gives a WAL's space back by itself: the store keeps it near
// its bound (32 MB) meanwhile and empties it once the queue has drained.
TEST_F(StoreTest, ALargeBatchLeavesTheWalBounded) {
    constexpr uintmax_t kMB = 1 << 20;
    constexpr int kNames = 120'000;
    auto& s = store();
    UserDefault::Strings namesAndLinks;
    for (int i = 0; i < kNames; ++i) {
        const std::string n = std::to_string(i);
        namesAndLinks.add("moregameName" + n, "g" + n);
        namesAndLinks.add("moregamelinkget" + n, "m:" + n);
    }
    s.setStringsForKeys(namesAndLinks);
    const std::string wal = storePath() + "-wal";
    const auto walSize = [&] {
        std::error_code noFile;
        const uintmax_t size = std::filesystem::file_size(wal, noFile);
        return noFile ? 0 : size;
    };
    std::atomic<bool> drained{false};
    std::thread waiter([&] {
        s.waitForQueuedWrites();
        drained = true;
    });
    uintmax_t largest = 0;
    while (!drained) {
        largest = std::max(largest, walSize());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    waiter.join();
    EXPECT_LE(largest, 40 * kMB);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (walSize() > 4 * kMB && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_LE(walSize(), 4 * kMB) << "once the queue has drained";
    EXPECT_EQ(s.getStringForKey("moregamelinkget" + std::to_string(kNames - 1)), "m:" + std::to_string(kNames - 1));
}

// What a killed run left queued is applied at the next start, in order; a damaged chunk is named in
// the log, left in the file and skipped. A store that cannot be written reads it all the same.
TEST_F(StoreTest, QueuedWritesAKilledRunLeftAreAppliedAtTheNextStart) {
    writeFileWithQueuedWrites(storePath());
    EXPECT_EQ(valuesAfterTheKilledRun(store()), "2,5,yes,-");
    EXPECT_TRUE(logSays(storePath(), "queued writes 2 are damaged")) << "the log names the file and the chunk";
    store().waitForQueuedWrites();
    EXPECT_EQ(queryText(storePath(), "SELECT group_concat(seq) FROM pending"), "2");
    EXPECT_EQ(queryText(storePath(), "SELECT group_concat(key || '=' || value) FROM data"), "a=2,keep=yes,n=5");

    UserDefault::destroyInstance();
    writeFileWithQueuedWrites(storePath() + ".ro");
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(storePath() + suffix);
    std::filesystem::rename(storePath() + ".ro", storePath());
    testing_support::giveToOrdinaryUser(dir.path());
    chmod(storePath().c_str(), 0444);
    EXPECT_EQ(testing_support::runAsOrdinaryUser([] {
                  const std::string values = valuesAfterTheKilledRun(*UserDefault::instance());
                  UserDefault::destroyInstance();
                  return values == "2,5,yes,-" ? std::string() : "read-only: " + values;
              }),
              "");
    chmod(storePath().c_str(), 0644);
}
