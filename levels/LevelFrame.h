// What the four level scenes share: construction and layout, the overlays a level hosts and the busy
// flag it waits on, the timed intro, the girls' idle loop, and the touch frame that walks a level's
// chain of stage gates. A level is described by its row of the level table (levelConfig) and fills
// the three touch chains with the stage mechanisms of levels/Stages.h.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/csb.h"
#include "engine/engine.h"
#include "engine/particles.h"
#include "levels/LevelTable.h"
#include "promotion/loadAd.h"
#include "shell/ScreenKit.h"

class LevelFrame;

// The level mechanisms: gates, the touch chains' claims, timed steps, and (levels/Stages.h,
// levels/SharedStages.h, levels/DecorationPicker.h) the stages built from them.
namespace stage {

using Gate = uint8_t;  // 1 = the target accepts a touch now (or: is carried now, for drag flags)

}  // namespace stage

// A random clip of a sound folder: folder + (first + rand() % count) + ".mp3", one rand() call.
std::string randomSound(const std::string& folder, int count, int first = 0);

namespace stage {

// What a gate test of the touch-began chain decided.
enum class Claim { FallThrough, ClaimNow, RefuseNow };

// Timed steps written as waits and call-backs, run as one sequence on a node.
class Steps {
public:
    Steps& wait(double seconds);
    Steps& then(std::function<void()> fn);
    Steps& action(engine::FiniteTimeAction* action);
    Steps& append(const Steps& more);
    // The next target is pointed out and armed: its hint loop starts, or the hand pointer is shown
    // at its hint point, and its gate opens.
    Steps& hintAndArm(engine::ActionTimeline* timeline, std::string hint, Gate& gate);
    Steps& pointAndArm(LevelFrame& level, engine::Vec2 point, Gate& gate);
    engine::FiniteTimeAction* build() const;
    void runOn(engine::Node* node) const;

private:
    std::vector<engine::FiniteTimeAction*> actions_;
};

class OpeningStages;
class ClosingStages;
struct OpeningValues;
struct ClosingValues;

}  // namespace stage

class LevelFrame : public engine::Layer, public loadAd {
public:
    // The mechanism types every level uses, by their short names.
    using Gate = stage::Gate;
    using Claim = stage::Claim;
    using Steps = stage::Steps;

    static constexpr float kTopBand = 544.f;
    static constexpr int kIdleLoopTag = 0x1d1e;

    explicit LevelFrame(const LevelConfig& config);
    ~LevelFrame() override;

    using engine::Layer::init;
    virtual bool init(engine::PhysicsWorld* world);
    std::string getDescription() const override { return config_.className; }
    void onEnter() override;
    void onEnterTransitionDidFinish() override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onTouchCancelled(engine::Touch* touch, engine::Event* event);
    void onAcceleration(engine::Acceleration*, engine::Event*) {}

    void setPhyWorld(engine::PhysicsWorld* world);
    // Registered with the physics world, but no game rule uses a contact.
    bool onContactBegin(engine::PhysicsContact&) { return false; }
    bool onContactPreSolve(engine::PhysicsContact&, engine::PhysicsContactPreSolve&) { return false; }
    void onContactPostSolve(engine::PhysicsContact&, const engine::PhysicsContactPostSolve&) {}

    void loadBigBanner();
    void moreappCheck();
    void charAni();

