/*
 * Checks the life of particle systems: emitting, running out, restarting, drawing, and what a bad
 * or changed description file leads to. Some tests step a system by hand through fixed time steps,
 * while the stage test lets the director do it, to show that only systems on the running scene are
 * simulated. Drawn output goes to a recording renderer, whose quads are then compared.
 */
#include <filesystem>

#include "engine/particles.h"
#include "scene_fixture.h"

using namespace engine;
using scenetest::RecordingRenderer;
using scenetest::SceneTest;

namespace {

class ParticleTest : public SceneTest {
protected:
    // Steps the system by 0.05 s at a time: 0.2 s takes four steps. The small tolerance keeps
    // rounding in the summed time from adding one step too many.
    static void run(ParticleSystem* ps, double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.05) ps->update(0.05);
    }
};

}  // namespace

TEST_F(ParticleTest, EmitsRunsOutStopsAndRestarts) {
    ParticleSystem* ps = ParticleSystem::create("spark.plist");  // 20 particles, 0.5 s, life 0.3..0.5
    ASSERT_TRUE(ps->isActive());
    run(ps, 0.2);
    EXPECT_GT(ps->getParticleCount(), 0u);
    EXPECT_LE(ps->getParticleCount(), 20u);
    // Brings the total to 0.6 s, past the 0.5 s for which the system emits.
    run(ps, 0.4);
    EXPECT_FALSE(ps->isActive());  // its duration is over
    // Longer than the longest life of 0.5 s, so even the particle emitted last has gone by now.
    run(ps, 0.6);
    EXPECT_EQ(ps->getParticleCount(), 0u);  // the last ones lived out their life

    ps->resetSystem();
    EXPECT_TRUE(ps->isActive());
    run(ps, 0.1);
    EXPECT_GT(ps->getParticleCount(), 0u);
    ps->stopSystem();
    EXPECT_FALSE(ps->isActive());
    // Taken after the stop as an upper bound: particles may die in the next step, but none may be
    // added.
    const size_t alive = ps->getParticleCount();
    run(ps, 0.05);
    EXPECT_LE(ps->getParticleCount(), alive);  // no new ones
}

TEST_F(ParticleTest, IsSimulatedByTheDirectorWhileOnStage) {
    ParticleSystem* ps = ParticleSystem::create("spark.plist");
    // The test holds its own reference because the system has no parent at first, and none again
    // after its removal. It is given back at the end.
    ps->retain();
    frames(3);
    EXPECT_EQ(ps->getParticleCount(), 0u);  // not running: not simulated
    scene_->addChild(ps);
    frames(3);
    EXPECT_GT(ps->getParticleCount(), 0u);
    ps->removeFromParent();
    // Taken just after removal. An equal count three frames later shows that the particles are
    // frozen, neither ageing nor being emitted.
    const size_t count = ps->getParticleCount();
    frames(3);
    EXPECT_EQ(ps->getParticleCount(), count);
    ps->release();
}

TEST_F(ParticleTest, IsDeterministicAndDrawsAdditiveQuads) {
    // Each call runs a system for six steps and returns the quads of one draw, so both systems are
    // compared at the same age.
    auto draw = [](ParticleSystem* ps) {
        run(ps, 0.3);
        RecordingRenderer r;
        ps->draw(r, DrawState{});
        return r.quads;
    };
    const auto first = draw(ParticleSystem::create("spark.plist"));
    const auto second = draw(ParticleSystem::create("spark.plist"));
    // Without this the comparison loop would pass on two empty lists.
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].world.tx, second[i].world.tx);
        EXPECT_EQ(first[i].size, second[i].size);
        EXPECT_TRUE(first[i].additive);  // blendFuncDestination 1
    }
}

TEST_F(ParticleTest, AMissingOrMalformedFileGivesAnInactiveSystem) {
    const std::string broken = writeFile("broken.plist", {'<', 'p', 'l', 'i', 's', 't', '>', '<', 'd', 'i', 'c'});
    const std::string notDict = writeFile("array.plist", std::vector<uint8_t>(
        std::begin("<plist><array><real>1</real></array></plist>"), std::end("<plist><array><real>1</real></array></plist>") - 1));
    // Three ways to fail: a file that isn't there, XML cut off inside a tag, and XML whose top
    // value is an array instead of a dictionary.
    for (const std::string& file : {std::string("nowhere.plist"), broken, notDict}) {
        SCOPED_TRACE(file);
        ParticleSystem* ps = ParticleSystem::create(file);
        EXPECT_FALSE(ps->isActive());
        // A restart must not bring a system without a usable description to life.
        ps->resetSystem();
        run(ps, 0.2);
        EXPECT_FALSE(ps->isActive());
        EXPECT_EQ(ps->getParticleCount(), 0u);
        EXPECT_TRUE(logHas(file == "nowhere.plist" ? "W/" : "E/", file));  // missing: a lenient run warns
    }
}

// Descriptions are kept between creations; a file that changed on disk is read again, even when
// rewritten at once at the same size (the file system's clock may not have moved).
TEST_F(ParticleTest, ARewrittenDescriptionIsReadAgain) {
    // Writes to the same file name each time. The limits used, 0 and 5, have one digit each, so
    // both versions have the same size.
    auto description = [](int maxParticles) {
        const std::string xml = "<plist><dict><key>maxParticles</key><integer>" + std::to_string(maxParticles) +
                                "</integer><key>particleLifespan</key><real>0.2</real></dict></plist>";
        return writeFile("rewritten.plist", std::vector<uint8_t>(xml.begin(), xml.end()));
    };
    // A limit of 0 particles gives an inactive system, so being active later proves that the new
    // text was read. The second creation repeats the first on an unchanged file.
    const std::string file = description(0);
    EXPECT_FALSE(ParticleSystem::create(file)->isActive());
    EXPECT_FALSE(ParticleSystem::create(file)->isActive());
    const auto written = std::filesystem::last_write_time(file);
    description(5);
    // With size and time both equal to the old file's, neither can tell that the content changed.
    std::filesystem::last_write_time(file, written);  // as a coarse clock would leave it
    ParticleSystem* ps = ParticleSystem::create(file);
    EXPECT_TRUE(ps->isActive());
    // Longer than the lifespan of 0.2 s, so particles found now show that emission goes on beyond
    // the first ones.
    run(ps, 0.3);
    EXPECT_GT(ps->getParticleCount(), 0u);
}
