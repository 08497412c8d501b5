// The store under kills at scale: the real game process, playing a script that writes values of up
// to 150 KB, is killed (SIGKILL) at random moments, during its launch (and so during the recovery of
// the store the previous kill left) as well as among its writes, several times in a row before each
// check. Every write the game acknowledged must be there, whole, and the store must open cleanly.
// STORE_KILL_CHAINS sets how many chains of kills run (default 80, about 200 kills).
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "store_file.h"
#include "store_fixture.h"
#include "store_game.h"
#include "store_ordinary_user.h"

using engine::UserDefault;
using testing_support::finish;
using testing_support::integrityCheck;
using testing_support::readFile;
using testing_support::readUntil;
using testing_support::Running;
using testing_support::startGame;

namespace {

constexpr int kWritesPerRun = 200;

std::string keyOf(int run, int i) { return "kill." + std::to_string(run) + "." + std::to_string(i); }

// Mostly short values, every 25th close to 150 KB; each one different all along its length, so
// that a torn or mixed value never passes for the right one.
std::string valueOf(int chain, int run, int i) {
    const size_t size = i % 25 == 7 ? 150 * 1024 - static_cast<size_t>(i * 37 % 1000) : 10 + static_cast<size_t>(i * 13 % 200);
    const std::string unit = "c" + std::to_string(chain) + "r" + std::to_string(run) + "i" + std::to_string(i) + "n";
    std::string value;
    value.reserve(size + unit.size() + 8);
    for (size_t n = 0; value.size() < size; ++n) value += unit + std::to_string(n % 10);
    value.resize(size);
    return value;
}

std::string writingScript(int chain, int run) {
    std::string script;
    for (int i = 0; i < kWritesPerRun; ++i)
        script += "store " + keyOf(run, i) + " string " + valueOf(chain, run, i) + "\necho written " + std::to_string(i) + "\n";
    return script;
}

// The highest index the game printed as written, or -1.
int lastAcknowledged(const std::string& said) {
    int last = -1;
    for (size_t at = said.find("written "); at != std::string::npos; at = said.find("written ", at + 1)) {
        const size_t end = said.find('\n', at);
        if (end == std::string::npos) break;  // a line cut by the kill is no acknowledgement
        last = std::max(last, std::stoi(said.substr(at + 8, end - at - 8)));
    }
    return last;
}

class StoreGameKillTest : public StoreTest {
protected:
    // Opens the store as the next launch would and checks every acknowledged value, whole.
    void expectEverythingAcknowledged(const std::map<std::string, std::string>& acknowledged, const std::string& when) {
        UserDefault::destroyInstance();
        engine::Log::instance().clear();
        auto& s = store();
        for (const auto& [key, value] : acknowledged) {
            const std::string found = s.getStringForKey(key, "<lost>");
            ASSERT_TRUE(found == value) << when << ": " << key << " holds " << found.size() << " bytes starting \""
                                        << found.substr(0, 40) << "\", not the " << value.size() << " written";
        }
        for (const auto& line : engine::Log::instance().lines())
            ASSERT_EQ(line.find("E/"), std::string::npos) << when << ": the store opens cleanly: " << line;
        ASSERT_FALSE(std::filesystem::exists(storePath() + ".corrupt")) << when;
        UserDefault::destroyInstance();
        ASSERT_EQ(integrityCheck(storePath()), "ok") << when;
    }

    // The player's case of a read-only store: the game reads the earlier values, its writes (the
    // banner's close key among them) last for the run, and the file is left as it was.
    void playOnAReadOnlyStore(const std::map<std::string, std::string>& acknowledged) {
        std::string script = "store cookiesShow bool true\n";
        for (const auto& [key, value] : acknowledged)
            if (value.size() < 300) script += "expect store " + key + " " + value + "\n";
        script +=
            "store kill.readonly string in memory\nexpect store kill.readonly in memory\n"
            "wait 3.6\nexpect scene MainMenu\nwait 3.5\ntap playBtn\nwait 2.5\n"
            "expect scene GamePlaySceneSelection\ntap BigBannerPromotion/cross\nexpect store BigBannerCross true\n"
            "wait 2.1\ntap select1\nwait 2\nexpect scene GamePlaySceneLevel1\necho played\n";
        const std::string scriptFile = dir.write("readonly.script", script);
        testing_support::giveToOrdinaryUser(dir.path());
        for (const char* suffix : {"", "-wal", "-shm"}) chmod((storePath() + suffix).c_str(), 0444);
        const std::string before = readFile(storePath());

        Running game = startGame(dir.path(), scriptFile, {.asOrdinaryUser = true});
        const int status = finish(game);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << ", printed: " << game.said;
        EXPECT_NE(game.said.find("played"), std::string::npos);
        EXPECT_TRUE(readFile(storePath()) == before) << "a read-only store file is left as it was";

        for (const char* suffix : {"", "-wal", "-shm"}) chmod((storePath() + suffix).c_str(), 0644);
        expectEverythingAcknowledged(acknowledged, "after the read-only run");
    }
};

int chainsToRun() {
    const char* knob = std::getenv("STORE_KILL_CHAINS");
    return knob ? std::max(1, std::atoi(knob)) : 80;
}

}  // namespace

TEST_F(StoreGameKillTest, EveryAcknowledgedWriteSurvivesChainsOfKillsOfTheGame) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const int chains = chainsToRun();
    int kills = 0, checked = 0, amongWrites = 0;
    for (int chain = 0; chain < chains; ++chain) {
        UserDefault::destroyInstance();
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(entry);
        std::map<std::string, std::string> acknowledged;
        const int runs = std::uniform_int_distribution<int>(1, 4)(rng);
        for (int run = 0; run < runs; ++run) {
            const std::string when = "chain " + std::to_string(chain) + " run " + std::to_string(run);
            const std::string script = dir.write("writes.script", writingScript(chain, run));
            Running game = startGame(dir.path(), script);
            ASSERT_GT(game.pid, 0);
            // A third of the kills fall in the launch (the store's open and recovery), the rest
            // among the writes.
            if (std::uniform_int_distribution<int>(0, 2)(rng) == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40000)(rng)));
            else {
                readUntil(game, "written 0\n", std::chrono::seconds(10));
                std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 4000)(rng)));
            }
            kill(game.pid, SIGKILL);
            finish(game);
            ++kills;
            const int last = lastAcknowledged(game.said);
            if (last >= 0 && last < kWritesPerRun - 1) ++amongWrites;
            for (int i = 0; i <= last; ++i) acknowledged[keyOf(run, i)] = valueOf(chain, run, i);
        }
        expectEverythingAcknowledged(acknowledged, "chain " + std::to_string(chain));
        checked += static_cast<int>(acknowledged.size());
        if (chain == chains / 2) playOnAReadOnlyStore(acknowledged);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(amongWrites, kills / 4) << "most kills fall among the writes";
    RecordProperty("kills", kills);
    RecordProperty("kills_among_writes", amongWrites);
    RecordProperty("writes_checked", checked);
    std::printf("%d kills (%d among the writes), %d acknowledged writes checked\n", kills, amongWrites, checked);
}
