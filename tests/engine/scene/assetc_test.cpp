// The asset compiler run as the build runs it, over small source trees.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct BuildResult {
    int status;
    std::string errors;
};

// Gives each test its own source tree and output folder, and runs the compiler as a separate
// process.
class AssetcTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(SCENE_TEST_WORK) / ("assetc_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Cleared at the start and not at the end, so the files of a failed test stay there to
        // look at.
        fs::remove_all(dir);
        fs::create_directories(dir / "src" / "scenes");
    }
    void put(const std::string& name, const std::string& text) {
        fs::create_directories((dir / "src" / name).parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the next build. An existing file is replaced.
        std::ofstream(dir / "src" / name) << text;
    }
    // Tests may call this repeatedly: the output folder is kept between runs, which lets them
    // check rebuilding, while the error file is overwritten. The status is the raw value from
    // std::system, so compare it just with zero.
    BuildResult build() {
        const std::string err = (dir / "errors.txt").string();
        const std::string command = std::string(ASSETC_PATH) + " build --src " + (dir / "src").string() + " --out " +
                                    (dir / "out").string() + " --font \"" + ASSET_FONT + "\" >/dev/null 2>" + err;
        const int status = std::system(command.c_str());
        std::ifstream in(err);
        std::stringstream text;
        text << in.rdbuf();
        return {status, text.str()};
    }
    fs::path dir;
};

}  // namespace

TEST_F(AssetcTest, RefusesSourcesWithAClearMessage) {
    const struct {
        const char* scene;
        const char* message;
    } cases[] = {
        {R"({"children": [{"name": "a", "poss": [1, 2]}]})", "x.json:1: unknown node key \"poss\""},
        {R"({"children": [{"type": "sprite", "picture": "nowhere.png"}]})", "picture \"nowhere.png\" is made by no source"},
        {R"({"children": [{"type": "particle", "name": "p"}]})", "needs its \"plist\""},
        {R"({"children": [{"name": "a"}], "timeline": {"tracks": {"b": {"pos": [[0, [1, 1]]]}}}})", "track \"b\" names no node"},
        {R"({"timeline": {"target": "y.csb#a", "tracks": {"": {"rot": [[0, 1]]}}}})", "target scene \"y.csb\" has no source"},
        {R"({"children": [{"name": "a"}], "timeline": {"tracks": {"a": {"pos": [[5, [1, 1]], [2, [0, 0]]]}}}})", "rising frame order"},
        {R"({"children": [{"name": "a"}], "timeline": {"tracks": {"a": {"size": [[0, [1, 1]]]}}}})", "unknown track property \"size\""},
        {R"({"timeline": {"animations": {"ani": [10, 5]}}})", "animation \"ani\" needs whole frames"},
        {"{\"children\": [\n{\"name\": \"a\",}]}", "x.json:2: expected a key"},
        {R"({"children": [{"type": "sprite", "picture": "p.png", "fill": "#f00"}]})", "needs a \"size\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        // Each case overwrites the same source, so an earlier mistake cannot cause a later
        // failure.
        put("scenes/x.json", c.scene);
        const BuildResult run = build();
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        // A refused source must leave no output behind, not even a partial one.
        EXPECT_FALSE(fs::exists(dir / "out" / "x.csb"));
    }
}

TEST_F(AssetcTest, RebuildsOnlyWhatChangedAndDropsOutputsOfDeletedSources) {
    put("scenes/a.json", R"({"children": [{"type": "sprite", "picture": "p/a.png", "fill": "#f00", "size": [10, 10]}]})");
    put("scenes/sub/b.json", R"({"children": [{"name": "x"}]})");
    put("files/particles/x.plist", "<plist><dict/></plist>");
    ASSERT_EQ(build().status, 0);
    // Outputs lose their scenes/ or files/ prefix but keep subfolders. The picture has no source
    // file: it is made from the fill and size in a.json.
    for (const char* out : {"a.csb", "sub/b.csb", "p/a.png", "particles/x.plist"}) EXPECT_TRUE(fs::exists(dir / "out" / out)) << out;
    const auto stamp = fs::last_write_time(dir / "out" / "a.csb");

    fs::remove(dir / "src" / "scenes" / "sub" / "b.json");
    // Names the picture without describing it, which works because a.json still declares it.
    put("scenes/c.json", R"({"children": [{"type": "sprite", "picture": "p/a.png"}]})");
    ASSERT_EQ(build().status, 0);
    EXPECT_FALSE(fs::exists(dir / "out" / "sub" / "b.csb"));
    EXPECT_TRUE(fs::exists(dir / "out" / "c.csb"));
    EXPECT_EQ(fs::last_write_time(dir / "out" / "a.csb"), stamp);  // same bytes: not rewritten

    // Returns a copy of the file's bytes, so red still holds the old picture after the next build
    // replaces it.
    auto bytes = [&](const char* name) {
        std::ifstream in(dir / "out" / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string red = bytes("p/a.png");
    // Just the fill differs, from red to blue; path and size stay, so a check on names alone would
    // miss the change.
    put("scenes/a.json", R"({"children": [{"type": "sprite", "picture": "p/a.png", "fill": "#00f", "size": [10, 10]}]})");
    ASSERT_EQ(build().status, 0);
    EXPECT_NE(bytes("p/a.png"), red);  // a changed description makes the picture again
}

TEST_F(AssetcTest, TwoSourcesOfOneFileClash) {
    put("scenes/a.json", R"({"children": [{"type": "sprite", "picture": "p.png", "fill": "#f00", "size": [10, 10]}]})");
    // The same picture name with another fill: neither description may silently win.
    put("scenes/b.json", R"({"children": [{"type": "sprite", "picture": "p.png", "fill": "#0f0", "size": [10, 10]}]})");
    EXPECT_NE(build().errors.find("declares picture \"p.png\" unlike"), std::string::npos);
    // Removes the first clash, so the second build can fail only on the new one: a.json compiles
    // to a.csb, and the plain file would be copied to that same name.
    put("scenes/b.json", R"({"children": [{"name": "n"}]})");
    put("files/a.csb", "x");
    EXPECT_NE(build().errors.find("makes \"a.csb\", which"), std::string::npos);
}
