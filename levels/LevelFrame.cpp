/*
 * Builds a level's scene graph, plays its timed intro and passes touches through the chains of
 * tests and steps that the level registered. init loads the scene file, looks up the nodes and
 * lets the level build its stages; onEnter adds the hand pointer and the overlays; once the
 * transition is over the intro runs and ends by calling onIntroDone. Most later behaviour is a
 * Steps sequence: callbacks separated by waits, run as an action on the layer, so stopping the
 * layer's actions also ends whatever was still pending. The stages share the frame's nodes and
 * gates, and while busy is set a new touch is refused.
 */
#include "levels/LevelFrame.h"

#include <algorithm>
#include <cstdlib>

#include "levels/SharedStages.h"
#include "shell/LevelUp.h"
#include "shell/MainMenu.h"
#include "shell/ScreenKit.h"

#include "promotion/BigBannerPromotion.h"
#include "promotion/OverlayPoll.h"

using namespace engine;
using namespace stage;

namespace {

UserDefault* store() { return UserDefault::instance(); }
EventDispatcher* dispatcher() { return Director::instance()->getEventDispatcher(); }

}  // namespace

// ---------------------------------------------------------------------------------------- Steps

namespace stage {


// A wait of zero or less adds no action, so optional pauses such as SwapTiming::pauseAgain = 0 can
// be passed in without a test.
Steps& Steps::wait(double seconds) {
    if (seconds > 0) actions_.push_back(DelayTime::create(seconds));
    return *this;
}

Steps& Steps::then(std::function<void()> fn) {
    actions_.push_back(CallFunc::create(std::move(fn)));
    return *this;
}

Steps& Steps::action(FiniteTimeAction* action) {
    actions_.push_back(action);
    return *this;
}

// Copies the pointers, not the actions: afterwards both builders refer to the same action objects.
Steps& Steps::append(const Steps& more) {
    actions_.insert(actions_.end(), more.actions_.begin(), more.actions_.end());
    return *this;
}

// The gate is captured by reference and written when the step runs, so it must outlive the
// sequence; gates that are members of the level do. Until that moment the target refuses touches,
// even though the sequence is already running.
Steps& Steps::hintAndArm(ActionTimeline* timeline, std::string hint, Gate& gate) {
    return then([timeline, hint = std::move(hint), &gate] {
        screen::play(timeline, hint, true);
        gate = 1;
    });
}

Steps& Steps::pointAndArm(LevelFrame& level, Vec2 point, Gate& gate) {
    return then([&level, point, &gate] {
        level.showHand(point);
        gate = 1;
    });
}

// Nothing happens until the built sequence is run: helpers that return Steps only describe the
// work, and the caller has to finish with runOn.
FiniteTimeAction* Steps::build() const { return Sequence::create(actions_); }

void Steps::runOn(Node* node) const { node->runAction(build()); }

}  // namespace stage

// ------------------------------------------------------------------------------------- building

bool LevelFrame::init(PhysicsWorld* world) {
    // The order below matters. child() searches levelRoot, so every lookup comes after loadScene,
    // and the stages are built once the panels, the bar and the tick button exist. The home, next
    // and camera buttons are added last and the hand pointer only in onEnter, so all of these are
    // still null while a level builds its stages.
    if (!Layer::init()) return false;
    setName(config_.className);
    // Dropped before loadScene, so that the textures this level loads are not thrown out with the
    // old ones.
    TextureCache::instance().removeAllTextures();
    busy = loopSound = snapBack = 0;
    pickedPiece = pickedItem = binCount = 0;
    trayGate.fill(0);
    setPhyWorld(world);
    listen();
    store()->getBoolForKey("checkBanner", false);  // read by every screen, used by none
    snapBack = 1;
    addBackdropAndParticles();
    loadScene();
    prepareGirls();
    moreGamesButton = child("apppromotionbtn");
    moreGamesButton->setLocalZOrder(1);
    moreGamesButton->setScale(1);
    preparePanels();
    prepareBarAndTick();
    buildStages();
    addButtonColumn();
    return true;
}