    // --- helpers the stages share
    const LevelConfig& config() const { return config_; }
    engine::Vec2 touchPoint(engine::Touch* touch) const;
    static bool inside(const engine::Node* node, engine::Vec2 point);
    // The touch point taken into `space`'s own node space first (a grid, a panel's backdrop).
    bool insideIn(const engine::Node* node, const engine::Node* space, engine::Vec2 point) const;
    static bool overlaps(const engine::Node* a, const engine::Node* b);
    void selectionSound() { playEffect("sounds/selection.mp3"); }
    void praise();             // stop effects, burst, voice
    void praiseBurst();        // the first half of a split praise: stop effects, burst
    void praiseVoice();        // the voice clip alone
    void voiceAndBurst();      // a voice clip over the running effects, then the burst
    std::string voiceClip();
    void burst() { burstParticle->resetSystem(); }
    void showHand(engine::Vec2 point);
    void hideHand() { handPointer->setVisible(false); }
    void touchOn() { enableSceneTouch(); }
    void touchOff() { disableSceneTouch(); }
    void stopTrail() { fingerTrail->stopSystem(); }
    static void park(engine::ActionTimeline* timeline, int frame);
    void playMain(const std::string& animation, bool loop) { screen::play(mainTimeline, animation, loop); }
    // The tick button is one node that several confirmations share: shown, it confirms `gate`'s step.
    void showTick(Gate& gate) {
        tickButton->setVisible(true);
        gate = 1;
    }
    engine::Node* child(const std::string& name) { return childOf(levelRoot, name); }
    // A node the scene file lacks is logged by the loader and stood in for by an empty, hidden
    // sprite of that name, so that a broken file leaves a level that still plays and can be left.
    static engine::Node* childOf(engine::Node* parent, const std::string& name);
    static engine::Sprite* sprite(engine::Node* parent, const std::string& name);
    // A particle node of the scene file, stopped (null when the file holds another kind of node).
    static engine::ParticleSystem* stoppedParticle(engine::Node* parent, const std::string& name);
    static void setPicture(engine::Node* node, const std::string& picture);
    // Work panel k, 1 to 5 (a failed check for any other k; lenient runs get panel 1).
    engine::Node* panel(int k) const { return workPanels[panelIndex(k)]; }
    engine::ActionTimeline* panelTimeline(int k) const { return panelTimelines[panelIndex(k)]; }
    void showPanel(int k);  // visible and scale 1 (the panels opened by the level's own stages)
    void fadePanel(int k, bool in);
    // A close-up panel comes in: shown at once, faded in after the lead-in, its hint loop 2 s later
    // (after an entrance animation and 2 s more, if it has one), then its first target is armed.
    struct PanelOpening {
        int panel;
        std::string hint = "stick1";
        double leadIn = 0.5;
        std::string entrance = {};
        double armDelay = 0.2;
        // False once the first target is done before its hint (taken at once): hint and arming skipped.
        std::function<bool()> stillWaiting = {};
    };
    void openPanel(const PanelOpening& opening, std::function<void()> armed);
    // The panel fades out after the lead-in, goes to scale 0 2 s later, and 1.5 s after that the
    // stage goes on.
    void closePanel(int k, double leadIn, std::function<void()> closed);
    // One close-up gives way to the next (either may be 0: none). After the lead-in the outgoing
    // panel fades out; once faded it goes to scale 0 and the incoming one to scale 1 (at once when
    // none goes out); after the pause the incoming panel fades in. The stage appends its own steps.
    struct SwapTiming {
        double leadIn = 0.5;
        double fadeOut = 2;
        double pause = 1.5;
        double pauseAgain = 0;  // a second wait before the fade in (0: none)
        double fadeIn = 1;
        std::function<void()> atSwap = {};  // what else happens as the scales change
    };
    Steps swapPanels(int from, int to, const SwapTiming& timing);
    // What a piece dropped on its place does: 0.5 s, the animation that settles it with the drag
    // sound, 1.5 s, the praise step; the stage appends its own steps.
    Steps placedSteps(engine::ActionTimeline* timeline, const std::string& animation);
    // The end of a set: the completion sound with scene touch on, the burst, a voice clip, 2 s.
    Steps completionSteps();
    // The scrub progress rule for one move; true on the completing move.
    struct ScrubLayers {
        std::vector<engine::Node*> falling, rising;
    };
    bool scrubMove(engine::ParticleSystem* particle, const std::string& loopSoundFile, const ScrubLayers& layers);
    void resetProgress();
    void levelEnd();

    // --- the touch chains the level fills, in its order
    using BeganTest = std::function<Claim(engine::Vec2)>;
    using MovedStep = std::function<void(engine::Vec2)>;
    using EndedStep = std::function<void()>;
    void onBegan(BeganTest test) { beganChain_.push_back(std::move(test)); }
    void onMoved(MovedStep step) { movedChain_.push_back(std::move(step)); }
    void onEnded(EndedStep step) { endedChain_.push_back(std::move(step)); }

