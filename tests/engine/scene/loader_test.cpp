/*
 * Loads scene files and checks the node trees, timelines and error reports that come back. Tests
 * on sound input read the prepared asset panel.csb and compare it with fixed values. Damaged input
 * is made in memory, either by altering the good asset's bytes or by building a new buffer, then
 * written to a work folder and loaded by its full path. A load that fails in a lenient run still
 * yields a usable empty node or timeline, with the cause left in the last error and the log;
 * strict runs throw instead.
 */
#include <random>
#include <stdexcept>

#include "engine/particles.h"
#include "flatbuffers/flatbuffers.h"
#include "scene_fixture.h"
#include "scene_generated.h"

using namespace engine;
using scenetest::SceneTest;

namespace {

class LoaderTest : public SceneTest {};

// A scene file whose nodes form one chain `depth` levels deep (the compiler refuses these).
std::vector<uint8_t> chainFile(int depth, int badParentAt = -1) {
    // The builder owns the buffer it fills, so the result is copied into a vector before the
    // function returns.
    flatbuffers::FlatBufferBuilder b;
    std::vector<flatbuffers::Offset<csb::NodeDef>> nodes;
    // The bound is inclusive, so depth 5 makes six nodes, n0 to n5, with n5 five levels below the
    // root.
    for (int i = 0; i <= depth; ++i) {
        // The string has to be finished before the table builder starts, because FlatBuffers can't
        // build a string inside an open table.
        auto name = b.CreateString("n" + std::to_string(i));
        csb::NodeDefBuilder nb(b);
        nb.add_name(name);
        // Node 0 gets parent -1, which marks it as the root. A node at badParentAt names itself:
        // chainFile(5, 3) gives node 3 the parent 3. The default of -1 matches no index, so the
        // chain stays whole.
        nb.add_parent(i == badParentAt ? i : i - 1);
        nodes.push_back(nb.Finish());
    }
    auto vec = b.CreateVector(nodes);
    csb::FinishSceneBuffer(b, csb::CreateScene(b, 1, vec));
    return std::vector<uint8_t>(b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize());
}

}  // namespace

TEST_F(LoaderTest, BuildsTheTreeWithEveryProperty) {
    Node* root = CSLoader::createNode("panel.csb");
    EXPECT_EQ(root->getName(), "panel");
    EXPECT_EQ(root->getContentSize(), Size(200, 100));
    ASSERT_EQ(root->getChildrenCount(), 4u);

    Node* u = requireChild(root, "untouched");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->getPosition(), Vec2(5, 5));
    EXPECT_EQ(u->getOpacity(), 100);
    EXPECT_EQ(u->getLocalZOrder(), 3);
    EXPECT_FLOAT_EQ(u->getGlobalZOrder(), 2.f);
    EXPECT_FLOAT_EQ(u->getScaleX(), 2.f);
    EXPECT_FLOAT_EQ(u->getScaleY(), 3.f);
    EXPECT_FLOAT_EQ(u->getRotation(), 45.f);
    EXPECT_EQ(u->getAnchorPoint(), Vec2(0.5f, 1.f));
    EXPECT_EQ(u->getColor(), Color3B(0x10, 0x20, 0x30));
    EXPECT_FALSE(u->isCascadeOpacityEnabled());
    EXPECT_EQ(u->getTag(), 7);

    // A missing child and a child of another type both end as null here, so the one check below
    // covers both.
    auto* b = dynamic_cast<Sprite*>(requireChild(requireChild(root, "a"), "b"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getPictureName(), "pics/red.png");
    EXPECT_EQ(b->getContentSize(), Size(20, 10));  // the generated picture's size
    EXPECT_EQ(b->getAnchorPoint(), Vec2(0.5f, 0.5f));
    auto* spark = dynamic_cast<ParticleSystem*>(requireChild(root->getChildByName("a"), "spark"));
    ASSERT_NE(spark, nullptr);
    EXPECT_FALSE(spark->isActive());  // "active": false
}

TEST_F(LoaderTest, FindsBonesByNameAndShowsThem) {
    Node* root = CSLoader::createNode("panel.csb");
    auto* skeleton = dynamic_cast<SkeletonNode*>(root->getChildByName("Girl2"));
    ASSERT_NE(skeleton, nullptr);
    BoneNode* stick = skeleton->getBoneNode("stickBone");
    ASSERT_NE(stick, nullptr);
    // stickBone lies under centerBone, so this shows that the lookup by bone name reaches below
    // the skeleton's direct children and returns the very node of the tree, not a copy.
    EXPECT_EQ(stick, skeleton->getChildByName("centerBone")->getChildByName("stickBone"));
    EXPECT_FALSE(stick->isVisible());
    stick->setVisible(true);
    EXPECT_TRUE(stick->isVisible());
    EXPECT_EQ(skeleton->getBoneNode("noSuchBone"), nullptr);
}

TEST_F(LoaderTest, EachLoadIsAFreshTree) {
    Node* one = CSLoader::createNode("panel.csb");
    Node* two = CSLoader::createNode("panel.csb");
    // Had the two loads shared nodes, this move would show in the second tree, which must still
    // have the position from the file.
    one->getChildByName("a")->setPosition(99, 99);
    EXPECT_EQ(two->getChildByName("a")->getPosition(), Vec2(10, 20));
}