LevelFrame::LevelFrame(const LevelConfig& config) : config_(config) {}
// Defined here, where SharedStages.h is included: the header only forward-declares the opening and
// closing stages, and unique_ptr needs the complete types to delete them.
LevelFrame::~LevelFrame() = default;

// Turns the 1-based panel number into an array index: 5 gives 4. When the check fails and
// execution goes on, 6 or 0 gives index 0, so the arrays are not read out of range.
int LevelFrame::panelIndex(int k) {
    const int count = int(std::tuple_size_v<decltype(workPanels)>);
    return ENGINE_CHECK(k >= 1 && k <= count, "no work panel %d (1 to %d)", k, count) ? k - 1 : 0;
}

OpeningValues LevelFrame::openingValues() { return {}; }
ClosingValues LevelFrame::closingValues() { return {}; }

// The outline every level is built by; the level gives its values and its chain order.
void LevelFrame::buildStages() {
    // Called from init rather than from the constructor, so these virtual calls reach the level's
    // own overrides. Its nodes come first because the values and stages that follow may refer to
    // them.
    prepareNodes();
    opening = std::make_unique<OpeningStages>(*this, openingValues());
    // Takes the opening stages by reference, so they have to be built first.
    closing = std::make_unique<ClosingStages>(*this, *opening, closingValues());
    buildOwnStages();
    fillTouchChains();
}

void LevelFrame::setPhyWorld(PhysicsWorld* world) {
    physicsWorld = world;
    Size visible = Director::instance()->getVisibleSize();
    auto* body = PhysicsBody::createEdgeBox(visible, 0.1f, 0.5f, 0.5f, 3.f);
    auto* edgeNode = Node::create();
    edgeNode->setName("edgeNode");
    // The edge box is centred on its node, so half the visible size lines it up with the borders
    // of the screen.
    edgeNode->setPosition(visible.width / 2, visible.height / 2);
    setPhysicsBody(edgeNode, body);
    if (world) world->noteBody();
    addChild(edgeNode);
}

void LevelFrame::listen() {
    auto* contacts = EventListenerPhysicsContact::create();
    contacts->onContactBegin = [this](PhysicsContact& c) { return onContactBegin(c); };
    contacts->onContactPreSolve = [this](PhysicsContact& c, PhysicsContactPreSolve& s) { return onContactPreSolve(c, s); };
    contacts->onContactPostSolve = [this](PhysicsContact& c, const PhysicsContactPostSolve& s) { onContactPostSolve(c, s); };
    dispatcher()->addEventListenerWithSceneGraphPriority(contacts, this);

    Device::setAccelerometerEnabled(true);
    auto* tilt = EventListenerAcceleration::create([this](Acceleration* a, Event* e) { onAcceleration(a, e); });
    dispatcher()->addEventListenerWithSceneGraphPriority(tilt, this);

    // With one-by-one touches the result of onTouchBegan decides the rest: only a touch it claims
    // with true goes on to the moved, ended and cancelled callbacks.
    screen::listenOneByOne(
        this, [this](Touch* t, Event* e) { return onTouchBegan(t, e); }, [this](Touch* t, Event* e) { onTouchMoved(t, e); },
        [this](Touch* t, Event* e) { onTouchEnded(t, e); }, [this](Touch* t, Event* e) { onTouchCancelled(t, e); });
}

void LevelFrame::addBackdropAndParticles() {
    screen::addBlackFrame(this);
    burstParticle = ParticleSystem::create("particles/explosion.plist");
    burstParticle->setName("burstParticle");
    fingerTrail = screen::createFingerTrail();
    burstParticle->setPosition(480, 320);
    addChild(burstParticle, 5);
    // Kept silent until burst() restarts it; otherwise it would go off as the level opens.
    burstParticle->stopSystem();
    screen::addFingerTrail(this, fingerTrail);
}

