/*
 * Keeps the sound setting in the engine's key store and drives the one shared audio engine from
 * it. Each Music base copies the stored flags when it is constructed; a toggle updates its own
 * copy and the store together, so a screen built later starts with the new state. The touch flag
 * is read from the store on demand, which lets one screen block the sound button of another. The
 * scene and animation helpers keep no state: they start fades or actions on what they are given.
 */
#include "shell/Music.h"

namespace {

// Both are engine-wide instances, so settings and music carry over from one screen to the next.
engine::UserDefault* store() { return engine::UserDefault::instance(); }
engine::AudioEngine* audio() { return engine::AudioEngine::instance(); }

// One picture per sound state, used for both the normal and the pressed look of the button.
const char* soundPicture(bool on) { return on ? "soundOn.png" : "soundOff.png"; }

}  // namespace

// A key not yet stored counts as on. Constructing any screen also resets the music volume to 1 or
// 0, which overrides a level set earlier through setbackGroundMusicVolume.
Music::Music() {
    soundOn = store()->getBoolForKey("soundState", true);
    effectOn = store()->getBoolForKey("effectState", true);
    audio()->setBackgroundMusicVolume(soundOn ? 1.0f : 0.0f);
}

Music::~Music() = default;

// The returned id is what stopEffect, pauseEffect and resumeEffect take.
unsigned Music::playEffect(const std::string& file, bool loop) {
    return audio()->playEffect(file, loop, 1.0f, 0.0f, 1.0f);
}

void Music::stopAllEffect() { audio()->stopAllEffects(); }
void Music::stopEffect(unsigned id) { audio()->stopEffect(id); }
void Music::pauseEffect(unsigned id) { audio()->pauseEffect(id); }
void Music::resumeEffect(unsigned id) { audio()->resumeEffect(id); }

// The wait is an action of the layer, so the effect is dropped if the layer leaves its scene or
// stops its actions first. No id comes back, so a delayed effect cannot be stopped singly. The
// lambda copies the name because the caller's string may be gone by then.
void Music::playEffectWithDelay(const std::string& file, float delay, engine::Node* layer) {
    layer->runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                              engine::CallFunc::create([file] {
                                                  audio()->playEffect(file, false, 1.0f, 0.0f, 1.0f);
                                              })));
}

void Music::playbackGroundMusic(const std::string& file) {
    engine::log("sound is on?? %d", soundOn ? 1 : 0);
    // With sound off the request is dropped and not remembered, which is why toggleSound starts a
    // track itself when sound comes back on.
    if (soundOn) audio()->playBackgroundMusic(file, true);
}

void Music::stopbackGroundMusic() {
    if (soundOn) audio()->stopBackgroundMusic(false);
}

void Music::setbackGroundMusicVolume(float volume) { audio()->setBackgroundMusicVolume(volume); }
bool Music::isBackGroundMusicPlaying() { return audio()->isBackgroundMusicPlaying(); }

void Music::addSoundButton(float x, float y, engine::Node* layer) { addSoundButton(engine::Vec2(x, y), layer); }

void Music::addSoundButton(const engine::Vec2& point, engine::Node* layer) {
    const char* picture = soundPicture(soundOn);
    // The callback captures this, so the Music object must live as long as the button. That holds
    // when a screen passes itself as the layer, since the button is then its descendant.
    soundButton = engine::MenuItemImage::create(picture, picture,
                                                [this](engine::Ref* sender) { menuSoundCallback(sender); });
    soundButton->setName("soundButton");
    soundButton->setPosition(point);
    soundButtonMenu = engine::Menu::createWithItem(soundButton);
    soundButtonMenu->setName("soundButtonMenu");
    // With the menu at the layer's origin, the item's position is read directly in layer
    // coordinates.
    soundButtonMenu->setPosition(engine::Vec2(0, 0));
    layer->addChild(soundButtonMenu, 1);
}

void Music::menuSoundCallback(engine::Ref* sender) {
    if (sender == soundButton) toggleSound();
}

