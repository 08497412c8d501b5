// Element extraction over a 1 MiB list reply, per tag (goal: 5 ms or less each), and a hostile
// 16 MiB more-games reply of short names handled whole on the main thread (goal: 0.5 s or less of
// the main thread's time; the store applies its writes to the file afterwards, on its own thread).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/engine.h"
#include "promotion/Promotion.h"

namespace {

const std::string& megabyteReply() {
    static const std::string reply = [] {
        std::string text = "<promotion>\n";
        for (int i = 0; text.size() < (1u << 20); ++i) {
            const std::string n = std::to_string(i);
            text += "<game>\n<name>Promoted game " + n + "</name>\n<portrait>http://127.0.0.1:8765/images/p" + n +
                    ".jpg</portrait>\n<landscape>http://127.0.0.1:8765/images/l" + n +
                    ".jpg</landscape>\n<image>http://127.0.0.1:8765/images/m" + n +
                    ".jpg</image>\n<link>market://details?id=com.tumblefern.game" + n + "</link>\n</game>\n";
        }
        return text + "</promotion>\n";
    }();
    return reply;
}

void BM_GetData(benchmark::State& state, const char* tag) {
    Promotion promotion;
    const std::string& text = megabyteReply();
    size_t elements = 0;
    for (auto _ : state) {
        auto result = promotion.getData(text, tag);
        elements = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["elements"] = static_cast<double>(elements);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The most names a reply within the 16 MiB cap can carry, with the one image and link it needs.
const std::string& sixteenMegabytesOfNames() {
    static const std::string reply = [] {
        std::string text = "<image>http://127.0.0.1:9/m.jpg</image><link>market://details?id=x</link>";
        for (int i = 0; text.size() < (16u << 20) - 32; ++i) text += "<name>g" + std::to_string(i) + "</name>";
        return text;
    }();
    return reply;
}

// A writable folder of its own, removed at the end.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "promotion-bench-XXXXXX").string();
        dir_ = mkdtemp(pattern.data()) ? pattern + "/" : std::string();
        engine::Log::instance().setEcho(false);
        engine::UserDefault::destroyInstance();
        engine::FileUtils::instance()->setWritablePath(dir_);
    }
    ~ScratchFolder() {
        engine::UserDefault::destroyInstance();
        engine::Log::instance().clear();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

private:
    std::string dir_;
};

// One reply handled on the main thread; each starts on a store that has applied the one before.
// With `untilApplied`, the time runs on until the store's own thread has applied the reply's writes
// to the file's table: the whole cost, of which the main thread pays the first case's.
void BM_MoreGamesReply(benchmark::State& state, bool untilApplied) {
    ScratchFolder folder;
    Promotion promotion;
    const std::string& text = sixteenMegabytesOfNames();
    for (auto _ : state) {
        state.PauseTiming();
        engine::UserDefault::instance()->waitForQueuedWrites();
        engine::Log::instance().clear();
        auto* request = new engine::network::HttpRequest();
        engine::network::HttpResponse response(request);
        request->release();  // the response holds it
        response.setSucceed(true);
        response.getResponseData()->assign(text.begin(), text.end());
        state.ResumeTiming();
        promotion.onHttpRequestCompletedMoreApps(nullptr, &response);
        if (untilApplied) engine::UserDefault::instance()->waitForQueuedWrites();
    }
    state.counters["names"] = static_cast<double>(promotion.moreGameNames.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The debug lines that reply writes, two per name, all kept for scripts.
void BM_MoreGamesReplyDebugLines(benchmark::State& state) {
    engine::Log::instance().setEcho(false);
    constexpr int kNames = 844412;
    for (auto _ : state) {
        state.PauseTiming();
        engine::Log::instance().clear();
        state.ResumeTiming();
        for (int i = 0; i < kNames; ++i) {
            engine::log("p 22 %d", i);
            engine::log("p 222 %d", i);
        }
    }
    engine::Log::instance().clear();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2 * kNames);
}

}  // namespace

BENCHMARK_CAPTURE(BM_MoreGamesReply, OfShortNames, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_MoreGamesReply, OfShortNamesUntilApplied, true)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MoreGamesReplyDebugLines)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_GetData, name, "name")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GetData, portrait, "portrait")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GetData, landscape, "landscape")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GetData, image, "image")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GetData, link, "link")->Unit(benchmark::kMillisecond);