void LevelFrame::loadScene() {
    levelRoot = CSLoader::createNode(config_.sceneFile);
    addChild(levelRoot, 0);
    mainTimeline = screen::runTimeline(levelRoot, config_.sceneFile, true);
    // Without a background file backgroundTimeline stays null.
    if (config_.backgroundFile) {
        backgroundTimeline = screen::runTimeline(child("bg"), config_.backgroundFile, false);
        screen::play(backgroundTimeline, "ani", true);
    }
}

void LevelFrame::prepareGirls() {
    girl1 = child("Girl1");
    girl1Timeline = screen::runTimeline(girl1, config_.girl1File, true);
    girl1->setLocalZOrder(1);
    girl2 = child("Girl2");
    girl2Timeline = screen::runTimeline(girl2, config_.girl2File, true);
    girl2->setLocalZOrder(2);

    Node* bone = girl2;
    for (const char* name : {"centerBone", "bodyBone", "leftSholderBone", "leftHandBone", "leftPalmBone", "stickBone"})
        bone = childOf(bone, name);
    stickBone = bone;
    stickBone->setVisible(false);
}

void LevelFrame::preparePanels() {
    for (int k = 1; k <= 5; ++k) {
        Node* panel = child("working" + std::to_string(k));
        workPanels[k - 1] = panel;
        // For level 4 and k = 1 this gives "Level4Working1.csb".
        const std::string file = "Level" + std::to_string(config_.number) + "Working" + std::to_string(k) + ".csb";
        panelTimelines[k - 1] = screen::runTimeline(panel, file, false);
        // A panel is hidden either by visibility or by scale, and has opacity 0 in both cases.
        // Showing it therefore takes two things: undoing the right kind of hiding, then a fade in.
        if (config_.panelHiding == PanelHiding::Invisible)
            panel->setVisible(false);
        else
            panel->setScale(0);
        panel->setOpacity(0);
    }
    workPanels[0]->setLocalZOrder(3);
}

void LevelFrame::prepareBarAndTick() {
    progressBar = child("bar");
    progressInner = childOf(progressBar, "inner");
    progressBar->setVisible(false);
    progressBar->setLocalZOrder(1);
    tickButton = child("tickBtn");
    tickButton->setVisible(false);
    scaleUpDown(tickButton, 0.3f, 1.1f, 1.0f);
    tickButton->setLocalZOrder(1);
}

void LevelFrame::addButtonColumn() {
    homeButton = Sprite::create("home.png");
    homeButton->setName("homeButton");
    homeButton->setPosition(31.5f, 99.38f);
    addChild(homeButton, 1);
    addSoundButton(31.5f, 32.8f, this);
    nextButton = Sprite::create("next.png");
    nextButton->setName("nextButton");
    nextButton->setPosition(31.5f, 165.96f);
    // Hidden by scale rather than by visibility because inside() looks only at the bounding box:
    // an invisible button of full size would still take taps. The camera button below shares this
    // position and starts at scale 0 for the same reason.
    nextButton->setScale(config_.nextButtonShown ? 1.f : 0.f);
    addChild(nextButton, 1);
    cameraSprite = Sprite::create("camera.png");
    cameraSprite->setName("cameraSprite");
    cameraSprite->setPosition(31.5f, 165.96f);
    cameraSprite->setScale(0);
    addChild(cameraSprite, 1);
}

// ------------------------------------------------------------------------- entry and the intro

void LevelFrame::onEnter() {
    addChild(BigBannerPromotion::scene(1, 2), 31);
    loadBigBanner();
    // Created here and not in init, so showHand and hideHand may be used only once the scene has
    // been entered.
    handPointer = Sprite::create("hand-XS.png");
    handPointer->setName("handPointer");
    shakeNodeEase(handPointer, 0, -5, 0.5f);
    handPointer->setVisible(false);
    addChild(handPointer, 7);
    screen::addExitPopup(this);
    Layer::onEnter();
}

