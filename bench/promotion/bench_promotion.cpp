// Element extraction over a 1 MiB list reply, per tag (goal: 5 ms or less each).
#include <benchmark/benchmark.h>

#include <string>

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

}  // namespace

BENCHMARK_CAPTURE(BM_GetData, name, "name")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GetData, portrait, "portrait")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GetData, landscape, "landscape")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GetData, image, "image")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GetData, link, "link")->Unit(benchmark::kMillisecond);
