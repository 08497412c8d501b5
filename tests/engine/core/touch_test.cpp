/*
 * Checks in which order the dispatcher offers events to its listeners and who hears the rest of a
 * touch. The fixture hangs listeners on nodes of a running scene, and their handlers append a name
 * and phase to one shared log. The tests dispatch touches by hand and compare the log, so a wrong
 * order, an extra call and a missing call all show up.
 */
#include <string>
#include <vector>

#include "engine/layer.h"
#include "fixture.h"

using namespace engine;
using enginetest::CoreTest;

namespace {

// A scene with nodes whose one-by-one listeners log what they hear.
class TouchTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        scene = runScene();
    }

    // The claims value is what onTouchBegan answers; after false, the listener hears no later
    // phase of that touch. Name and claims are captured by value, because the handlers run after
    // this call has returned.
    EventListenerTouchOneByOne* listen(Node* node, const std::string& name, bool claims, bool swallows = true) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallows);
        l->onTouchBegan = [this, name, claims](Touch*, Event*) {
            log.push_back(name + ".began");
            return claims;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ".moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ".ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + ".cancelled"); };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
    EventListenerTouchAllAtOnce* listenAll(Node* node, const std::string& name) {
        auto* l = EventListenerTouchAllAtOnce::create();
        l->onTouchesBegan = [this, name](const std::vector<Touch*>&, Event*) { log.push_back(name + ".began"); };
        l->onTouchesMoved = [this, name](const std::vector<Touch*>&, Event*) { log.push_back(name + ".moved"); };
        l->onTouchesEnded = [this, name](const std::vector<Touch*>&, Event*) { log.push_back(name + ".ended"); };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
    Node* child(int localZ = 0, Node* parent = nullptr) {
        Node* n = Node::create();
        (parent ? parent : scene)->addChild(n, localZ);
        return n;
    }
    // The id ties the three phases to one touch. Listeners made by listen ignore the position, so
    // the points do not affect the log.
    void tap(int id = 1) {
        dispatcher()->dispatchTouchBegan(id, Vec2(10, 10));
        dispatcher()->dispatchTouchMoved(id, Vec2(12, 10));
        dispatcher()->dispatchTouchEnded(id, Vec2(12, 10));
    }
    using Log = std::vector<std::string>;
    Scene* scene = nullptr;
    Log log;
};

TEST_F(TouchTest, FrontMostClaimerSwallowsAndAloneHearsTheRest) {
    Node* back = child(0);
    Node* front = child(1);
    Node* hiddenFront = child(2);
    hiddenFront->setVisible(false);  // hidden nodes keep their place in the touch order
    listen(back, "back", true);
    listen(front, "front", true);
    listen(hiddenFront, "hidden", false);
    listenAll(scene, "all");
    // The hidden node is asked first, at z order 2, but declines. The front one claims and
    // swallows, so neither back nor the all-at-once listener hears anything.
    tap();
    EXPECT_EQ(log, (Log{"hidden.began", "front.began", "front.moved", "front.ended"}));
}

TEST_F(TouchTest, GlobalZOrdersListenersAcrossTheWholeScene) {
    Node* panel = child(5);
    Node* low = child(0);
    Node* inPanel = child(0, panel);
    // By local order alone, the panel at 5 would bring inPanel ahead of low at 0.
    low->setGlobalZOrder(10);  // drawn over the panel, so it hears first
    listen(inPanel, "panel", true);
    listen(low, "low", true);
    tap();
    EXPECT_EQ(log, (Log{"low.began", "low.moved", "low.ended"}));
}

TEST_F(TouchTest, FixedPrioritiesSurroundTheSceneGraph) {
    auto fixed = [this](int priority, const std::string& name) {
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this, name](Touch*, Event*) {
            log.push_back(name);
            return false;
        };
        dispatcher()->addEventListenerWithFixedPriority(l, priority);
    };
    // Registered out of order on purpose of the check: each listener declines, so one touch passes
    // through them all, negative priorities in rising order, then the node, then the positive one.
    fixed(5, "late");
    fixed(-1, "early2");
    fixed(-9, "early1");
    listen(child(), "node", false);
    dispatcher()->dispatchTouchBegan(1, Vec2());
    EXPECT_EQ(log, (Log{"early1", "early2", "node.began", "late"}));
}