// Waiting for the end of the transition makes the intro's delays count from the moment the level
// is fully on screen.
void LevelFrame::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    stopAllEffect();
    runIntro();
}

// The first hint and onIntroDone come introWait + 4 seconds after the start: 1 + 1 + introWait +
// 2. The fade runs on the panel itself, outside this sequence, so the last 2 seconds cover its 1
// second and leave 1 more with the panel fully shown.
void LevelFrame::runIntro() {
    Node* panel1 = panel(1);
    Steps()
        .wait(1)
        .then([this] {
            playEffect(config_.startSound);
            charAni();
        })
        .wait(1)
        .then([this] { playMain("girlIn", false); })
        .wait(config_.introWait)
        .then([this, panel1] {
            // Scale restores only the scale, Visible only the visibility, and any other value
            // both. The choice has to undo what preparePanels did under panelHiding, or panel 1
            // stays hidden through its fade in.
            if (config_.panel1Reveal != PanelReveal::Scale) panel1->setVisible(true);
            if (config_.panel1Reveal != PanelReveal::Visible) panel1->setScale(1);
        })
        .then([panel1] { panel1->runAction(FadeIn::create(1)); })
        .wait(2)
        .then([this] { screen::play(panelTimeline(1), "stick1", true); })
        .then([this] {
            if (onIntroDone) onIntroDone();
        })
        .runOn(this);
}

// One round lasts 11.7 seconds: 0.2 + 4 + 4 + 3.5. The loop runs on the layer next to the step
// sequences, and its tag lets it be picked out from among them.
void LevelFrame::charAni() {
    auto cycle = Steps()
                     .wait(0.2)
                     .then([this] {
                         screen::play(girl1Timeline, "ani1", false);
                         screen::play(girl2Timeline, "ani1", false);
                     })
                     .wait(4)
                     .then([this] {
                         screen::play(girl1Timeline, "ani2", false);
                         screen::play(girl2Timeline, "ani1", false);
                     })
                     .wait(4)
                     .then([this] {
                         screen::play(girl1Timeline, "Breathing", false);
                         screen::play(girl2Timeline, "Breathing", false);
                     })
                     .wait(3.5)
                     .build();
    auto* loop = RepeatForever::create(cycle);
    loop->setTag(kIdleLoopTag);
    runAction(loop);
}

void LevelFrame::loadBigBanner() { overlay::pollBannerClose(this, busy, [this] { loadBigBanner(); }); }

void LevelFrame::moreappCheck() { overlay::pollMoreGamesClose(this, busy, [this] { moreappCheck(); }); }

// ---------------------------------------------------------------------------------- touches

Vec2 LevelFrame::touchPoint(Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }

// The bounding box is in the coordinates of the node's parent, so the point must be too. For a
// node whose parent has its own position or scale, use insideIn with that parent as the space.
bool LevelFrame::inside(const Node* node, Vec2 point) { return node->getBoundingBox().containsPoint(point); }

bool LevelFrame::insideIn(const Node* node, const Node* space, Vec2 point) const {
    return inside(node, space->convertToNodeSpace(convertToWorldSpace(point)));
}

// The pointers refer to elements of aims_, so they hold only until the next offerAim, which may
// move the vector's contents.
std::vector<const LevelFrame::Aim*> LevelFrame::armedAims() const {
    std::vector<const Aim*> armed;
    if (busy) return armed;
    for (const Aim& aim : aims_)
        if (aim.armed()) armed.push_back(&aim);
    return armed;
}

// Each box is in its own parent's coordinates, so the answer means something only when both
// parents share the same space.
bool LevelFrame::overlaps(const Node* a, const Node* b) {
    return a->getBoundingBox().intersectsRect(b->getBoundingBox());
}

