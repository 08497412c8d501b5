#include <sqlite3.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "store_fixture.h"

using engine::UserDefault;
using testing_support::readFile;

namespace {

bool logMentions(const std::string& text) {
    for (const auto& line : engine::Log::instance().lines())
        if (line.rfind("E/engine: ", 0) == 0 && line.find(text) != std::string::npos) return true;
    return false;
}

bool waitFor(const std::function<bool()>& done, std::chrono::seconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The store's checkpoints have caught up with its WAL, as far as they are asked for: the WAL's
// index (the "-shm" file) counts its last frame at byte 16 and the frames copied back at byte 96,
// and a commit leaving fewer than SQLite's threshold of 1000 frames asks for no checkpoint.
bool checkpointsCaughtUp(const std::string& store) {
    std::ifstream index(store + "-shm", std::ios::binary);
    char header[100] = {};
    if (!index.read(header, sizeof header)) return true;
    uint32_t lastFrame = 0, copied = 0;
    std::memcpy(&lastFrame, header + 16, sizeof lastFrame);
    std::memcpy(&copied, header + 96, sizeof copied);
    return lastFrame < 1000 || copied == lastFrame;
}

}  // namespace

TEST_F(StoreTest, ReadsGiveTheDefaultUntilWrittenAndTheFileIsCreated) {
    EXPECT_FALSE(std::filesystem::exists(storePath()));
    EXPECT_TRUE(store().getBoolForKey("soundState", true));
    EXPECT_FALSE(store().getBoolForKey("soundState", false));
    EXPECT_EQ(store().getIntegerForKey("levelCount", 7), 7);
    EXPECT_EQ(store().getStringForKey("name", "none"), "none");
    EXPECT_EQ(store().valueAsText("name"), "-");
    EXPECT_FALSE(store().hasKey("name"));
    EXPECT_EQ(store().path(), storePath());
    EXPECT_TRUE(std::filesystem::exists(storePath()));
}

TEST_F(StoreTest, ValuesSurviveClosingAndReopening) {
    store().setBoolForKey("dDone", true);
    store().setIntegerForKey("totalCoins", -42);
    store().setStringForKey("link", "market://details?id=com.x");
    store().setStringForKey("", "empty key");
    auto& again = reopen();
    EXPECT_TRUE(again.getBoolForKey("dDone", false));
    EXPECT_EQ(again.getIntegerForKey("totalCoins", 0), -42);
    EXPECT_EQ(again.getStringForKey("link"), "market://details?id=com.x");
    EXPECT_EQ(again.getStringForKey(""), "empty key");
}

TEST_F(StoreTest, KeysAndValuesAreStoredVerbatimNeverAsSql) {
    const std::string nasty = "x'); DROP TABLE data; --\"\n\t\xc3\xa9";
    store().setStringForKey(nasty, nasty);
    store().setIntegerForKey("after", 1);
    auto& again = reopen();
    EXPECT_EQ(again.getStringForKey(nasty), nasty);
    EXPECT_EQ(again.getIntegerForKey("after"), 1);
    const std::string withNul("a\0b", 3);
    again.setStringForKey(withNul, withNul);
    EXPECT_EQ(again.getStringForKey(withNul), withNul);
    EXPECT_FALSE(again.hasKey("a"));
}

// A key holds one value: the last write decides its type; reads of another type convert.
TEST_F(StoreTest, TypeRules) {
    struct Case {
        const char* name;
        void (*write)(UserDefault&);
        bool asBool;    // read with default false
        int asInt;      // read with default -1
        const char* asString;  // read with default "d"
        const char* text;
    };
    const Case cases[] = {
        {"bool true", [](UserDefault& s) { s.setBoolForKey("k", true); }, true, 1, "true", "true"},
        {"bool false", [](UserDefault& s) { s.setBoolForKey("k", false); }, false, 0, "false", "false"},
        {"int", [](UserDefault& s) { s.setIntegerForKey("k", 12); }, true, 12, "12", "12"},
        {"int zero", [](UserDefault& s) { s.setIntegerForKey("k", 0); }, false, 0, "0", "0"},
        {"int min", [](UserDefault& s) { s.setIntegerForKey("k", INT32_MIN); }, true, INT32_MIN, "-2147483648",
         "-2147483648"},
        {"decimal string", [](UserDefault& s) { s.setStringForKey("k", "35"); }, true, 35, "35", "35"},
        {"word true", [](UserDefault& s) { s.setStringForKey("k", "true"); }, true, -1, "true", "true"},
        {"other string", [](UserDefault& s) { s.setStringForKey("k", "abc"); }, false, -1, "abc", "abc"},
        {"too big", [](UserDefault& s) { s.setStringForKey("k", "99999999999"); }, true, -1, "99999999999",
         "99999999999"},
        {"empty string", [](UserDefault& s) { s.setStringForKey("k", ""); }, false, -1, "", ""},
        {"int then string", [](UserDefault& s) { s.setIntegerForKey("k", 5); s.setStringForKey("k", "x"); }, false,
         -1, "x", "x"},
        {"string then bool", [](UserDefault& s) { s.setStringForKey("k", "x"); s.setBoolForKey("k", true); }, true,
         1, "true", "true"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UserDefault::destroyInstance();
        std::filesystem::remove(storePath());
        c.write(store());
        EXPECT_EQ(store().getBoolForKey("k", false), c.asBool);
        EXPECT_EQ(store().getIntegerForKey("k", -1), c.asInt);
        EXPECT_EQ(store().getStringForKey("k", "d"), c.asString);
        EXPECT_EQ(store().valueAsText("k"), c.text);
        ASSERT_EQ(store().entries().size(), 1u);
    }
}

TEST_F(StoreTest, EntriesAreSortedByKeyWithTheirTypes) {
    store().setStringForKey("b", "two");
    store().setBoolForKey("c", false);
    store().setIntegerForKey("a", 1);
    const auto entries = store().entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].key + entries[0].type + entries[0].text, "aint1");
    EXPECT_EQ(entries[1].key + entries[1].type + entries[1].text, "bstringtwo");
    EXPECT_EQ(entries[2].key + entries[2].type + entries[2].text, "cboolfalse");
}

