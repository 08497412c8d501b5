/*
 * Checks the node tree: where nodes lie, how opacity and colour pass down it, in which order it is
 * drawn, and when its members enter, leave and are released. Many tests build a small tree by hand
 * and query it directly, with no frame run; those that need a running scene get it from runScene.
 * Drawing is tested through a renderer that records calls instead of painting. Created nodes start
 * with a reference held by the autorelease pool, so a RefPtr appears only where the test itself
 * must hold one.
 */
#include <vector>

#include "engine/actions.h"
#include "engine/render.h"
#include "engine/layer.h"
#include "engine/sprite.h"
#include "fixture.h"

using namespace engine;
using enginetest::CoreTest;

namespace {

struct BoxCase {
    const char* what;
    Vec2 position, anchor;
    Size size;
    float scaleX, scaleY, rotation;
    bool visible;
    Rect expected;
};

class BoundingBox : public CoreTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoundingBox, IsTheContentRectInParentSpace) {
    const BoxCase& c = GetParam();
    Node* n = Node::create();
    n->setPosition(c.position);
    n->setAnchorPoint(c.anchor);
    n->setContentSize(c.size);
    n->setScale(c.scaleX, c.scaleY);
    n->setRotation(c.rotation);
    n->setVisible(c.visible);
    const Rect box = n->getBoundingBox();
    EXPECT_NEAR(box.origin.x, c.expected.origin.x, 1e-3) << c.what;
    EXPECT_NEAR(box.origin.y, c.expected.origin.y, 1e-3) << c.what;
    EXPECT_NEAR(box.size.width, c.expected.size.width, 1e-3) << c.what;
    EXPECT_NEAR(box.size.height, c.expected.size.height, 1e-3) << c.what;
}

// The top-right anchor with scale 2 by 0.5 gives a size of 80 x 10, and the origin lies that far
// left of and below (100, 100), at (20, 90). A quarter turn of 40 x 20 about its centre gives 20 x
// 40 from (90, 80). With scale -1 the content runs from x = 0 to -40, and the box still reports a
// positive width, measured from its left edge.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoundingBox,
    ::testing::Values(
        BoxCase{"anchor at origin", {10, 20}, {0, 0}, {100, 50}, 1, 1, 0, true, {10, 20, 100, 50}},
        BoxCase{"centred anchor", {100, 100}, {0.5f, 0.5f}, {40, 20}, 1, 1, 0, true, {80, 90, 40, 20}},
        BoxCase{"top-right anchor scaled", {100, 100}, {1, 1}, {40, 20}, 2, 0.5f, 0, true, {20, 90, 80, 10}},
        BoxCase{"hidden keeps its box", {100, 100}, {0.5f, 0.5f}, {40, 20}, 1, 1, 0, false, {80, 90, 40, 20}},
        BoxCase{"scale 0 is empty", {100, 100}, {0.5f, 0.5f}, {40, 20}, 0, 0, 0, true, {100, 100, 0, 0}},
        BoxCase{"scale 0 in x only is empty", {100, 100}, {0, 0}, {40, 20}, 0, 1, 0, true, {100, 100, 0, 0}},
        BoxCase{"quarter turn swaps the sides", {100, 100}, {0.5f, 0.5f}, {40, 20}, 1, 1, 90, true,
                {90, 80, 20, 40}},
        BoxCase{"negative scale mirrors", {0, 0}, {0, 0}, {40, 20}, -1, 1, 0, true, {-40, 0, 40, 20}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(CoreTest, NestedBoxesAndConversionsGoThroughEveryAncestor) {
    Node* panel = Node::create();
    panel->setPosition(200, 100);
    panel->setScale(0.f);  // the panel is shrunk away; its child still has a box in the panel's space
    Node* child = Node::create();
    child->setContentSize(Size(10, 10));
    child->setPosition(5, 5);
    panel->addChild(child);
    EXPECT_EQ(child->getBoundingBox(), Rect(5, 5, 10, 10));
    EXPECT_TRUE(panel->getBoundingBox().isEmpty());

    panel->setScale(2.f);
    panel->setRotation(90);  // clockwise: +x of the panel points down in the world
    // The child's (1, 0) is (6, 5) in the panel, doubled to (12, 10); the clockwise quarter turn
    // takes (x, y) to (y, -x), giving (10, -12) from the panel's position, so (210, 88).
    const Vec2 world = child->convertToWorldSpace(Vec2(1, 0));
    EXPECT_NEAR(world.x, 200 + 2 * 5, 1e-3);
    EXPECT_NEAR(world.y, 100 - 2 * 6, 1e-3);
    const Vec2 back = child->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 1, 1e-3);
    EXPECT_NEAR(back.y, 0, 1e-3);
}

TEST_F(CoreTest, LayersPlaceTheirOriginAtTheirPosition) {
    Layer* layer = Layer::create();
    EXPECT_EQ(layer->getContentSize(), Size(960, 640));
    layer->setPosition(30, 40);
    EXPECT_EQ(layer->convertToWorldSpace(Vec2(0, 0)), Vec2(30, 40));
    EXPECT_EQ(layer->getBoundingBox(), Rect(30, 40, 960, 640));
}

TEST_F(CoreTest, OpacityCascadesAndColourOnlyWhenAsked) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    parent->setOpacity(128);
    child->setOpacity(128);
    // Each level multiplies and then divides by 255 in integers, dropping the fraction: 128 * 128
    // / 255 is 64, and the grandchild's own 255 leaves it at 64.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 128 * 128 / 255 * 255 / 255);
    // This stops the child passing opacity on, not receiving it: the child stays at 64 while the
    // grandchild returns to 255.
    child->setCascadeOpacityEnabled(false);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);
    EXPECT_EQ(child->getDisplayedOpacity(), 64);

    parent->setColor(Color3B(255, 0, 0));
    EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);
    // The colour was set before this call, so enabling the cascade has to take effect on a colour
    // and children already in place.
    parent->setCascadeColorEnabled(true);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 0));
}