bool LevelFrame::onTouchBegan(Touch* touch, Event*) {
    log(" __ %d  __ e = %d", store()->getBoolForKey("touchState", true) ? 1 : 0, int(busy));
    if (busy) return false;
    Vec2 point = touchPoint(touch);
    fingerTrail->setPosition(point);
    fingerTrail->resetSystem();
    if (serveButtons(point)) return false;
    // The first test that claims or refuses ends the walk, so the order in which the level calls
    // onBegan is the priority among targets that overlap or are armed together.
    for (const auto& test : beganChain_) {
        switch (test(point)) {
            case Claim::FallThrough: break;
            case Claim::ClaimNow: return true;
            case Claim::RefuseNow: return false;
        }
    }
    fingerTrail->setPosition(point);
    fingerTrail->resetSystem();
    // A touch that no test decided is still claimed, so that the finger trail follows it and the
    // ended chain runs when it lifts.
    return true;
}

// Home and next leave the level (true); the more-games button opens its layer and goes on.
bool LevelFrame::serveButtons(Vec2 point) {
    if (inside(homeButton, point)) {
        goHome();
        return true;
    }
    if (inside(nextButton, point)) {
        goNext();
        return true;
    }
    if (moreGamesButton && inside(moreGamesButton, point)) openMoreGames();
    return false;
}

void LevelFrame::goHome() {
    // Touches, pending steps and sounds are shut down before the scene changes, so that no delayed
    // callback acts on a level that is being left.
    touchOff();
    stopAllActions();
    stopAllEffect();
    // Played after stopAllEffect, which would otherwise cut it off at once.
    selectionSound();
    screen::removeAllListeners();
    runWithInterScene(MainMenu::createScene());
}

void LevelFrame::goNext() {
    screen::removeAllListeners();
    stopAllActions();
    stopAllEffect();
    selectionSound();
    // Level 4 has no next level; its next button is never shown either.
    if (Scene* next = screen::levelScene(config_.number + 1)) runScene(next);
}

void LevelFrame::openMoreGames() {
    // Set before the page opens: from here on onTouchBegan refuses new touches and armedAims
    // offers no targets.
    busy = 1;
    overlay::openMoreGamesPage(this, *this, overlay::PollStart::BeforePage, [this] { moreappCheck(); });
}

void LevelFrame::onTouchMoved(Touch* touch, Event*) {
    Vec2 point = touchPoint(touch);
    fingerTrail->setPosition(point);
    // Unlike the began chain, every step runs on every move, whichever test claimed the touch. A
    // step must tell from its own flags whether it is concerned; the ended chain works the same
    // way.
    for (const auto& step : movedChain_) step(point);
}

void LevelFrame::onTouchEnded(Touch*, Event*) {
    stopTrail();
    for (const auto& step : endedChain_) step();
}

// A cancelled touch counts as a lifted finger, so whatever the ended chain settles or resets is
// handled then as well.
void LevelFrame::onTouchCancelled(Touch* touch, Event* event) { onTouchEnded(touch, event); }

// ------------------------------------------------------------------------------------ helpers

std::string randomSound(const std::string& folder, int count, int first) {
    // With count 9 and first 0 the clips run from "0.mp3" to "8.mp3". The count must be above
    // zero, as it is the divisor of the remainder.
    return folder + std::to_string(first + rand() % count) + ".mp3";
}

std::string LevelFrame::voiceClip() { return randomSound(config_.voiceFolder, 9); }

void LevelFrame::praise() {
    praiseBurst();
    praiseVoice();
}

void LevelFrame::praiseBurst() {
    // Has to come before the voice clip, since it stops every running effect, a scrub's looping
    // sound included.
    stopAllEffect();
    burst();
}

void LevelFrame::praiseVoice() { playEffect(voiceClip()); }

void LevelFrame::voiceAndBurst() {
    praiseVoice();
    burst();
}

void LevelFrame::showHand(Vec2 point) {
    handPointer->setVisible(true);
    handPointer->setPosition(point);
}