// Needs a button from addSoundButton, as soundButton is used unchecked.
void Music::toggleSound() {
    const bool touchable = store()->getBoolForKey("touchState", true);
    // The 0.4 s press animation runs before the touch flag is tested, so a blocked button still
    // reacts visibly but changes nothing.
    soundButton->runAction(engine::Sequence::create(
        engine::EaseCubicActionInOut::create(engine::ScaleTo::create(0.2, 0.8f)),
        engine::EaseCubicActionInOut::create(engine::ScaleTo::create(0.2, 1.0f))));
    engine::log("is touch :: %d", touchable ? 1 : 0);
    if (!touchable) return;

    if (soundOn) {
        store()->setBoolForKey("soundState", false);
        soundOn = false;
        // Switching off mutes the track without stopping it.
        audio()->setBackgroundMusicVolume(0.0f);
        engine::log("sound off call");
    } else {
        store()->setBoolForKey("soundState", true);
        soundOn = true;
        audio()->setBackgroundMusicVolume(1.0f);
        engine::log("sound on call");
        engine::log("sound is on?? %d", soundOn ? 1 : 0);
        // Starts bg.mp3 whichever track ran before, because none may be playing if the screen was
        // entered with sound off.
        audio()->playBackgroundMusic("bg.mp3", true);
    }
    // The item owns its pictures as children, so each state needs sprites of its own.
    soundButton->setNormalImage(engine::Sprite::create(soundPicture(soundOn)));
    soundButton->setSelectedImage(engine::Sprite::create(soundPicture(soundOn)));
}

void Music::showSoundBtn() {
    if (!soundButtonMenu) return;
    soundButtonMenu->setVisible(true);
    soundButtonMenu->setEnabled(true);
}

// Disabled as well as hidden, so that the invisible button takes no taps. Before addSoundButton
// there is nothing to hide and the call does nothing.
void Music::hideSoundBtn() {
    if (!soundButtonMenu) return;
    soundButtonMenu->setVisible(false);
    soundButtonMenu->setEnabled(false);
}

// The flag lives in the store, not in this object, so switching it off holds for later screens
// until something switches it on.
void Music::enableSceneTouch() { store()->setBoolForKey("touchState", true); }
void Music::disableSceneTouch() { store()->setBoolForKey("touchState", false); }
bool Music::isSceneTouchEnable() { return store()->getBoolForKey("touchState", true); }

void Music::runScene(engine::Scene* scene) {
    engine::Director::instance()->replaceScene(engine::TransitionFade::create(0.5, scene));
}

void Music::runWithInterScene(engine::Scene* scene) {
    engine::Director::instance()->replaceScene(engine::TransitionFade::create(0.5, scene));
}

// The ease spans the whole trip there and back, so the node lingers at its start and rushes
// through the far point. With t = 1 the trip takes 2 s; after 0.5 s eased progress is about 0.016,
// roughly 3% of the way out.
void Music::shakeNodeEase(engine::Node* node, float dx, float dy, float t) {
    auto* there = engine::MoveBy::create(t, engine::Vec2(dx, dy));
    auto* back = engine::MoveBy::create(t, engine::Vec2(-dx, -dy));
    node->runAction(engine::RepeatForever::create(
        engine::EaseExponentialInOut::create(engine::Sequence::create(there, back))));
}

// Both legs are relative and cancel out, so the node returns to its start each round, at constant
// speed.
void Music::shakeNode(engine::Node* node, float dx, float dy, float t) {
    auto* there = engine::MoveBy::create(t, engine::Vec2(dx, dy));
    auto* back = engine::MoveBy::create(t, engine::Vec2(-dx, -dy));
    node->runAction(engine::RepeatForever::create(engine::Sequence::create(there, back)));
}

// One cycle lasts 4t: with t = 0.5, 2 s. The bounce bends time over the whole cycle, waits
// included, so the steps are not evenly spaced.
void Music::scaleUpDown(engine::Node* node, float t, float s1, float s2) {
    auto* pulse = engine::Sequence::create(engine::DelayTime::create(t), engine::ScaleTo::create(t, s1),
                                           engine::DelayTime::create(t), engine::ScaleTo::create(t, s2));
    node->runAction(engine::RepeatForever::create(engine::EaseBounceInOut::create(pulse)));
}

// The node shows for d seconds and is then gone for 5. With d = 0.2 a full cycle takes 5.3 s, both
// fades included.
void Music::eyeBlink(engine::Node* node, float d) {
    node->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::FadeIn::create(0.05), engine::DelayTime::create(d),
                                 engine::FadeOut::create(0.05), engine::DelayTime::create(5.0))));
}

// Stopping comes first, as it would otherwise drop the tint just started. The zero-length tint
// restores white when actions next step, while the scale changes at once. Position, rotation and
// opacity stay as the stopped actions left them.
void Music::reSetNode(engine::Node* node) {
    node->stopAllActions();
    node->runAction(engine::TintTo::create(0, 255, 255, 255));
    node->setScale(1.0f);
}
