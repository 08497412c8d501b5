// Script parsing: what a line means, and which lines are refused with their number and reason.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

#include "script.h"

namespace {

using harness::Script;
using harness::ScriptError;

struct BadLine {
    const char* text;
    int line;
    const char* reason;  // part of the message
};

class ScriptRefuses : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptRefuses, NamesTheLineAndTheReason) {
    const BadLine& bad = GetParam();
    try {
        Script::parse(bad.text);
        FAIL() << "accepted: " << bad.text;
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.line, bad.line);
        EXPECT_NE(e.reason.find(bad.reason), std::string::npos) << e.reason;
        // what() must carry the line as well, for a caller that prints the exception and does not
        // look at its fields.
        EXPECT_NE(std::string(e.what()).find("line " + std::to_string(bad.line)), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptRefuses,
    ::testing::Values(BadLine{"wait 1\nfly away\n", 2, "unknown command 'fly'"},
                      BadLine{"# a comment\n\ntap 10,abc\n", 3, "bad target '10,abc'"},
                      BadLine{"tap a//b\n", 1, "bad target 'a//b'"},
                      BadLine{"tap /a\n", 1, "bad target"},
                      BadLine{"tap\n", 1, "usage: tap TARGET"},
                      BadLine{"move a steps\n", 1, "usage: move TARGET [steps N]"},
                      BadLine{"drag a b\n", 1, "usage: drag TARGET to TARGET"},
                      BadLine{"rub a over 1,2 moves 3\n", 1, "two node paths"},
                      BadLine{"frames -1\n", 1, "frames must be a whole number"},
                      BadLine{"wait 1\nframes 2592001\n", 2, "frames must be a whole number of 0 to 2592000"},
                      BadLine{"move a steps 2592001\n", 1, "steps must be a whole number of 0 to 2592000"},
                      BadLine{"drag a to b steps 1000000000\n", 1, "steps must be a whole number of 0 to 2592000"},
                      BadLine{"rub a over b moves 2592001\n", 1, "moves must be a whole number of 0 to 2592000"},
                      BadLine{"wait soon\n", 1, "not a time"},
                      BadLine{"wait 1e308\n", 1, "at most 86400 s"},
                      BadLine{"sync disk\n", 1, "usage: sync network"},
                      BadLine{"sync network 90\n", 1, "0 to 60 s"},
                      BadLine{"store k bool maybe\n", 1, "a bool is true or false"},
                      BadLine{"store k int 1.5\n", 1, "not a whole number"},
                      BadLine{"store k float 1\n", 1, "usage: store KEY"},
                      BadLine{"screenshot shot.jpg\n", 1, "must end in .png"},
                      BadLine{"dump scene\n", 1, "usage: dump tree | dump store"},
                      BadLine{"expect colour x\n", 1, "unknown check 'expect colour'"},
                      BadLine{"expect opacity a 300\n", 1, "0 to 255"},
                      BadLine{"expect visible 3,4\n", 1, "needs a node path"},
                      BadLine{"expect ad showAd one\n", 1, "not a whole number"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Store lines are presets up to the first other command. Here two go to presetStore(), and the one
// after the wait stays in commands() at index 1 with its own line, 4.
TEST(ScriptParse, LeadingStoreLinesPresetTheStoreAndLaterOnesAreCommands) {
    const Script s = Script::parse(
        "store soundState bool true\n"
        "store name string two words\n"
        "wait 0.5\n"
        "store levelCount int 3\n");
    ASSERT_EQ(s.presetStore().size(), 2u);
    EXPECT_EQ(s.presetStore()[0].key, "soundState");
    EXPECT_EQ(s.presetStore()[1].value, "two words");
    ASSERT_EQ(s.commands().size(), 2u);
    EXPECT_EQ(s.commands()[1].verb, "store");
    EXPECT_EQ(s.commands()[1].line, 4);
}

TEST(ScriptParse, LinesOfOtherWhiteSpaceAreBlank) {
    const Script script = Script::parse("wait 1\n\v\n \f \nwait 2\n");
    ASSERT_EQ(script.commands().size(), 2u);
    EXPECT_EQ(script.commands()[1].line, 4);
}

TEST(ScriptParse, FreeTextKeepsSpacesAndHashesInsideWords) {
    // A # opens a comment where it begins a word: the one in count#1 stays, while the tail is cut
    // off along with the spaces before it. The store check splits off its key first and keeps the
    // rest, a b, as one value.
    const Script s = Script::parse("expect log count#1 is touch  # why we check\nexpect store key a b\n");
    ASSERT_EQ(s.commands().size(), 2u);
    EXPECT_EQ(s.commands()[0].args.at(0), "count#1 is touch");
    EXPECT_EQ(s.commands()[1].args.at(0), "key");
    EXPECT_EQ(s.commands()[1].args.at(1), "a b");
}

// A count may run as long as the longest wait: a day of frames.
TEST(ScriptParse, CountsGoUpToADayOfFrames) {
    const Script s = Script::parse("frames 2592000\nmove a steps 2592000\nrub a over b moves 2592000\nwait 86400\n");
    ASSERT_EQ(s.commands().size(), 4u);
    // The wait is left out of the loop, as its length is in seconds and not a count: 2592000
    // frames over 86400 s makes 30 frames a second.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.commands()[i].count, harness::kMostFrames);
}

TEST(ScriptParse, TargetsAndCounts) {
    const Script s = Script::parse(
        "tap 480,320\n"
        "drag MainMenu/playBtn to -1.5,2 steps 4\n"
        "rub tools/brush over floor/dust moves 250\n"
        "move a\n");
    const auto& c = s.commands();
    ASSERT_EQ(c.size(), 4u);
    ASSERT_TRUE(c[0].target.point);
    EXPECT_EQ(*c[0].target.point, engine::Vec2(480, 320));
    EXPECT_EQ(c[1].target.path, "MainMenu/playBtn");
    EXPECT_EQ(*c[1].second.point, engine::Vec2(-1.5f, 2));
    EXPECT_EQ(c[1].count, 4);
    EXPECT_EQ(c[2].second.path, "floor/dust");
    EXPECT_EQ(c[2].count, 250);
    // With no steps given, a move counts as 1.
    EXPECT_EQ(c[3].count, 1);
}

}  // namespace

// Included scripts stand in for their include line; their own places are kept for messages.
TEST(ScriptParse, IncludeSplicesAnotherScriptRelativeToTheIncludingOne) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "script-include-test";
    std::filesystem::create_directories(dir / "parts");
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
    };
    write("main.script", "wait 1\ninclude parts/stage.script\nframes 2\n");
    write("parts/stage.script", "# a stage\ntap 1,2\ninclude inner.script\n");
    write("parts/inner.script", "wait 0.5\n");
    write("bad.script", "wait 1\ninclude parts/broken.script\n");
    write("parts/broken.script", "wait 1\nfly away\n");
    write("loop.script", "include loop.script\n");

    const Script s = Script::load((dir / "main.script").string());
    // The four are wait 1, tap, wait 0.5 and frames 2: an include line leaves no command of its
    // own.
    ASSERT_EQ(s.commands().size(), 4u);
    EXPECT_EQ(s.commands()[1].verb, "tap");
    EXPECT_EQ(s.commands()[1].line, 2);
    EXPECT_EQ(s.commands()[1].origin, "parts/stage.script line 2");
    // Each level of include adds its place, outermost first. inner.script is named as its include
    // line writes it, relative to the folder of stage.script.
    EXPECT_EQ(s.commands()[2].origin, "parts/stage.script line 3 > inner.script line 1");
    EXPECT_EQ(s.commands()[3].line, 3);

    try {
        Script::load((dir / "bad.script").string());
        FAIL() << "a bad line in an included script must stop the parse";
    } catch (const ScriptError& e) {
        // The error's line is that of the include in the loaded script; the place inside the
        // broken one travels in the reason.
        EXPECT_EQ(e.line, 2);
        EXPECT_NE(e.reason.find("parts/broken.script line 2: unknown command 'fly'"), std::string::npos) << e.reason;
    }
    // A script that includes itself must end in an error instead of being read without end.
    EXPECT_THROW(Script::load((dir / "loop.script").string()), ScriptError);
    // Parsed text has no file of its own, so the second argument gives the folder its includes
    // start from.
    EXPECT_THROW(Script::parse("include no/such.script\n", dir.string()), ScriptError);
    std::filesystem::remove_all(dir);
}

namespace {

namespace fs = std::filesystem;

// A script from anyone: what a hostile one asks for is refused at its line with the file named,
// before it takes the machine's memory or waits for ever.
struct Hostile {
    const char* name;
    std::function<fs::path(const fs::path& dir)> make;  // writes its files, returns the script to load
    int line;
    const char* reason;  // part of the message
};

// Parent folders are made on the way, so a case can name parts/big.script directly. Binary mode
// keeps the byte count exact, which the size cases rely on.
void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string repeated(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += line;
    return text;
}

// Eight files of twelve lines, each including the next twelve times: 12^7 commands in 1.4 KB.
fs::path includeBomb(const fs::path& dir) {
    for (int i = 0; i < 7; ++i)
        write(dir / ("f" + std::to_string(i) + ".script"), repeated("include f" + std::to_string(i + 1) + ".script\n", 12));
    write(dir / "f7.script", repeated("wait 0.1\n", 12));
    return dir / "f0.script";
}

fs::path scriptOf(const fs::path& dir, const std::string& text) {
    write(dir / "main.script", text);
    return dir / "main.script";
}

class ScriptReadingRefuses : public ::testing::TestWithParam<Hostile> {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("script-hostile-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_P(ScriptReadingRefuses, AtTheLineNamingTheFile) {
    const Hostile& hostile = GetParam();
    const fs::path script = hostile.make(dir);
    try {
        Script::load(script.string());
        FAIL() << "accepted";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.line, hostile.line) << e.reason;
        EXPECT_NE(e.reason.find(hostile.reason), std::string::npos) << e.reason;
    }
}

// Exactly at the file limit, so it is accepted; the cases that add a newline are one byte over. As
// a comment it yields no command, which keeps the command cap out of the size cases.
const std::string kLargestText(harness::kLargestScriptFile, '#');  // one comment line

INSTANTIATE_TEST_SUITE_P(
    Inputs, ScriptReadingRefuses,
    ::testing::Values(
        Hostile{"IncludeBomb", includeBomb, 1, "grows past 100000 commands"},
        Hostile{"DeviceAsScript", [](const fs::path&) { return fs::path("/dev/zero"); }, 0,
                "cannot read script /dev/zero: a device, not a file"},
        Hostile{"DeviceIncluded", [](const fs::path& d) { return scriptOf(d, "wait 1\ninclude /dev/zero\n"); }, 2,
                "include: cannot read /dev/zero: a device, not a file"},
        Hostile{"FolderAsScript", [](const fs::path& d) { return d; }, 0, "a folder, not a file"},
        Hostile{"FolderIncluded",
                [](const fs::path& d) {
                    fs::create_directories(d / "parts");
                    return scriptOf(d, "include parts\n");
                },
                1, "parts: a folder, not a file"},
        Hostile{"PipeIncluded",
                [](const fs::path& d) {
                    // A plain open of a pipe for reading blocks until a writer comes, and none
                    // does here, so a reader that did not look at the kind of file first would
                    // hang the test instead of failing it.
                    mkfifo((d / "pipe").c_str(), 0600);
                    return scriptOf(d, "include pipe\n");
                },
                1, "pipe: a pipe, not a file"},
        Hostile{"LargeScript",
                [](const fs::path& d) { return scriptOf(d, kLargestText + "\n"); }, 0, "larger than 8 MiB"},
        Hostile{"LargeScriptIncludedBelow",
                [](const fs::path& d) {
                    write(d / "parts/big.script", kLargestText + "\n");
                    write(d / "parts/stage.script", "wait 1\ninclude big.script\n");
                    return scriptOf(d, "include parts/stage.script\n");
                },
                1, "parts/stage.script line 2: include: cannot read"},
        Hostile{"LargestScriptIncludedOverAndOver",
                [](const fs::path& d) {
                    write(d / "big.script", kLargestText);
                    return scriptOf(d, repeated("include big.script\n", 5));
                },
                4, "grows past 32 MiB of text"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
