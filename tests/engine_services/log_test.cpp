/*
 * Checks the lines that the log keeps: a level letter, a tag and the formatted text, as in
 * "D/game: p 22 -3". The log is one instance shared by the process, so the fixture empties it
 * around each test and turns echo off.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/log.h"

using engine::Log;

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::instance().setEcho(false);
        Log::instance().clear();
    }
    void TearDown() override { Log::instance().clear(); }
    static std::vector<std::string> lines() { return Log::instance().lines(); }
};

TEST_F(LogTest, LinesAreAndroidLogLines) {
    engine::logTag("main", "JNI_OnLoad");
    engine::log("is touch :: %d", 1);
    engine::log("p 22 %d", -3);
    engine::logError("cannot read %s", "scenes/x.csb");
    // An empty message still makes a line, with its prefix and trailing space.
    engine::log("%s", "");
    EXPECT_EQ(lines(), (std::vector<std::string>{"D/main: JNI_OnLoad", "D/game: is touch :: 1", "D/game: p 22 -3",
                                                 "E/engine: cannot read scenes/x.csb", "D/game: "}));
}

TEST_F(LogTest, LongLinesAreKeptWhole) {
    const std::string big(20000, 'x');
    engine::log("<%s>", big.c_str());
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0], "D/game: <" + big + ">");
}

TEST_F(LogTest, LinesFromSeveralThreadsAreAllKeptIntact) {
    constexpr int kThreads = 8, kLines = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) engine::logTag("net", "thread %d line %d", t, i);
        });
    for (auto& th : threads) th.join();
    const auto all = lines();
    // 8 threads times 500 lines is 4000. Order is not checked, since threads interleave freely; a
    // line torn by another would lose its prefix.
    ASSERT_EQ(all.size(), static_cast<size_t>(kThreads * kLines));
    for (const auto& line : all) EXPECT_EQ(line.rfind("D/net: thread ", 0), 0u) << line;
}