TEST_F(StoreTest, SeveralThreadsWriteAndReadAtOnce) {
    constexpr int kThreads = 8, kKeys = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            auto* s = UserDefault::instance();
            for (int i = 0; i < kKeys; ++i) {
                const std::string key = "t" + std::to_string(t) + "." + std::to_string(i);
                s->setIntegerForKey(key, i);
                s->setStringForKey("shared", key);
                EXPECT_EQ(s->getIntegerForKey(key, -1), i);
                EXPECT_EQ(s->getStringForKey("shared").front(), 't');
                s->getBoolForKey("t0.0", false);
            }
        });
    }
    for (auto& th : threads) th.join();
    auto& again = reopen();
    EXPECT_EQ(again.entries().size(), static_cast<size_t>(kThreads * kKeys + 1));
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(again.getIntegerForKey("t" + std::to_string(t) + "." + std::to_string(kKeys - 1), -1), kKeys - 1);
}

namespace {

void makeDatabase(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// A store of ours with enough rows for several pages, then one inner page overwritten.
void makeDamagedStore(const std::string& path) {
    makeDatabase(path,
                 "PRAGMA page_size=1024;"
                 "CREATE TABLE data(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL) WITHOUT ROWID;"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<400)"
                 " INSERT INTO data SELECT 'key' || i, 'string', printf('%0100d', i) FROM n;");
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(1024 * 3);
    const std::string junk(1024, '\x5a');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

}  // namespace

// Whatever is wrong with the file, the game starts on an empty store and the old file is kept.
TEST_F(StoreTest, AnUnusableStoreFileIsReportedSetAsideAndReplaced) {
    struct Case {
        const char* name;
        void (*make)(const std::string& path);
    };
    const Case cases[] = {
        {"not a database",
         [](const std::string& p) { std::ofstream(p, std::ios::binary) << std::string(3000, 'q') << "not sqlite"; }},
        {"other schema", [](const std::string& p) { makeDatabase(p, "CREATE TABLE prefs(k, v); INSERT INTO prefs VALUES(1,2);"); }},
        {"other columns", [](const std::string& p) { makeDatabase(p, "CREATE TABLE data(key, value);"); }},
        {"damaged page", makeDamagedStore},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UserDefault::destroyInstance();
        engine::Log::instance().clear();
        for (const char* suffix : {"", ".corrupt", "-wal", "-shm"}) std::filesystem::remove(storePath() + suffix);
        c.make(storePath());
        const std::string original = readFile(storePath());

        EXPECT_EQ(store().getIntegerForKey("key1", -1), -1);
        EXPECT_TRUE(store().entries().empty());
        EXPECT_TRUE(logMentions(storePath())) << "the log names the file";
        EXPECT_EQ(readFile(storePath() + ".corrupt"), original) << "the old file is kept as it was";

        store().setIntegerForKey("levelCount", 3);
        engine::Log::instance().clear();
        EXPECT_EQ(reopen().getIntegerForKey("levelCount", 0), 3);
        EXPECT_FALSE(logMentions("unusable")) << "the new store opens cleanly";
    }
}

TEST_F(StoreTest, ASecondBadFileDoesNotOverwriteTheFirstOneSetAside) {
    std::ofstream(storePath()) << "first bad file";
    store();
    UserDefault::destroyInstance();
    std::filesystem::remove(storePath());
    std::ofstream(storePath()) << "second bad file";
    store();
    EXPECT_EQ(readFile(storePath() + ".corrupt"), "first bad file");
    EXPECT_EQ(readFile(storePath() + ".corrupt.1"), "second bad file");
}

TEST_F(StoreTest, AnUnwritableFolderStillGivesAWorkingStoreForThisRun) {
    engine::FileUtils::instance()->setWritablePath(dir.path() + "missing/deeper");
    std::filesystem::remove_all(dir.path() + "missing");
    std::ofstream(dir.path() + "missing") << "a file where the folder should be";
    store().setIntegerForKey("k", 4);
    EXPECT_EQ(store().getIntegerForKey("k", 0), 4);
    EXPECT_TRUE(logMentions("UserDefault.sqlite"));
}

// A transaction's writes land together: a process killed inside it leaves none of them, one that
// got past its end leaves all of them.
TEST_F(StoreTest, ATransactionsWritesLandTogetherOrNotAtAll) {
    for (const bool endsFirst : {false, true}) {
        SCOPED_TRACE(endsFirst ? "ended" : "killed inside");
        UserDefault::destroyInstance();
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(storePath() + suffix);
        store().setStringForKey("before", "kept");
        UserDefault::destroyInstance();  // no connection may cross the fork
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto& s = *UserDefault::instance();
            {
                UserDefault::Transaction together(s);
                for (int i = 0; i < 500; ++i) s.setStringForKey("name" + std::to_string(i), std::string(100, 'n'));
                s.setBoolForKey("ready", false);
                if (!endsFirst) _exit(0);  // as a kill: no commit
            }
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        auto& s = store();
        EXPECT_EQ(s.getStringForKey("before"), "kept");
        EXPECT_EQ(s.hasKey("name0"), endsFirst);
        EXPECT_EQ(s.hasKey("name499"), endsFirst);
        EXPECT_EQ(s.hasKey("ready"), endsFirst);
    }
}

// A batch is as its writes one after the other: a key given twice keeps its last value, a key
// of another kind becomes a string, and reads see it at once and after reopening.
TEST_F(StoreTest, ABatchOfStringsIsAsItsWritesInOrder) {
    auto& s = store();
    s.setIntegerForKey("k1", 9);
    s.setStringForKey("k2", "old");
    UserDefault::Strings batch;
    for (int i = 0; i < 150; ++i) batch.add("k" + std::to_string(i % 100), "v" + std::to_string(i));
    s.setStringsForKeys(batch);
    auto expectTheBatch = [](UserDefault& reader) {
        EXPECT_EQ(reader.getStringForKey("k1"), "v101");
        EXPECT_EQ(reader.valueAsText("k2"), "v102");
        EXPECT_EQ(reader.getStringForKey("k99"), "v99");
        EXPECT_EQ(reader.entries().size(), 100u);
    };
    expectTheBatch(s);
    expectTheBatch(reopen());
}

// A batch lands whole or not at all: a process killed while it writes one batch after another
// leaves every key of the batch from the same round, or none.
TEST_F(StoreTest, ABatchOfStringsLandsWholeOrNotAtAll) {
    store().setStringForKey("before", "kept");
    UserDefault::destroyInstance();  // no connection may cross the fork
    constexpr int kKeys = 200000;
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto& s = *UserDefault::instance();
        if (write(started[1], "g", 1) != 1) _exit(1);
        for (int round = 0;; ++round) {  // until killed
            UserDefault::Strings batch;
            for (int i = 0; i < kKeys; ++i) batch.add("name" + std::to_string(i), std::to_string(round));
            s.setStringsForKeys(batch);
        }
    }
    char go = 0;
    ASSERT_EQ(read(started[0], &go, 1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(started[0]);
    close(started[1]);
    auto& s = store();
    EXPECT_EQ(s.getStringForKey("before"), "kept");
    const auto entries = s.entries();
    const std::string round = s.valueAsText("name0");
    SCOPED_TRACE("last round landed: " + round);
    EXPECT_EQ(entries.size(), round == "-" ? 1u : kKeys + 1u);
    for (const auto& e : entries) {
        if (e.key == "before") continue;
        ASSERT_EQ(e.text, round) << e.key;
    }
}

TEST_F(StoreTest, ATransactionsThreadReadsItsOwnWritesWhileOtherThreadsWait) {
    auto& s = store();
    std::atomic<bool> otherWrote{false};
    std::thread other;
    {
        UserDefault::Transaction together(s);
        s.setIntegerForKey("k", 1);
        other = std::thread([&] {
            UserDefault::instance()->setIntegerForKey("k", 2);
            otherWrote = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(otherWrote);
        EXPECT_EQ(s.getIntegerForKey("k", 0), 1);
    }
    other.join();
    EXPECT_EQ(reopen().getIntegerForKey("k", 0), 2);
}

// Checkpoints run beside the writes: between bursts of writes, as a game makes them, the WAL is
// reused instead of growing with every write.
TEST_F(StoreTest, TheWalIsReusedBetweenBurstsOfWrites) {
    auto& s = store();
    constexpr int kBursts = 10, kBurst = 2000;  // one WAL frame (4 KiB) a write: 80 MB if never reused
    for (int i = 0; i < kBursts * kBurst; ++i) {
        s.setIntegerForKey("key" + std::to_string(i % 64), i);
        if (i % kBurst == kBurst - 1) waitFor([&] { return checkpointsCaughtUp(storePath()); }, std::chrono::seconds(10));
    }
    EXPECT_LT(std::filesystem::file_size(storePath() + "-wal"), 30u << 20);
    EXPECT_EQ(reopen().getIntegerForKey("key" + std::to_string((kBursts * kBurst - 1) % 64), 0), kBursts * kBurst - 1);
}

// A plain SQLite connection of another program holds a write on the file, still in rollback mode,
// as the store opens: SQLite refuses the switch to WAL at once there rather than wait. The store
// waits the lock out and owns the file; nothing falls back to memory.
TEST_F(StoreTest, AnotherConnectionsBriefWriteIsWaitedOutWhileTheStoreOpens) {
    makeDatabase(storePath(),
                 "CREATE TABLE data(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL CHECK(type = 'bool' OR"
                 " type = 'int' OR type = 'string'), value NOT NULL) WITHOUT ROWID;");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(storePath().c_str(), &other), SQLITE_OK);
    // As any writer would: its commit may meet the store's open reading the file at that moment.
    sqlite3_busy_timeout(other, 5000);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO data VALUES('theirs', 'string', 'x')", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    std::thread commitsSoon([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    store().setStringForKey("mine", "y");
    commitsSoon.join();
    sqlite3_close(other);
    EXPECT_EQ(store().getStringForKey("theirs"), "x");
    EXPECT_FALSE(logMentions(storePath())) << "no error on the way";
    EXPECT_EQ(reopen().getStringForKey("mine"), "y");
}

// The kind's check of earlier files was an IN list, which costs every write a temporary index: such
// a table is rebuilt once with the values it holds.
TEST_F(StoreTest, AnEarlierFilesTableIsRebuiltWithItsValues) {
    makeDatabase(storePath(),
                 "PRAGMA journal_mode=WAL;"
                 "CREATE TABLE data(key TEXT PRIMARY KEY NOT NULL,"
                 " type TEXT NOT NULL CHECK(type IN ('bool','int','string')), value NOT NULL) WITHOUT ROWID;"
                 "INSERT INTO data VALUES('soundState', 'bool', 0), ('levelCount', 'int', 3), ('name', 'string', 'x');");
    EXPECT_FALSE(store().getBoolForKey("soundState", true));
    EXPECT_EQ(store().getIntegerForKey("levelCount", 0), 3);
    store().setStringForKey("name", "y");
    UserDefault::destroyInstance();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(storePath().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_schema WHERE name = 'data'", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    const std::string definition = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    EXPECT_EQ(definition.find(" IN ("), std::string::npos) << definition;
    EXPECT_EQ(reopen().getStringForKey("name"), "y");
    EXPECT_EQ(store().entries().size(), 3u);
    EXPECT_FALSE(logMentions("store")) << "no error on the way";
}
