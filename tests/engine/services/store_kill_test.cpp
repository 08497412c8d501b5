#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include "store_fixture.h"

using engine::UserDefault;

namespace {

// Every run rewrites the same keys with values of its own, so that the file stays small.
std::string keyOf(int, int i) { return "key" + std::to_string(i); }
int numberOf(int run, int i) { return run * 1'000'000 + i; }
std::string textOf(int run, int i) { return "value " + std::to_string(numberOf(run, i)); }

// The child: writes a stream of keys and reports each write after it has returned.
[[noreturn]] void writeUntilKilled(int run, int reportFd) {
    auto* store = UserDefault::instance();
    for (int i = 0; i < 100'000; ++i) {
        if (i % 3 == 0)
            store->setStringForKey(keyOf(run, i), textOf(run, i));
        else
            store->setIntegerForKey(keyOf(run, i), numberOf(run, i));
        if (write(reportFd, &i, sizeof i) != sizeof i) _exit(3);
    }
    _exit(0);
}

// Every report that reached the pipe: the highest index, or -1 for none.
int lastReported(int readFd) {
    int last = -1, i = 0;
    while (read(readFd, &i, sizeof i) == sizeof i) last = i;
    return last;
}

}  // namespace

TEST_F(StoreTest, NoReturnedWriteIsLostWhenTheProcessIsKilled) {
    constexpr int kRuns = 300;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Kill moments from before the file exists to well into the stream of writes.
    std::uniform_int_distribution<int> killAfterMicros(0, 3000);
    int totalChecked = 0;
    for (int run = 0; run < kRuns; ++run) {
        UserDefault::destroyInstance();  // no connection may cross the fork
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            writeUntilKilled(run, fds[1]);
        }
        close(fds[1]);
        // Most runs kill inside the stream of writes, whatever the build's speed; the rest kill
        // from the start, while the file may still be being created.
        int first = -1;
        if (run % 4 != 0 && read(fds[0], &first, sizeof first) != sizeof first) first = -1;
        usleep(static_cast<useconds_t>(killAfterMicros(rng)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const int last = std::max(first, lastReported(fds[0]));
        close(fds[0]);

        auto& s = store();
        for (int i = 0; i <= last; ++i) {
            if (i % 3 == 0)
                ASSERT_EQ(s.getStringForKey(keyOf(run, i), "lost"), textOf(run, i)) << "run " << run << " write " << i;
            else
                ASSERT_EQ(s.getIntegerForKey(keyOf(run, i), -1), numberOf(run, i)) << "run " << run << " write " << i;
        }
        totalChecked += last + 1;
    }
    for (const auto& line : engine::Log::instance().lines())
        EXPECT_EQ(line.find("E/"), std::string::npos) << "a killed writer never damages the store: " << line;
    EXPECT_GT(totalChecked, kRuns) << "the children got to write before being killed";
    RecordProperty("writes_checked", totalChecked);
}