void LevelFrame::park(ActionTimeline* timeline, int frame) {
    if (timeline) timeline->gotoFrameAndPause(frame);
}

Node* LevelFrame::childOf(Node* parent, const std::string& name) {
    if (Node* found = requireChild(parent, name)) return found;
    auto* standIn = Sprite::create();
    standIn->setName(name);
    standIn->setVisible(false);
    parent->addChild(standIn);
    return standIn;
}

Sprite* LevelFrame::sprite(Node* parent, const std::string& name) {
    return dynamic_cast<Sprite*>(childOf(parent, name));
}

ParticleSystem* LevelFrame::stoppedParticle(Node* parent, const std::string& name) {
    auto* particle = dynamic_cast<ParticleSystem*>(childOf(parent, name));
    screen::stop(particle);
    return particle;
}

void LevelFrame::setPicture(Node* node, const std::string& picture) {
    if (auto* asSprite = dynamic_cast<Sprite*>(node)) asSprite->setTexture(picture);
}

// Undoes both kinds of hiding, so it works whichever one preparePanels used. Opacity is left
// alone: a panel that is faded out stays unseen until fadePanel.
void LevelFrame::showPanel(int k) {
    panel(k)->setVisible(true);
    panel(k)->setScale(1);
}

void LevelFrame::fadePanel(int k, bool in) {
    // The cast gives both branches of the conditional a common type; FadeIn* and FadeOut* do not
    // convert to each other.
    panel(k)->runAction(in ? static_cast<FiniteTimeAction*>(FadeIn::create(1)) : FadeOut::create(1));
}

// With the defaults the fade starts at 0.5 s, the hint at 2.5 s, and armed is called at 2.7 s; an
// entrance animation takes the 2.5 s slot and moves the last two to 4.5 s and 4.7 s. The steps
// capture copies of the values, because panelOpening may be a temporary that is gone by the time
// they run.
void LevelFrame::openPanel(const PanelOpening& panelOpening, std::function<void()> armed) {
    const int k = panelOpening.panel;
    showPanel(k);
    Steps steps;
    steps.wait(panelOpening.leadIn).then([this, k] { fadePanel(k, true); }).wait(2);
    if (!panelOpening.entrance.empty())
        steps.then([this, k, entrance = panelOpening.entrance] { screen::play(panelTimeline(k), entrance, false); })
            .wait(2);
    // Asked twice, before the hint and again before arming, because the player can finish the
    // target between the two. An empty stillWaiting counts as still waiting.
    auto waiting = [stillWaiting = panelOpening.stillWaiting] { return !stillWaiting || stillWaiting(); };
    steps.then([this, k, hint = panelOpening.hint, waiting] {
        if (waiting()) screen::play(panelTimeline(k), hint, true);
    });
    if (panelOpening.armDelay > 0) steps.wait(panelOpening.armDelay);
    steps.then([armed = std::move(armed), waiting] {
        if (waiting()) armed();
    });
    steps.runOn(this);
}

void LevelFrame::closePanel(int k, double leadIn, std::function<void()> closed) {
    // With no incoming panel the fade in is left out, so a lead-in of 0.5 s brings closed at 4 s:
    // 0.5 + 2 + 1.5.
    swapPanels(k, 0, {.leadIn = leadIn}).then(std::move(closed)).runOn(this);
}

Steps LevelFrame::swapPanels(int from, int to, const SwapTiming& timing) {
    auto swapScales = [this, from, to, atSwap = timing.atSwap] {
        if (from) panel(from)->setScale(0);
        if (to) panel(to)->setScale(1);
        if (atSwap) atSwap();
    };
    Steps steps;
    if (from) {
        steps.wait(timing.leadIn).then([this, from] { fadePanel(from, false); }).wait(timing.fadeOut).then(swapScales);
    } else {
        // With no outgoing panel the scales change and atSwap runs during this very call, before
        // the returned steps are started; leadIn and fadeOut are not used.
        swapScales();
    }
    steps.wait(timing.pause);
    if (to) steps.wait(timing.pauseAgain).then([this, to] { fadePanel(to, true); }).wait(timing.fadeIn);
    return steps;
}

