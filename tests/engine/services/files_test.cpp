/*
 * Checks file lookup, reading and the choice of writable folder through the FileUtils singleton,
 * against real files in temporary folders. The fixture fills one folder and makes it the resource
 * root; tests then add search folders, or change the environment or the working folder. The
 * singleton is shared by the whole process, so TearDown destroys it to keep roots and search paths
 * out of the next test. Environment variables and the working folder outlive it too, so tests that
 * change them save the old value first and put it back at their end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/files.h"
#include "engine/log.h"
#include "temp_dir.h"

using engine::FileUtils;

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each file holds its own relative name as its content, so a read shows which of two files
        // with the same name was found.
        for (const char* name : {"top.png", "both.png", "sounds/both.png", "sounds/welcome.mp3", "misc/welcome.mp3",
                                 "misc/only-misc.plist", "scenes/deep/x.csb"})
            root.write(name, name);
        files().setResourceRoot(root.path());
    }
    void TearDown() override { FileUtils::destroyInstance(); }
    static FileUtils& files() { return *FileUtils::instance(); }

    // Names are appended to path() with no separator, as in root.path() + "misc/welcome.mp3", so
    // the expected strings depend on it ending with a slash.
    testing_support::TempDir root;
    testing_support::TempDir elsewhere;
};

TEST_F(FilesTest, LooksInTheRootFirstThenEachFolderInOrder) {
    files().addSearchPath("sounds");
    // One folder is given with a slash and one without; both must join to a name with exactly one.
    files().addSearchPath("misc/");
    files().addSearchPath(elsewhere.path());
    elsewhere.write("far.txt", "far");
    const std::string r = root.path();
    const struct {
        const char* name;
        std::string expected;
    } cases[] = {
        {"top.png", r + "top.png"},
        {"both.png", r + "both.png"},                        // the root wins over a folder
        {"welcome.mp3", r + "sounds/welcome.mp3"},           // the first folder wins
        {"sounds/welcome.mp3", r + "sounds/welcome.mp3"},    // folder-qualified, from the root
        {"misc/welcome.mp3", r + "misc/welcome.mp3"},
        {"only-misc.plist", r + "misc/only-misc.plist"},
        {"deep/x.csb", ""},                                   // "scenes" is not searched
        {"scenes/deep/x.csb", r + "scenes/deep/x.csb"},
        {"far.txt", elsewhere.path() + "far.txt"},            // an absolute search folder
        {"sounds", ""},                                       // folders are not files
        {"missing.png", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(files().fullPathForFilename(c.name), c.expected) << c.name;
}

TEST_F(FilesTest, FoldersAddedInFrontAreSearchedBeforeTheOthers) {
    files().setSearchPaths({"sounds", "misc"});
    // "misc" is already in the list, so it is moved to the front and not listed twice: {sounds,
    // misc} becomes {misc/, sounds/}.
    files().addSearchPath("misc", true);
    EXPECT_EQ(files().getSearchPaths(), (std::vector<std::string>{"misc/", "sounds/"}));
    EXPECT_EQ(files().fullPathForFilename("welcome.mp3"), root.path() + "misc/welcome.mp3");
}

TEST_F(FilesTest, AnExistingAbsolutePathIsReturnedAsItIs) {
    // This folder is not on the search path here, so only the absolute form can find the file.
    const std::string outside = elsewhere.write("a b.txt", "x");
    EXPECT_EQ(files().fullPathForFilename(outside), outside);
    EXPECT_EQ(files().fullPathForFilename(elsewhere.path() + "nope.txt"), "");
}

TEST_F(FilesTest, ReadsFilesFoundOnThePath) {
    files().addSearchPath("sounds");
    EXPECT_EQ(files().getStringFromFile("welcome.mp3"), "sounds/welcome.mp3");
    EXPECT_TRUE(files().isFileExist("welcome.mp3"));
    // A missing file is nullopt here but an empty string from getStringFromFile, which therefore
    // cannot tell it from an empty file.
    EXPECT_FALSE(files().getDataFromFile("missing.png").has_value());
    EXPECT_EQ(files().getStringFromFile("missing.png"), "");
}

TEST_F(FilesTest, TheWritableFolderEndsWithASlashAndIsCreated) {
    files().setWritablePath(elsewhere.path() + "data/games");
    EXPECT_EQ(files().getWritablePath(), elsewhere.path() + "data/games/");
    EXPECT_TRUE(std::filesystem::is_directory(files().getWritablePath()));
}

TEST_F(FilesTest, TheDefaultWritableFolderIsPerUserAndDestroyInstanceRestoresDefaults) {
    const char* before = std::getenv("XDG_DATA_HOME");
    // The text is copied now because a later setenv or unsetenv may change what getenv's pointer
    // refers to; after that `before` only tells set from unset.
    const std::string saved = before ? before : "";
    setenv("XDG_DATA_HOME", (elsewhere.path() + "xdg").c_str(), 1);
    // Added only so that the empty list checked below proves that destroyInstance dropped it.
    files().addSearchPath("sounds");
    FileUtils::destroyInstance();
    files().setUserFolderName("some-game");
    EXPECT_EQ(files().getWritablePath(), elsewhere.path() + "xdg/some-game/");
    EXPECT_TRUE(std::filesystem::is_directory(files().getWritablePath()));
    EXPECT_TRUE(files().getSearchPaths().empty());
    EXPECT_EQ(files().getResourceRoot(), "");

    // Without XDG_DATA_HOME the folder is built from HOME, as HOME + "/.local/share/" + the folder
    // name.
    unsetenv("XDG_DATA_HOME");
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", (elsewhere.path() + "home").c_str(), 1);
    FileUtils::destroyInstance();
    files().setUserFolderName("some-game");
    EXPECT_EQ(files().getWritablePath(), elsewhere.path() + "home/.local/share/some-game/");
    setenv("HOME", home.c_str(), 1);
    if (before) setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

// A run given its own writable folder never makes the per-user one.
TEST_F(FilesTest, ThePerUserFolderIsMadeOnlyWhenAskedFor) {
    const char* before = std::getenv("XDG_DATA_HOME");
    const std::string saved = before ? before : "";
    setenv("XDG_DATA_HOME", (elsewhere.path() + "xdg").c_str(), 1);
    FileUtils::destroyInstance();
    files().setResourceRoot(root.path());
    files().setWritablePath(elsewhere.path() + "own");
    // Nothing in the test makes "xdg", so finding it here would mean that FileUtils had made the
    // per-user folder unasked.
    EXPECT_FALSE(std::filesystem::exists(elsewhere.path() + "xdg"));
    EXPECT_TRUE(std::filesystem::is_directory(elsewhere.path() + "own"));
    if (before) setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
}

// The engine has no folder name of its own: a program that gives none keeps out of the user's data home.
TEST_F(FilesTest, WithoutAFolderNameTheWritableFolderIsATemporaryOneAndTheLogSaysSo) {
    const char* before = std::getenv("TMPDIR");
    const std::string saved = before ? before : "";
    setenv("TMPDIR", elsewhere.path().c_str(), 1);
    FileUtils::destroyInstance();
    // The log is shared by the process and may hold lines from earlier tests, so growth is checked
    // and not an exact count.
    const size_t linesBefore = engine::Log::instance().lines().size();
    EXPECT_EQ(files().getWritablePath(), elsewhere.path() + "unnamed-program/");
    const std::vector<std::string> lines = engine::Log::instance().lines();
    // Fatal on failure, because back() on an empty vector is undefined.
    ASSERT_GT(lines.size(), linesBefore);
    EXPECT_NE(lines.back().find("no user folder name"), std::string::npos) << lines.back();
    if (before) setenv("TMPDIR", saved.c_str(), 1);
    else unsetenv("TMPDIR");
}

// Every kind of asset is read through the lookup, from a root named relative to the working folder.
TEST_F(FilesTest, ARelativeRootFindsAndReadsItsFiles) {
    const std::filesystem::path cwd = std::filesystem::current_path();
    const std::filesystem::path rootPath(root.path());
    // The root's path ends with a slash, so the first parent_path() only strips that: "/tmp/t1/"
    // gives "/tmp/t1", then "/tmp" as the working folder, and the root is set as "t1".
    std::filesystem::current_path(rootPath.parent_path().parent_path());
    files().setResourceRoot(rootPath.parent_path().filename().string());
    files().addSearchPath("sounds");
    for (const char* name : {"top.png", "welcome.mp3", "misc/only-misc.plist", "scenes/deep/x.csb"}) {
        const std::string found = files().fullPathForFilename(name);
        ASSERT_FALSE(found.empty()) << name;
        EXPECT_EQ(found.front(), '/') << name;
        // Loaders read the found path back through the lookup.
        EXPECT_EQ(files().getStringFromFile(found), name == std::string("welcome.mp3") ? "sounds/welcome.mp3" : name);
    }
    std::filesystem::current_path(cwd);
}