TEST_F(LoaderTest, ResolvesThroughTheSearchPathAndNamesTheRootWithoutFolder) {
    EXPECT_EQ(CSLoader::createNode("sub/deep.csb")->getChildrenCount(), 1u);
    EXPECT_EQ(CSLoader::createNode("sub/deep.csb")->getName(), "deep");

    // Without a search folder the bare name isn't found under the resource root. The caller still
    // gets a node named after the file, but with no children.
    Node* missing = CSLoader::createNode("deep.csb");
    EXPECT_EQ(missing->getName(), "deep");
    EXPECT_EQ(missing->getChildrenCount(), 0u);
    EXPECT_TRUE(logHas("W/", "\"deep.csb\""));  // a lenient run warns and plays on

    // The earlier miss must not stick: the same name now resolves, and the last error is empty
    // after the good load.
    FileUtils::instance()->addSearchPath("sub");
    EXPECT_EQ(CSLoader::createNode("deep.csb")->getChildrenCount(), 1u);
    EXPECT_TRUE(CSLoader::lastError().empty());
}

TEST_F(LoaderTest, RefusesBadFilesWithAClearError) {
    const std::vector<uint8_t> good = readAsset("panel.csb");
    // Stops here if the asset was not read, since the steps below index and copy from its first
    // bytes.
    ASSERT_GT(good.size(), 100u);
    std::vector<uint8_t> badMagic = good;
    // FlatBuffers keeps the four-byte file identifier at bytes 4 to 7, behind the root offset.
    // Changing one of them spoils the magic and leaves the rest intact.
    badMagic[4] = 'X';
    std::vector<uint8_t> random(good.size());
    // The seed is fixed and the generator's output is set by the C++ standard, so each run tests
    // the same bytes.
    std::mt19937 gen(7);
    for (auto& byte : random) byte = uint8_t(gen());
    std::vector<uint8_t> corrupt = good;
    // Starts behind the root offset and identifier, so the magic check still passes. Bytes 8, 15,
    // 22 and so on change for certain, as XOR with a nonzero value never gives the same byte back.
    for (size_t i = 8; i < corrupt.size(); i += 7) corrupt[i] ^= 0xA5;
    std::vector<uint8_t> stamped = random;  // random bytes behind the right magic
    std::copy_n(good.begin(), 8, stamped.begin());

    // The reason is a piece of text that the last error must contain. An empty reason is found in
    // any string, so for flipped.csb only the refusal and the path in the message count.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"empty.csb", {}, "truncated"},
        {"short.csb", {1, 2, 3}, "truncated"},
        {"magic.csb", badMagic, "bad magic"},
        {"half.csb", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2)), "corrupt"},
        {"random.csb", random, "bad magic"},
        {"stamped.csb", stamped, "corrupt"},
        {"flipped.csb", corrupt, ""},
        {"deep.csb", chainFile(200), "too deep"},
        {"cycle.csb", chainFile(5, 3), "bad parent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeFile(c.name, c.bytes);
        // Emptied for each case, so that the error line looked for below was written by this load.
        Log::instance().clear();
        Node* node = CSLoader::createNode(path);
        // Cuts the four characters of the extension: "half.csb" has eight, which leaves "half".
        EXPECT_EQ(node->getName(), std::string(c.name).substr(0, std::string(c.name).size() - 4));
        EXPECT_EQ(node->getChildrenCount(), 0u);
        EXPECT_NE(CSLoader::lastError().find(path), std::string::npos) << CSLoader::lastError();
        EXPECT_NE(CSLoader::lastError().find(c.reason), std::string::npos) << CSLoader::lastError();
        EXPECT_TRUE(logHas("E/", path));
        // A refused file still gives a timeline object, with length 0 and no animations, so
        // callers get no null.
        ActionTimeline* tl = CSLoader::createTimeline(path);
        EXPECT_EQ(tl->getDuration(), 0);
        EXPECT_FALSE(tl->IsAnimationInfoExists("show"));
    }
    // A chain within the limit loads.
    EXPECT_EQ(CSLoader::createNode(writeFile("ok.csb", chainFile(100)))->getChildrenCount(), 1u);
}

TEST_F(LoaderTest, StrictModeFailsLoudlyOnAMissingName) {
    Node* root = CSLoader::createNode("panel.csb");
    EXPECT_EQ(requireChild(root, "nope"), nullptr);  // lenient: logged only
    EXPECT_TRUE(logHas("E/", "\"nope\""));

    // The tree was loaded in a lenient run, yet the lookup below throws: strictness counts at the
    // moment of the lookup, not of the load.
    CSLoader::setStrict(true);
    try {
        requireChild(root->getChildByName("a"), "nope");
        FAIL() << "no throw";
    } catch (const std::runtime_error& e) {
        // The message gives the way down from the root to the node that was searched, each name in
        // quotes, and then the name that was not found.
        EXPECT_NE(std::string(e.what()).find("\"panel\" > \"a\""), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("\"nope\""), std::string::npos);
    }
    // The file exists, so this succeeds in a strict run too; only the unknown animation name below
    // throws.
    ActionTimeline* tl = CSLoader::createTimeline("panel.csb");
    EXPECT_THROW(tl->play("noSuchAnimation", false), std::runtime_error);
}

TEST_F(LoaderTest, StrictModeFollowsThePlatformSetting) {
    EXPECT_FALSE(CSLoader::isStrict());
    // The setting decides only while no explicit choice has been made, which the fixture's reset
    // ensures at the start. The fixture also puts the setting back to "0" afterwards, so it
    // doesn't reach later tests.
    Platform::instance().setSetting("assets.strict", "1");
    EXPECT_TRUE(CSLoader::isStrict());
    EXPECT_THROW(requireChild(CSLoader::createNode("panel.csb"), "nope"), std::runtime_error);
    CSLoader::setStrict(false);  // an explicit choice wins
    EXPECT_FALSE(CSLoader::isStrict());
}