    // --- the targets a player could use next, for tools that play the game (the random player).
    // Each stage mechanism offers its targets as it is built; `armed` tells whether one takes a touch.
    struct Aim {
        std::function<bool()> armed;
        engine::Node* node = nullptr;               // tapped, or picked up
        const engine::Node* space = nullptr;        // the space its hit test uses (null: the layer's)
        std::function<engine::Node*()> dropOn = {};  // where a carried target goes (a scrub: its area)
        bool scrub = false;
    };
    void offerAim(Aim aim) { aims_.push_back(std::move(aim)); }
    void offerTap(const Gate& gate, engine::Node* node, const engine::Node* space = nullptr) {
        offerAim({[&gate] { return gate != 0; }, node, space});
    }
    std::vector<const Aim*> armedAims() const;  // none while busy

    // Called when the intro has shown panel 1 and started its first hint: arms the first wand piece.
    std::function<void()> onIntroDone;

    // --- the shared stages every level opens and closes with, built by the frame from its values
    std::unique_ptr<stage::OpeningStages> opening;
    std::unique_ptr<stage::ClosingStages> closing;

    // --- frame state
    Gate busy = 0;
    Gate loopSound = 0;
    unsigned loopSoundId = 0;  // the scrub's looping sound, while loopSound is set
    Gate snapBack = 0;
    int32_t pickedPiece = 0;
    int32_t pickedItem = 0;
    int32_t binCount = 0;
    std::array<Gate, 6> trayGate{};  // "btn" + k, index k (0 unused)

    // --- nodes (the scene graph owns them)
    engine::Node* levelRoot = nullptr;
    engine::ActionTimeline* mainTimeline = nullptr;
    engine::ActionTimeline* backgroundTimeline = nullptr;
    engine::Node* girl1 = nullptr;
    engine::Node* girl2 = nullptr;
    engine::ActionTimeline* girl1Timeline = nullptr;
    engine::ActionTimeline* girl2Timeline = nullptr;
    engine::Node* stickBone = nullptr;
    std::array<engine::Node*, 5> workPanels{};
    std::array<engine::ActionTimeline*, 5> panelTimelines{};
    engine::Node* moreGamesButton = nullptr;
    engine::Node* tickButton = nullptr;
    engine::Node* progressBar = nullptr;
    engine::Node* progressInner = nullptr;
    engine::Sprite* handPointer = nullptr;
    engine::ParticleSystem* burstParticle = nullptr;
    engine::ParticleSystem* fingerTrail = nullptr;
    engine::Sprite* homeButton = nullptr;
    engine::Sprite* nextButton = nullptr;
    engine::Sprite* cameraSprite = nullptr;
    engine::PhysicsWorld* physicsWorld = nullptr;

protected:
    // What a level gives to the build of its stages, in this order once the frame's nodes exist:
    // its own nodes prepared, the values of the shared opening and closing stages, its own stages,
    // and its touch chain order (fillTouchChains calls opening->addTo() and the closing's adds).
    virtual void prepareNodes() {}
    virtual stage::OpeningValues openingValues();
    virtual stage::ClosingValues closingValues();
    virtual void buildOwnStages() = 0;
    virtual void fillTouchChains() = 0;

    // The scene with its physics world and the level layer in it.
    template <class Level>
    static engine::Scene* makeScene() {
        auto* scene = engine::Scene::createWithPhysics();
        if (auto* level = Level::create(scene->getPhysicsWorld())) scene->addChild(level);
        return scene;
    }
private:
    static int panelIndex(int k);
    void buildStages();
    void listen();
    void addBackdropAndParticles();
    void loadScene();
    void prepareGirls();
    void preparePanels();
    void prepareBarAndTick();
    void addButtonColumn();
    void runIntro();
    bool serveButtons(engine::Vec2 point);
    void goHome();
    void goNext();
    void openMoreGames();
    void handOverToPopup(class LevelUp* popup);

    LevelConfig config_;
    std::vector<BeganTest> beganChain_;
    std::vector<MovedStep> movedChain_;
    std::vector<EndedStep> endedChain_;
    std::vector<Aim> aims_;
};

// The static factories every level class offers, for the level class Self built on Base (the frame,
// or a frame with stages that several levels share).
template <class Self, class Base = LevelFrame>
class LevelScene : public Base {
public:
    static engine::Scene* createScene() { return LevelFrame::makeScene<Self>(); }
    static Self* create(engine::PhysicsWorld* world) { return engine::initialised(new Self(), world); }

protected:
    explicit LevelScene(int number) : Base(levelConfig(number)) {}
};