TEST_F(TouchTest, NonSwallowingClaimersShareTheTouchAndAllAtOnceSeesOnlyUnclaimed) {
    listen(child(1), "a", true, false);
    listen(child(0), "b", true, false);
    listenAll(scene, "all");
    tap();
    EXPECT_EQ(log, (Log{"a.began", "b.began", "a.moved", "b.moved", "a.ended", "b.ended"}));
    log.clear();
    // This takes the listeners of a and b away, while the one on the scene itself stays. With no
    // claimer left it hears the touch, yet dispatchTouchBegan returns false: hearing is not
    // claiming.
    scene->removeAllChildren();
    EXPECT_FALSE(dispatcher()->dispatchTouchBegan(2, Vec2()));
    dispatcher()->dispatchTouchMoved(2, Vec2(1, 1));
    dispatcher()->dispatchTouchEnded(2, Vec2(1, 1));
    EXPECT_EQ(log, (Log{"all.began", "all.moved", "all.ended"}));
}

TEST_F(TouchTest, ListenersRemovedDuringADispatchAreNotCalledAndNewOnesWaitForTheNextEvent) {
    Node* front = child(1);
    Node* back = child(0);
    EventListenerTouchOneByOne* backListener = listen(back, "back", true);
    auto* l = EventListenerTouchOneByOne::create();
    // At z order 1 this runs before back, which is thus removed before its turn. The node added at
    // z order 2 would stand ahead of both, but has to wait. Answering false lets the touch go on
    // to whoever is left.
    l->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("front.began");
        dispatcher()->removeEventListener(backListener);
        listen(child(2), "added", true);
        return false;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, front);
    EXPECT_FALSE(dispatcher()->dispatchTouchBegan(1, Vec2()));
    EXPECT_EQ(log, (Log{"front.began"}));
    log.clear();
    // Removed before the second touch, as its handler would otherwise remove back and add a
    // listener once more.
    dispatcher()->removeEventListener(l);
    EXPECT_TRUE(dispatcher()->dispatchTouchBegan(2, Vec2()));
    EXPECT_EQ(log, (Log{"added.began"}));
}

TEST_F(TouchTest, AClaimerThatRemovesItsNodeOrEveryListenerHearsNothingMore) {
    Node* button = child();
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) { return true; };
    l->onTouchMoved = [&](Touch*, Event*) {
        log.push_back("moved");
        button->removeFromParent();  // cleanup drops the listener mid-touch
    };
    l->onTouchEnded = [&](Touch*, Event*) { log.push_back("ended"); };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, button);
    // The tap still sends its end phase after the removal, so the lone entry shows that the claim
    // went with the listener.
    tap();
    EXPECT_EQ(log, (Log{"moved"}));

    log.clear();
    listen(child(), "x", true);
    auto* wipe = EventListenerTouchOneByOne::create();
    // At priority -1 this runs before x. It answers true, but has just removed itself with the
    // rest, so the dispatch reports no claim and x is not asked.
    wipe->onTouchBegan = [&](Touch*, Event*) {
        dispatcher()->removeAllEventListeners();
        return true;
    };
    dispatcher()->addEventListenerWithFixedPriority(wipe, -1);
    EXPECT_FALSE(dispatcher()->dispatchTouchBegan(3, Vec2()));
    dispatcher()->dispatchTouchEnded(3, Vec2());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(dispatcher()->listenerCount(), 0u);
}

TEST_F(TouchTest, ListenersOfNodesOffTheStageOrDisabledHearNothing) {
    // The RefPtr keeps the node alive without a parent. It is in no scene, which is what silences
    // its listener.
    RefPtr<Node> detached = Node::create();
    listen(detached.get(), "detached", true);
    EventListenerTouchOneByOne* off = listen(child(), "off", true);
    off->setEnabled(false);
    tap();
    EXPECT_TRUE(log.empty());
}

TEST_F(TouchTest, DestroyingANodeRemovesTheListenersItOwns) {
    RefPtr<Node> owner = Node::create();
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [&](KeyCode k, Event*) { log.push_back(k == KeyCode::KEY_BACK ? "back" : "other"); };
    // A fixed priority ties the listener to no node, so the owner set here is what makes it go
    // away with one.
    keys->setOwner(owner.get());
    dispatcher()->addEventListenerWithFixedPriority(keys, 1);
    // Pressing escape counts as the back key in the handler. The second event is a release, which
    // onKeyPressed does not hear, so the log holds one entry.
    dispatcher()->dispatchKey(KeyCode::KEY_ESCAPE, true);
    dispatcher()->dispatchKey(KeyCode::KEY_BACKSPACE, false);
    EXPECT_EQ(log, (Log{"back"}));
    owner.reset();
    frames(1);  // the pool lets go of it
    EXPECT_EQ(dispatcher()->listenerCount(), 0u);
}

}  // namespace