TEST_F(CoreTest, DrawOrderFollowsLocalZThenArrivalThenGlobalZ) {
    Node* root = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* back = Node::create();
    Node* front = Node::create();
    Node* inner = Node::create();
    root->addChild(a, 1);
    root->addChild(b, 1);
    root->addChild(back, -1);
    root->addChild(front, 0);
    a->addChild(inner);
    // Children with a negative local z come before their parent, the others after it. a and b
    // share z 1, so the one added first goes first, and its child inner is drawn before b.
    EXPECT_EQ(Node::drawOrder(root, true), (std::vector<Node*>{back, root, front, a, inner, b}));

    // A global z lifts one node over the whole tree, without lifting its children.
    a->setGlobalZOrder(5);
    EXPECT_EQ(Node::drawOrder(root, true), (std::vector<Node*>{back, root, front, inner, b, a}));

    b->setVisible(false);
    EXPECT_EQ(Node::drawOrder(root, true), (std::vector<Node*>{back, root, front, inner, a}));
    EXPECT_EQ(Node::drawOrder(root, false).size(), 6u);
}

TEST_F(CoreTest, ChildLookupAndRemovalRelease) {
    Node* root = Node::create();
    RefPtr<Node> kept = Node::create();
    root->addChild(kept.get(), 0, "panel");
    Node* deep = Node::create();
    kept->addChild(deep, 0, "button");
    EXPECT_EQ(root->getChildByName("panel"), kept.get());
    EXPECT_EQ(root->getChildByName("button"), nullptr);
    EXPECT_EQ(findDescendantByName(root, "button"), deep);
    EXPECT_EQ(kept->getReferenceCount(), 3u);  // pool, parent, us
    // Removal drops only the parent's reference; no frame has run, so the pool still holds its own
    // beside ours.
    root->removeChild(kept.get());
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_EQ(kept->getReferenceCount(), 2u);
}

