#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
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

// Forks a child that runs `writer` with the pipe's writing end, kills it `micros` after its first
// report (or after its start, when not `afterFirstReport`), and returns the last index it reported.
int lastReportBeforeTheKill(const std::function<void(int reportFd)>& writer, bool afterFirstReport, int micros) {
    UserDefault::destroyInstance();  // no connection may cross the fork
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "no pipe";
        return -1;
    }
    const pid_t child = fork();
    if (child < 0) {
        ADD_FAILURE() << "no fork";
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (child == 0) {
        close(fds[0]);
        writer(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    int first = -1;
    if (afterFirstReport && read(fds[0], &first, sizeof first) != sizeof first) first = -1;
    usleep(static_cast<useconds_t>(micros));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const int last = std::max(first, lastReported(fds[0]));
    close(fds[0]);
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
        // Most runs kill inside the stream of writes, whatever the build's speed; the rest kill
        // from the start, while the file may still be being created.
        const int last = lastReportBeforeTheKill([run](int fd) { writeUntilKilled(run, fd); }, run % 4 != 0,
                                                 killAfterMicros(rng));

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

// Writes made after a large batch wait behind it in the store's queue, and a kill may come at any
// point of its application: after the next start the batch and the later writes stand in the
// order they were made. Each round writes every name, then "round"; a kill can fall between the
// two, so the names are from the last round that reported or the one after it.
TEST_F(StoreTest, WritesAfterALargeBatchKeepTheirOrderWhenTheProcessIsKilled) {
    constexpr int kRuns = 4, kNames = 20'000;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> killAfterMicros(0, 200'000);
    const auto writeRounds = [](int fd) {
        auto* s = UserDefault::instance();
        for (int round = 0;; ++round) {
            UserDefault::Strings names;
            for (int i = 0; i < kNames; ++i) names.add("name" + std::to_string(i), std::to_string(round));
            s->setStringsForKeys(names);
            s->setIntegerForKey("round", round);
            if (write(fd, &round, sizeof round) != sizeof round) _exit(3);
        }
    };
    for (int run = 0; run < kRuns; ++run) {
        const int last = lastReportBeforeTheKill(writeRounds, true, killAfterMicros(rng));

        auto& s = store();
        const int round = s.getIntegerForKey("round", -1);
        ASSERT_GE(round, last) << "run " << run;
        const std::string names = s.getStringForKey("name0");
        ASSERT_TRUE(names == std::to_string(round) || names == std::to_string(round + 1))
            << "run " << run << ": names of round " << names << " beside round " << round;
        for (int i = 1; i < kNames; ++i)
            ASSERT_EQ(s.getStringForKey("name" + std::to_string(i)), names) << "run " << run << " name " << i;
    }
    for (const auto& line : engine::Log::instance().lines())
        EXPECT_EQ(line.find("E/"), std::string::npos) << "a killed writer never damages the store: " << line;
}
