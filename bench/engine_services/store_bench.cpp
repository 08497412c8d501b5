// One store write as the game does it (each write its own durable transaction). The goal is a p99
// of 0.1 ms; the per-write latencies are reported as counters (median_us, p99_us, max_us).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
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
        engine::FileUtils::getInstance()->setWritablePath(dir_);
    }
    ~ScratchStore() {
        engine::UserDefault::destroyInstance();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    engine::UserDefault& store() { return *engine::UserDefault::getInstance(); }

private:
    std::string dir_;
};

void reportLatencies(benchmark::State& state, std::vector<double>& micros) {
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    const auto at = [&](double q) { return micros[std::min(micros.size() - 1, static_cast<size_t>(q * micros.size()))]; };
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = micros.back();
}

template <class Write>
void timeWrites(benchmark::State& state, Write write) {
    ScratchStore scratch;
    auto& store = scratch.store();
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

void BM_StoreWriteInt(benchmark::State& state) {
    timeWrites(state, [](engine::UserDefault& s, const std::string& key, int i) { s.setIntegerForKey(key, i); });
}

void BM_StoreWriteBool(benchmark::State& state) {
    timeWrites(state, [](engine::UserDefault& s, const std::string& key, int i) { s.setBoolForKey(key, i & 1); });
}

void BM_StoreWriteString(benchmark::State& state) {
    const std::string path(60, 'p');  // a picture path as the downloads store them
    timeWrites(state, [&](engine::UserDefault& s, const std::string& key, int i) {
        s.setStringForKey(key, path + std::to_string(i));
    });
}

void BM_StoreRead(benchmark::State& state) {
    ScratchStore scratch;
    auto& store = scratch.store();
    store.setIntegerForKey("levelCount", 3);
    for (auto _ : state) benchmark::DoNotOptimize(store.getIntegerForKey("levelCount", 0));
}

}  // namespace

BENCHMARK(BM_StoreWriteInt)->Iterations(20000);
BENCHMARK(BM_StoreWriteBool)->Iterations(20000);
BENCHMARK(BM_StoreWriteString)->Iterations(20000);
BENCHMARK(BM_StoreRead);

BENCHMARK_MAIN();