TEST_F(CoreTest, AddingToARunningTreeEntersAndFinishesTheTransition) {
    struct Probe : Node {
        std::vector<std::string>* log;
        void onEnter() override { Node::onEnter(); log->push_back("enter"); }
        void onEnterTransitionDidFinish() override { Node::onEnterTransitionDidFinish(); log->push_back("finish"); }
        void onExit() override { Node::onExit(); log->push_back("exit"); }
    };
    Scene* scene = runScene();
    std::vector<std::string> log;
    auto* probe = new Probe();
    // The pointer has no initial value, so it must be set before the node joins the running scene,
    // where addChild calls the hooks at once.
    probe->log = &log;
    probe->autorelease();
    scene->addChild(probe);
    EXPECT_TRUE(probe->isRunning());
    probe->removeFromParent();
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "finish", "exit"}));
}

struct RecordingRenderer : Renderer {
    std::vector<std::pair<Texture2D*, uint8_t>> drawn;
    void drawTexture(Texture2D* t, const Rect&, const Size&, const AffineTransform&, Color3B, uint8_t opacity, bool,
                     bool, bool) override {
        drawn.emplace_back(t, opacity);
    }
    void drawRect(const Rect&, const AffineTransform&, Color4B, bool) override {}
    void drawText(const std::string&, Vec2, float, const AffineTransform&, Color4B) override {}
};

TEST_F(CoreTest, RenderTreeDrawsVisibleSpritesWithCascadedOpacity) {
    Scene* scene = runScene();
    Node* panel = Node::create();
    panel->setOpacity(102);
    scene->addChild(panel);
    Sprite* shown = Sprite::createWithSpriteFrame(
        SpriteFrame::create(Texture2D::createFromPixels("a", 2, 2, {}), Rect(0, 0, 2, 2)));
    Sprite* hidden = Sprite::createWithSpriteFrame(
        SpriteFrame::create(Texture2D::createFromPixels("b", 2, 2, {}), Rect(0, 0, 2, 2)));
    hidden->setVisible(false);
    panel->addChild(shown);
    panel->addChild(hidden);
    RecordingRenderer r;
    renderTree(scene, r);
    // The hidden sprite must not reach the renderer. The shown one has full opacity of its own, so
    // 102 * 255 / 255 keeps the panel's 102.
    ASSERT_EQ(r.drawn.size(), 1u);
    EXPECT_EQ(r.drawn[0].first, shown->getTexture());
    EXPECT_EQ(r.drawn[0].second, 102);
}

}  // namespace

namespace {

TEST_F(CoreTest, PhysicsScenesNoteTheEdgeBoxesAttachedUnderThem) {
    Scene* plain = Scene::create();
    EXPECT_EQ(plain->getPhysicsWorld(), nullptr);
    Scene* scene = Scene::createWithPhysics();
    ASSERT_NE(scene->getPhysicsWorld(), nullptr);
    Node* edge = Node::create();
    scene->addChild(edge);
    PhysicsBody* box = PhysicsBody::createEdgeBox(Size(960, 640), 1.f, 0.5f, 0.2f, 3.f);
    // The node is already in the scene when it gets its body, so adding the node cannot be what
    // tells the world about the box.
    setPhysicsBody(edge, box);
    EXPECT_TRUE(scene->getPhysicsWorld()->hasEdgeBodies());
    EXPECT_EQ(getPhysicsBody(edge), box);
    EXPECT_TRUE(box->isEdgeBox);
    EXPECT_FLOAT_EQ(box->border, 3.f);
}

TEST_F(CoreTest, ScreensTakeTheDesignSizeOfTheView) {
    GLView* view = GLView::create("game");
    view->setDesignResolutionSize(1024, 768, ResolutionPolicy::EXACT_FIT);
    director()->setOpenGLView(view);
    EXPECT_EQ(director()->getVisibleSize(), Size(1024, 768));
    // The view has to be set before the layer and the scene are created to give them its size; the
    // layer test above, which sets no view, gets 960 x 640.
    EXPECT_EQ(Layer::create()->getContentSize(), Size(1024, 768));
    EXPECT_EQ(Scene::create()->getContentSize(), Size(1024, 768));
}

}  // namespace