Steps LevelFrame::placedSteps(ActionTimeline* timeline, const std::string& animation) {
    Steps steps;
    steps.wait(0.5)
        .then([this, timeline, animation] {
            screen::play(timeline, animation, false);
            playEffect("sounds/tool/drag.mp3");
        })
        .wait(1.5)
        .then([this] { praise(); });
    return steps;
}

Steps LevelFrame::completionSteps() {
    Steps steps;
    steps
        .then([this] {
            playEffect("sounds/completion.mp3");
            touchOn();
        })
        .then([this] { burst(); })
        .then([this] { praiseVoice(); })
        .wait(2);
    return steps;
}

void LevelFrame::resetProgress() {
    progressInner->setScaleX(0);
    progressBar->setVisible(false);
}

// Called once for each move over the target. The bar's x scale is the progress itself, from 0 to 1
// in steps of 0.004, so a scrub takes about 250 moves, and the move that finds it at 1 completes
// it.
bool LevelFrame::scrubMove(ParticleSystem* particle, const std::string& loopSoundFile, const ScrubLayers& layers) {
    progressBar->setVisible(true);
    hideHand();
    if (particle && !particle->isActive()) particle->resetSystem();
    // The flag makes the loop start on the first move only; without it each move would lay another
    // loop over the last.
    if (!loopSound) {
        loopSound = 1;
        loopSoundId = playEffect(loopSoundFile, true);
    }
    float progress = progressInner->getScaleX();
    if (progress < 1.0f) {
        // Opacities stay within 0..255 rather than wrapping round.
        for (Node* layer : layers.falling) layer->setOpacity(uint8_t(std::max(0, int(layer->getOpacity()) - 1)));
        for (Node* layer : layers.rising) layer->setOpacity(uint8_t(std::min(255, int(layer->getOpacity()) + 1)));
        progressInner->setScaleX(float(double(progress) + 0.004));
        return false;
    }
    stopAllEffect();
    resetProgress();
    // One unit per move does not cover the whole range: after about 250 moves a layer that began
    // at 255 still stands near 5. Setting the end values removes that remainder.
    for (Node* layer : layers.falling) layer->setOpacity(0);
    for (Node* layer : layers.rising) layer->setOpacity(255);
    // Cleared so that the next scrub starts its own loop; stopAllEffect above has already ended
    // this one.
    loopSound = 0;
    if (particle) particle->stopSystem();
    return true;
}

void LevelFrame::levelEnd() {
    playEffect("sounds/star-particles-2.mp3");
    LevelUp* popup = LevelUp::createLevelUp(nullptr, this, config_.number);
    // Hidden before the hand-over, because handOverToPopup may point moreGamesButton at the
    // popup's button, which must stay visible.
    moreGamesButton->setVisible(false);
    // Without a popup its steps are skipped: the level keeps its own (hidden) more-games button.
    if (popup) handOverToPopup(popup);
    // Scale 0 also shrinks the boxes that serveButtons tests, so home and next stop taking taps
    // behind the popup.
    nextButton->setScale(0);
    homeButton->setScale(0);
    cameraSprite->setScale(0);
    hideSoundBtn();
}

void LevelFrame::handOverToPopup(LevelUp* popup) {
    if (engine::Node* popupButton = popup->returnAppppromotion()) {
        popupButton->setVisible(true);
        // From here on serveButtons tests the popup's button in place of the level's. If the popup
        // returns none, the pointer stays as it was.
        moreGamesButton = popupButton;
    }
    const bool lastLevel = config_.lastLevel;
    if (lastLevel) popup->returncapture();
    addChild(popup, 31);
    popup->showLevel();
    if (lastLevel) popup->returncapture();
}
