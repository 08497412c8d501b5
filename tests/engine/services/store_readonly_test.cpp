#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "store_fixture.h"
#include "store_ordinary_user.h"

using engine::UserDefault;
using testing_support::readFile;

namespace {

// What a player's earlier runs left in the store.
void writeEarlierValues(UserDefault& s) {
    s.setIntegerForKey("levelCount", 3);
    s.setBoolForKey("soundState", false);
    s.setStringForKey("BiggBannerlinkget0", "market://details?id=com.x");
}

// A game killed after its writes: they are in the WAL only.
void writeEarlierValuesAndDie() {
    UserDefault::destroyInstance();
    const pid_t child = fork();
    if (child == 0) {
        writeEarlierValues(*UserDefault::instance());
        _exit(0);  // no close: the WAL stays as a kill leaves it
    }
    int status = 0;
    waitpid(child, &status, 0);
}

std::string errorLines() {
    std::string out;
    for (const auto& line : engine::Log::instance().lines())
        if (line.rfind("E/", 0) == 0) out += line + "\n";
    return out;
}

// Run as an ordinary user on the locked folder: the earlier values are read, writes last for the
// run, one line says so and no write adds another.
std::string playOnTheLockedStore(const std::string& file) {
    std::string report;
    auto expect = [&](bool ok, const std::string& what) {
        if (!ok) report += what + "; ";
    };
    engine::Log::instance().clear();
    auto& s = *UserDefault::instance();
    expect(s.getIntegerForKey("levelCount", 0) == 3, "levelCount read back as " + s.valueAsText("levelCount"));
    expect(!s.getBoolForKey("soundState", true), "soundState read back as " + s.valueAsText("soundState"));
    expect(s.getStringForKey("BiggBannerlinkget0") == "market://details?id=com.x", "the link was not read");
    const std::string said = errorLines();
    expect(said.find(file) != std::string::npos && said.find("cannot write") != std::string::npos &&
               said.find('\n') == said.size() - 1,
           "one line naming the file says so, not: " + said);
    s.setBoolForKey("BigBannerCross", true);
    s.setIntegerForKey("levelCount", 4);
    expect(s.getBoolForKey("BigBannerCross", false), "a close key written in the run is not there");
    expect(s.getIntegerForKey("levelCount", 0) == 4, "a write of the run is not there");
    expect(errorLines() == said, "writes add lines: " + errorLines());
    UserDefault::destroyInstance();
    return report;
}

}  // namespace

TEST_F(StoreTest, AStoreThatCannotBeWrittenIsReadAndWritesLastForTheRun) {
    struct Case {
        const char* name;
        bool killedBefore;  // the earlier values are still in the WAL
        bool lockFolder;    // else the file (and its WAL) is made read-only
    };
    const Case cases[] = {
        {"read-only file", false, false},
        {"read-only file with a killed run's WAL", true, false},
        {"writable file in a folder that cannot be written", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UserDefault::destroyInstance();
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(storePath() + suffix);
        if (c.killedBefore) {
            writeEarlierValuesAndDie();
            ASSERT_TRUE(std::filesystem::exists(storePath() + "-wal"));
        } else {
            writeEarlierValues(store());
            UserDefault::destroyInstance();
        }
        testing_support::giveToOrdinaryUser(dir.path());
        if (c.lockFolder)
            chmod(dir.path().c_str(), 0555);
        else
            for (const char* suffix : {"", "-wal", "-shm"}) chmod((storePath() + suffix).c_str(), 0444);
        const std::string before = readFile(storePath());

        EXPECT_EQ(testing_support::runAsOrdinaryUser([&] { return playOnTheLockedStore(storePath()); }), "");

        chmod(dir.path().c_str(), 0755);
        EXPECT_TRUE(readFile(storePath()) == before) << "the file is left as it was";
        for (const char* suffix : {"", "-wal", "-shm"}) chmod((storePath() + suffix).c_str(), 0644);
    }
}
