/*
 * Checks the form of log lines, the escaping of control characters, logging from several threads
 * and the console filter, all on the Log singleton. The fixture empties the kept lines and turns
 * echo off before each test, so counts and indexes refer to that test's own lines. The console
 * level and the remembered conditions are not reset by the fixture, so the test that changes them
 * restores them itself.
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
    void TearDown() override {
        Log::instance().clear();
        Log::instance().setEcho(false);
    }
    static std::vector<std::string> lines() { return Log::instance().lines(); }
};

TEST_F(LogTest, LinesAreAndroidLogLines) {
    // logTag takes its tag from the caller, while log writes under "game" and logError under
    // "engine".
    engine::logTag("main", "JNI_OnLoad");
    engine::log("is touch :: %d", 1);
    engine::log("p 22 %d", -3);
    engine::logError("cannot read %s", "scenes/x.csb");
    engine::log("%s", "");
    EXPECT_EQ(lines(), (std::vector<std::string>{"D/main: JNI_OnLoad", "D/game: is touch :: 1", "D/game: p 22 -3",
                                                 "E/engine: cannot read scenes/x.csb", "D/game: "}));
}

TEST_F(LogTest, LongLinesAreKeptWhole) {
    // Long enough that formatting into a smaller fixed buffer would show up as a cut line.
    const std::string big(20000, 'x');
    engine::log("<%s>", big.c_str());
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0], "D/game: <" + big + ">");
}

TEST_F(LogTest, LinesFromSeveralThreadsAreAllKeptIntact) {
    constexpr int kThreads = 8, kLines = 500;
    std::vector<std::thread> threads;
    // `t` is captured by value, since the loop changes it while earlier threads are still running.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) engine::logTag("net", "thread %d line %d", t, i);
        });
    // All threads must have ended before the lines are read, or the count of 8 * 500 = 4000 could
    // fall short.
    for (auto& th : threads) th.join();
    const auto all = lines();
    ASSERT_EQ(all.size(), static_cast<size_t>(kThreads * kLines));
    // rfind with position 0 is a test for the start of the line; the order of lines between
    // threads is left open.
    for (const auto& line : all) EXPECT_EQ(line.rfind("D/net: thread ", 0), 0u) << line;
}

TEST_F(LogTest, OutsideTextCannotSplitOrForgeALine) {
    // Control characters and DEL turn into \x and two hex digits, so a newline becomes the four
    // characters \x0a, while quotes and UTF-8 bytes pass unchanged.
    const struct {
        const char* text;
        const char* kept;
    } cases[] = {
        {"name\nE/engine: forged", "name\\x0aE/engine: forged"},
        {"reply\r\n", "reply\\x0d\\x0a"},
        {"\x1b[2Jwiped", "\\x1b[2Jwiped"},
        {"tab\there\x7f", "tab\\x09here\\x7f"},
        {"plain text, \"quoted\" and caf\xc3\xa9", "plain text, \"quoted\" and caf\xc3\xa9"},
    };
    for (const auto& c : cases) {
        Log::instance().clear();
        engine::logError("download %s failed", c.text);
        ASSERT_EQ(lines().size(), 1u) << c.text;
        EXPECT_EQ(lines()[0], std::string("E/engine: download ") + c.kept + " failed");
        EXPECT_EQ(engine::printable(c.text), c.kept);
    }
}

// What reaches stderr at each console level; the kept lines never change with it.
TEST_F(LogTest, TheConsoleShowsLinesFromItsLevelUp) {
    Log::instance().setEcho(true);
    const struct {
        engine::LogLevel level;
        const char* shown;
    } cases[] = {
        {engine::LogLevel::Debug, "D/game: d\nI/engine: i\nW/game: w\nE/engine: e\nE/engine: explained\n"},
        {engine::LogLevel::Info, "I/engine: i\nW/game: w\nE/engine: e\n"},
        {engine::LogLevel::Warn, "W/game: w\nE/engine: e\n"},
        {engine::LogLevel::Error, "E/engine: e\n"},
    };
    for (const auto& c : cases) {
        Log::instance().clear();
        // logInfoOnce keeps quiet about a condition it has already reported, so without this the
        // "i" line would be gone from the second round on.
        Log::instance().forgetConditions();
        Log::instance().setConsoleLevel(c.level);
        testing::internal::CaptureStderr();
        engine::log("d");
        engine::logInfoOnce("a condition", "i");
        // Dropped although its text differs: the condition decides, not the message.
        engine::logInfoOnce("a condition", "i again");
        engine::logWarn("game", "w");
        engine::logError("e");
        // Kept like any error, but on the console it appears at Debug only; at Info the output
        // ends with "E/engine: e".
        engine::logExplainedError("explained");
        // This also ends the capture, which must happen before the next round starts another.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.shown);
        EXPECT_EQ(lines(), (std::vector<std::string>{"D/game: d", "I/engine: i", "W/game: w", "E/engine: e",
                                                     "E/engine: explained"}));
    }
    Log::instance().setConsoleLevel(engine::LogLevel::Debug);
    Log::instance().forgetConditions();
}

TEST_F(LogTest, LevelsAreNamedAsOnTheCommandLine) {
    EXPECT_EQ(Log::levelNamed("debug"), engine::LogLevel::Debug);
    EXPECT_EQ(Log::levelNamed("info"), engine::LogLevel::Info);
    EXPECT_EQ(Log::levelNamed("warn"), engine::LogLevel::Warn);
    EXPECT_EQ(Log::levelNamed("error"), engine::LogLevel::Error);
    EXPECT_EQ(Log::levelNamed("WARN"), std::nullopt);
    EXPECT_EQ(Log::levelNamed(""), std::nullopt);
}
