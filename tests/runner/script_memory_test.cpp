// A script read or played when memory runs out: a line that names the file and the line, never an
// uncaught std::bad_alloc.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

#include "script.h"
#include "short_of_memory.h"

namespace {

namespace fs = std::filesystem;

// Requests above 262144 bytes are refused while a ShortOfMemory lives; smaller ones can still
// succeed, which leaves room to build the error message. The long check, 524300 bytes with its
// newline, cannot be held in one string under this limit.
constexpr size_t kLimit = 256 * 1024;
// A check whose failure message cannot be made; within the file limit.
const std::string kLongCheck = "expect log " + std::string(2 * kLimit, 'x') + "\n";

struct Case {
    const char* name;
    std::function<void(const fs::path& dir)> attempt;  // throws the ScriptError
    int line;
    const char* reason;  // part of the message
};

class OutOfMemory : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder.
        dir = fs::temp_directory_path() / ("script-memory-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::ofstream(dir / "long.script") << kLongCheck;
        std::ofstream(dir / "main.script") << "wait 1\ninclude long.script\n";
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_P(OutOfMemory, IsAScriptErrorAtTheLine) {
    const Case& c = GetParam();
    try {
        c.attempt(dir);
        FAIL() << "no error";
    } catch (const harness::ScriptError& e) {
        EXPECT_EQ(e.line, c.line) << e.reason;
        EXPECT_NE(e.reason.find(c.reason), std::string::npos) << e.reason;
    }
}

INSTANTIATE_TEST_SUITE_P(
    WhileReadingOrPlaying, OutOfMemory,
    ::testing::Values(
        Case{"ReadingTheScript",
             [](const fs::path& d) {
                 // The limit ends with the lambda, also when the ScriptError unwinds it, so the
                 // checks in the test body run with normal memory.
                 ShortOfMemory shortOfMemory(kLimit);
                 harness::Script::load((d / "long.script").string());
             },
             0, "long.script: out of memory"},
        Case{"ReadingAnInclude",
             [](const fs::path& d) {
                 ShortOfMemory shortOfMemory(kLimit);
                 harness::Script::load((d / "main.script").string());
             },
             2, "include: cannot read"},
        Case{"ParsingAText",
             [](const fs::path&) {
                 // Built before the limit starts: this text is itself larger than kLimit, so
                 // building it later would end the case with std::bad_alloc.
                 const std::string text = "wait 1\n" + kLongCheck;
                 ShortOfMemory shortOfMemory(kLimit);
                 harness::Script::parse(text);
             },
             2, "out of memory reading the script"},
        Case{"PlayingALine",
             [](const fs::path& d) {
                 // Reading happens with full memory, so that only playing can run short.
                 const harness::Script script = harness::Script::load((d / "main.script").string());
                 harness::Game game;  // the log check needs no launched game
                 std::ostringstream out;
                 ShortOfMemory shortOfMemory(kLimit);
                 script.run(game, out);
             },
             2, "long.script line 1: out of memory"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
