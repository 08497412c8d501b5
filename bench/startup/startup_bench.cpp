// Start-up of the desktop game headless, from process start to its first splash frame: the clock
// stops at the first byte of `game --headless --dump-tree`, which prints the tree once the launch
// and that frame are done. The floor program writes its byte after its one frame. The two run in
// turns within each iteration, so that both meet the same machine load; the counters give each
// one's mean and their ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Wall time from the program's start to its first byte on stdout; the rest of its output is
// drained and its exit waited for outside the clock. Throws when it fails.
double secondsToFirstOutput(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) throw std::runtime_error("cannot start " + argv[0]);
    char buffer[4096];
    ssize_t got = read(out[0], buffer, sizeof buffer);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    while (got > 0) got = read(out[0], buffer, sizeof buffer);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(argv[0] + " failed");
    return seconds;
}

void BM_StartupToFirstSplashFrame(benchmark::State& state) {
    // Headless everywhere, as on a build machine; the store goes to a fresh folder of its own.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    double game = 0, floor = 0;
    for (auto _ : state) {
        const double g = secondsToFirstOutput({STARTUP_GAME, "--headless", "--dump-tree"});
        const double f = secondsToFirstOutput({STARTUP_FLOOR});
        game += g;
        floor += f;
        state.SetIterationTime(g);
    }
    const double runs = double(state.iterations());
    state.counters["game_ms"] = 1e3 * game / runs;
    state.counters["floor_ms"] = 1e3 * floor / runs;
    state.counters["ratio"] = game / floor;
}
BENCHMARK(BM_StartupToFirstSplashFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
