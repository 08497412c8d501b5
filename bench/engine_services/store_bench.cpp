// One store write as the game does it (each write its own durable transaction). The goals: a p99
// of 0.1 ms and no write over 1 ms; the per-write latencies are reported as counters (median_us,
// p99_us, p999_us, max_us). BM_SqliteWriteCheckpointInline is the same write with SQLite's automatic
// checkpoints, which run inside the write that fills the WAL: what the store did before its
// checkpoints moved to a thread of their own. BM_StoreLargeListWal reports how far a list of
// 200,000 names grows the WAL and the store file.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/store.h"

namespace {

class ScratchStore {
public:
    ScratchStore() {
        std::string pattern = (std::filesystem::temp_directory_path() / "store-bench-XXXXXX").string();
        dir_ = mkdtemp(pattern.data()) ? pattern : std::string();
        engine::Log::instance().setEcho(false);
        engine::UserDefault::destroyInstance();
        engine::FileUtils::instance()->setWritablePath(dir_);
    }
    ~ScratchStore() {
        engine::UserDefault::destroyInstance();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    engine::UserDefault& store() { return *engine::UserDefault::instance(); }

private:
    std::string dir_;
};

void reportLatencies(benchmark::State& state, std::vector<double>& micros) {
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    const auto at = [&](double q) { return micros[std::min(micros.size() - 1, static_cast<size_t>(q * micros.size()))]; };
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["p999_us"] = at(0.999);
    state.counters["max_us"] = micros.back();
}

template <class Store, class Write>
void timeWrites(benchmark::State& state, Store& store, Write write) {
    std::vector<std::string> keys;
    for (int i = 0; i < 64; ++i) keys.push_back("key" + std::to_string(i));  // a game's handful of keys
    std::vector<double> micros;
    micros.reserve(200000);
    int i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        write(store, keys[static_cast<size_t>(i) % keys.size()], i);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        ++i;
    }
    reportLatencies(state, micros);
}

template <class Write>
void timeWrites(benchmark::State& state, Write write) {
    ScratchStore scratch;
    timeWrites(state, scratch.store(), write);
}

template <class Store>
void timeIntWrites(benchmark::State& state, Store& store) {
    timeWrites(state, store, [](Store& s, const std::string& key, int i) { s.setIntegerForKey(key, i); });
}

void BM_StoreWriteInt(benchmark::State& state) {
    timeWrites(state, [](engine::UserDefault& s, const std::string& key, int i) { s.setIntegerForKey(key, i); });
}

// Each write changes its key's value: the key written at i is written next at i + 64.
void BM_StoreWriteBool(benchmark::State& state) {
    timeWrites(state, [](engine::UserDefault& s, const std::string& key, int i) { s.setBoolForKey(key, (i / 64) & 1); });
}

void BM_StoreWriteString(benchmark::State& state) {
    const std::string path(60, 'p');  // a picture path as the downloads store them
    timeWrites(state, [&](engine::UserDefault& s, const std::string& key, int i) {
        s.setStringForKey(key, path + std::to_string(i));
    });
}

// The store's write path as plain SQLite, with the automatic checkpoints left on.
class InlineCheckpointStore {
public:
    explicit InlineCheckpointStore(const std::string& file) {
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_exec(db_,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                     "CREATE TABLE IF NOT EXISTS data(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL,"
                     " value NOT NULL) WITHOUT ROWID",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v3(db_,
                           "INSERT INTO data(key, type, value) VALUES(?1, 'int', ?2) "
                           "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                           -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
    }
    InlineCheckpointStore(const InlineCheckpointStore&) = delete;
    InlineCheckpointStore& operator=(const InlineCheckpointStore&) = delete;
    ~InlineCheckpointStore() {
        sqlite3_finalize(upsert_);
        sqlite3_close(db_);
    }
    void setIntegerForKey(const std::string& key, int value) {
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(upsert_, 2, value);
        sqlite3_step(upsert_);
        sqlite3_reset(upsert_);
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
};

void BM_SqliteWriteCheckpointInline(benchmark::State& state) {
    ScratchStore scratch;
    InlineCheckpointStore inline_(scratch.store().path() + ".inline");
    timeIntWrites(state, inline_);
}

void BM_StoreRead(benchmark::State& state) {
    ScratchStore scratch;
    auto& store = scratch.store();
    store.setIntegerForKey("levelCount", 3);
    for (auto _ : state) benchmark::DoNotOptimize(store.getIntegerForKey("levelCount", 0));
}

// The writes of a more-games reply of 200,000 names, about 8 MB: the reply text, then every name
// and link in one batch, in one transaction, as the promotion makes them. Reported: the WAL's and
// the store file's largest size while the batch is applied, their sizes once it is applied and the
// checkpoints have settled (MB), and the time until the last name is in the table (ms).
std::string eightMegabyteList() {
    std::string text = "<image>http://127.0.0.1:9/m.jpg</image>";
    for (int i = 0; i < 200'000; ++i) {
        const std::string n = std::to_string(i);
        text += "<name>g" + n + "</name><link>m:" + n + "</link>";
    }
    return text;
}

uintmax_t sizeOf(const std::string& file) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(file, ec);
    return ec ? 0 : size;
}

void BM_StoreLargeListWal(benchmark::State& state) {
    const std::string text = eightMegabyteList();
    for (auto _ : state) {
        ScratchStore scratch;
        auto& store = scratch.store();
        const std::string file = store.path(), wal = file + "-wal";
        const auto start = std::chrono::steady_clock::now();
        {
            engine::UserDefault::Transaction together(store);
            store.setStringForKey("rulesloadMoreAppResponce", text);
            engine::UserDefault::Strings namesAndLinks;
            for (int i = 0; i < 200'000; ++i) {
                const std::string n = std::to_string(i);
                namesAndLinks.add("moregameName" + n, "g" + n);
                namesAndLinks.add("moregamelinkget" + n, "m:" + n);
            }
            store.setStringsForKeys(namesAndLinks);
            store.setBoolForKey("downloadmoreapps", false);
        }
        std::atomic<bool> applied{false};
        double appliedMs = 0;
        std::thread waiter([&] {
            store.waitForQueuedWrites();
            appliedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            applied = true;
        });
        uintmax_t walPeak = 0, filePeak = 0;
        const auto sample = [&] {
            walPeak = std::max(walPeak, sizeOf(wal));
            filePeak = std::max(filePeak, sizeOf(file));
        };
        while (!applied) {
            sample();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        waiter.join();
        // Settled: the WAL has kept its size for a quarter of a second (or two seconds passed).
        uintmax_t walAfter = sizeOf(wal);
        for (int still = 0, tries = 0; still < 250 && tries < 2000; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            sample();
            const uintmax_t now = sizeOf(wal);
            still = now == walAfter ? still + 1 : 0;
            walAfter = now;
        }
        constexpr double kMB = 1 << 20;
        state.counters["wal_peak_MB"] = static_cast<double>(walPeak) / kMB;
        state.counters["wal_after_MB"] = static_cast<double>(walAfter) / kMB;
        state.counters["file_peak_MB"] = static_cast<double>(filePeak) / kMB;
        state.counters["file_after_MB"] = static_cast<double>(sizeOf(file)) / kMB;
        state.counters["applied_ms"] = appliedMs;
    }
}

}  // namespace

BENCHMARK(BM_StoreWriteInt)->Iterations(20000);
BENCHMARK(BM_StoreWriteBool)->Iterations(20000);
BENCHMARK(BM_StoreWriteString)->Iterations(20000);
BENCHMARK(BM_SqliteWriteCheckpointInline)->Iterations(20000);
BENCHMARK(BM_StoreRead);
BENCHMARK(BM_StoreLargeListWal)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

BENCHMARK_MAIN();
